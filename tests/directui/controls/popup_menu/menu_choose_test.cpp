// Choosing an item with the pointer: the menu hides, the owner comes to the front, and the item
// runs while the menu windows are on their way out.
#include <memory>
#include <vector>

#include "menu_fixture.h"

namespace directui::menu_testing {
namespace {

TEST_F(MenuTest, ClickingACommandHidesTheMenuThenRunsTheRoutineOnce) {
  MakeOwner();
  PopupMenu menu;
  struct Seen {
    bool menu_exists;
    bool menu_visible;
    os::Window active;
  };
  std::vector<Seen> runs;
  os::Window top;
  menu.AddItem("first", {});
  // The separator takes index 1 in list order, so the item named "second" is index 2, which is the
  // index the script clicks below.
  menu.AddItem("", {}, {.kind = kMenuSeparator});
  menu.AddItem(
      "second", {}, {.action = [&] {
        // This records the state at the moment the routine runs. `top` was filled in by the script
        // step before the click, so it names the top-level menu window.
        runs.push_back({desktop.is_window(top), desktop.is_visible(top), desktop.active_window()});
      }});
  // Popup blocks until the menu closes, so the click has to be a script step that runs 1 ms after
  // Start, inside the menu's own loop.
  script.Then(1, [&] {
    top = TopMenu();
    display.click(ItemCentre(top, 2));
  });
  PopupAt(menu, ProbeCentre());

  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].menu_exists) << "the close is only posted when the routine runs";
  EXPECT_FALSE(runs[0].menu_visible);
  EXPECT_EQ(runs[0].active, owner);
  // This is checked after Popup has returned. By then the posted close has run, and no window
  // carries the menu mark.
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_FALSE(display.menu_hold());
  EXPECT_EQ(desktop.active_window(), owner);
}

TEST_F(MenuTest, ACommandItemSendsItsIdentifierAndTheOpeningElementToTheOwner) {
  MakeOwner();
  PopupMenu menu;
  // With command_flag set, the action is a number. It reaches the owner's class procedure as
  // WM_COMMAND, with 4711 in wparam and the probe's address in lparam, and the fixture records it
  // in `commands`.
  menu.AddItem("a", {}, {.command_flag = 1, .action = 4711});
  bool closed_when_sent = false;
  script.Then(1, [&] { display.click(ItemCentre(TopMenu(), 0)); });
  PopupAt(menu, ProbeCentre());
  // Despite its name, this is taken after Popup has returned, not while the command is being sent.
  closed_when_sent = MenuWindowCount() == 0;
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, 4711u);
  EXPECT_EQ(commands[0].lparam, reinterpret_cast<LPARAM>(&probe));
  EXPECT_TRUE(closed_when_sent);
}

TEST_F(MenuTest, ItemsThatAreNoCommandsDoNothingWhenClicked) {
  MakeOwner();
  PopupMenu menu;
  int runs = 0;
  const auto count = [&] { ++runs; };
  menu.AddItem("disabled", {}, {.state = kMenuItemDisabled, .action = count});
  menu.AddItem("", {}, {.kind = kMenuSeparator, .action = count});
  menu.AddItem("unknown kind", {}, {.kind = 7, .action = count});
  std::vector<bool> still_open;
  std::vector<int> lit;
  for (int item = 0; item < 3; ++item) {
    // The click and the check each wait 50 ms after the step before. `item` is captured by value
    // because the loop has moved on by the time the steps run.
    script.Then(50, [&, item] { display.click(ItemCentre(TopMenu(), item)); });
    script.Then(50, [&, item] {
      still_open.push_back(static_cast<bool>(TopMenu()));
      // last_painted_state shows whether the clicked item lit up. The separator at index 1 is
      // recorded but not checked.
      if (TopMenu()) lit.push_back(ItemOf(TopMenu(), item)->last_painted_state());
    });
  }
  // All three items leave the menu open, so the script closes it itself rather than leaving it to
  // the 20000 ms watchdog.
  script.Then(1, [&] { desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0); });
  PopupAt(menu, ProbeCentre());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(still_open, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(lit.size(), 3u);
  EXPECT_EQ(lit[0], 0) << "a disabled item does not light up";
  EXPECT_EQ(lit[2], 1) << "an item of another kind lights up like a command";
}

TEST_F(MenuTest, TheActionMayRebuildOrDeleteItsMenu) {
  MakeOwner();
  auto menu = std::make_unique<PopupMenu>();
  int runs = 0;
  menu->AddItem("rebuild", {}, {.action = [&] {
                  ++runs;
                  menu->ClearItems();
                  menu->AddItem("new", {});
                  menu->SetMenuWidth(77);
                  // This destroys the PopupMenu whose Popup call is still on the stack, after the
                  // action has rebuilt it. The test only checks that Popup returns and leaves no
                  // menu windows.
                  menu.reset();
                }});
  script.Then(1, [&] { display.click(ItemCentre(TopMenu(), 0)); });
  // `*menu` is taken here, before the action resets the pointer.
  PopupAt(*menu, ProbeCentre());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(MenuTest, AnActionThatWaitsForTheMenuToGoOutlivesItsItem) {
  // A routine with a loop of its own (a dialog, say) lets the posted close run under it: the
  // item that is running it is destroyed meanwhile.
  MakeOwner();
  PopupMenu menu;
  os::Window top;
  bool gone_inside = false;
  menu.AddItem("wait", {}, {.action = [&] {
                 // The nested loop gets and dispatches messages until the top menu window is
                 // destroyed. It stops early if get_message returns false.
                 while (desktop.is_window(top)) {
                   os::Message message;
                   if (!desktop.get_message(message)) break;
                   desktop.dispatch_message(message);
                 }
                 gone_inside = !desktop.is_window(top);
               }});
  script.Then(1, [&] {
    top = TopMenu();
    display.click(ItemCentre(top, 0));
  });
  PopupAt(menu, ProbeCentre());
  EXPECT_TRUE(gone_inside);
  EXPECT_EQ(MenuWindowCount(), 0);
}

}  // namespace
}  // namespace directui::menu_testing
