// Keys in an open menu, and the ways it goes away without a choice: Escape, another window
// becoming active, a press anywhere outside it.
#include <string>
#include <vector>

#include "menu_fixture.h"

namespace directui::menu_testing {
namespace {

// The shared menu has three items. &Query is a command, &Export is disabled and &More opens `sub`.
// Each chosen command pushes its letter into `chosen`.
class DismissTest : public MenuTest {
 protected:
  DismissTest() {
    sub.AddItem("Inner", {});
    menu.AddItem("&Query", {}, {.action = [this] { chosen.push_back('Q'); }});
    menu.AddItem("&Export", {},
                 {.state = kMenuItemDisabled, .action = [this] { chosen.push_back('E'); }});
    // For a submenu item, the action holds the address of the submenu to open.
    menu.AddItem("&More", {}, {.kind = kMenuSubmenu, .action = &sub});
  }

  // Opens the submenu by clicking its item, and waits until it has wiped in.
  void OpenSubmenuFirst() {
    script.Then(1, [this] { display.click(ItemCentre(TopMenu(), 2)); });
    // ASSERT_TRUE inside a step only returns from that lambda. The steps after it still run.
    script.Then(150, [this] { ASSERT_TRUE(Submenu()); });
  }

  PopupMenu menu;
  PopupMenu sub;
  std::vector<char> chosen;
};

TEST_F(DismissTest, EscapeClosesTheTopLevelMenu) {
  MakeOwner();
  script.Then(1, [&] { display.type_key(os::VK_ESCAPE, "\x1b"); });
  PopupAt(menu, ProbeCentre());
  // Finished means every step ran before the menu closed. A missing step would mean the menu
  // closed too early.
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(display.menu_hold());
}

TEST_F(DismissTest, EscapeInASubmenuClosesOnlyTheSubmenu) {
  MakeOwner();
  OpenSubmenuFirst();
  os::Window closed;
  script.Then(1, [&] {
    // The submenu is captured before Escape so the later step can check that its window was
    // destroyed.
    closed = Submenu();
    display.type_key(os::VK_ESCAPE, "\x1b");
  });
  script.Then(300, [&] {
    EXPECT_FALSE(desktop.is_window(closed));
    EXPECT_TRUE(TopMenu()) << "the top menu stays open";
    EXPECT_EQ(display.menu_hold(), TopMenu()) << "and holds the input again";
    // A second Escape closes the top-level menu, so Popup returns.
    display.type_key(os::VK_ESCAPE, "\x1b");
  });
  PopupAt(menu, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(DismissTest, ALetterClicksTheItemWithThatMnemonic) {
  struct Case {
    const char* what;
    unsigned key;
    std::vector<char> chosen;
    bool submenu_opened;
    bool still_open;
  };
  const std::vector<Case> cases = {
      {"a command is chosen", 'Q', {'Q'}, false, false},
      {"a disabled item is skipped", 'E', {}, false, true},
      {"a submenu item opens its submenu at once", 'M', {}, true, true},
      {"a letter of no item does nothing", 'Z', {}, false, true},
  };
  MakeOwner();
  for (const Case& c : cases) {
    chosen.clear();
    bool submenu_opened = false;
    bool still_open = false;
    // Clear drops the steps and resets the step counter, so each case starts from its first step
    // on the same menu object.
    script.Clear();
    // `key` is the upper-case letter used as the key code. Adding 32 gives the lower-case
    // character typed with it: 'Q' (81) becomes 'q' (113).
    script.Then(1, [&] { display.type_key(c.key, std::string(1, static_cast<char>(c.key + 32))); });
    script.Then(1, [&] {
      submenu_opened = static_cast<bool>(Submenu());
      still_open = static_cast<bool>(TopMenu());
      // Whatever menu is still open is closed here so Popup returns and the next case can begin.
      // After a chosen command nothing is left to close.
      if (TopMenu()) desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
    });
    PopupAt(menu, ProbeCentre());
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(submenu_opened, c.submenu_opened) << c.what;
    EXPECT_EQ(still_open, c.still_open) << c.what;
    EXPECT_EQ(MenuWindowCount(), 0) << c.what;
  }
}

TEST_F(DismissTest, AnotherWindowBecomingActiveClosesTheWholeTree) {
  MakeOwner();
  // The second window of the owner's class sits at x 900, clear of the owner, which spans x 100 to
  // 500.
  const os::Window other = desktop.create_window({.class_name = kOwnerClass,
                                                  .style = os::WS_VISIBLE,
                                                  .position = os::Point{900, 100},
                                                  .size = os::Size{200, 200}});
  OpenSubmenuFirst();
  script.Then(1, [&] { desktop.set_foreground_window(other); });
  PopupAt(menu, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(desktop.active_window(), other);
}

TEST_F(DismissTest, APressOutsideClosesTheTreeAndFreesThePointer) {
  struct Case {
    const char* what;
    os::Point press;
  };
  // (120, 380) lies inside the owner, which spans y 100 to 400. It is left of the menu, which
  // opens at the probe centre (300, 250).
  const std::vector<Case> cases = {
      {"on the bare screen", {1500, 900}},
      {"on the owner window", {kOwnerOrigin.x + 20, kOwnerOrigin.y + 280}},
  };
  MakeOwner();
  for (const Case& c : cases) {
    script.Clear();
    OpenSubmenuFirst();
    script.Then(1, [&] { display.click(c.press); });
    PopupAt(menu, ProbeCentre());
    EXPECT_TRUE(script.Finished()) << c.what;
    EXPECT_EQ(MenuWindowCount(), 0) << c.what;
    EXPECT_FALSE(display.menu_hold()) << c.what;
    // Besides closing the tree, the press must release the menu's hold on input and the pointer
    // grab.
    EXPECT_FALSE(display.grab()) << c.what;
  }
}

}  // namespace
}  // namespace directui::menu_testing
