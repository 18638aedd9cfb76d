// Opening a popup menu: where its window goes, what it carries while open, and that nothing of
// it is left once Popup returns.
#include <string>
#include <vector>

#include "menu_fixture.h"

namespace directui::menu_testing {
namespace {

constexpr Argb kAccent = 0xFF2266AA;

// The application's window menu: four commands with three separators between them.
void FillWindowMenu(PopupMenu& menu) {
  // Commands and separators alternate, seven items in all; the item positions and menu height
  // checked below depend on this order.
  menu.AddItem("&Top most", {});
  menu.AddItem("", {}, {.kind = kMenuSeparator});
  menu.AddItem("Contact &QQ", {});
  menu.AddItem("", {}, {.kind = kMenuSeparator});
  menu.AddItem("Contact &WangWang", {});
  menu.AddItem("", {}, {.kind = kMenuSeparator});
  menu.AddItem("Open the &site", {});
}

// The step scheduled with script.Then runs once the menu is open, inside Popup's own loop; it
// inspects the window and then posts WM_CLOSE, which is what lets PopupAt return.
TEST_F(MenuTest, WhileOpenTheWindowCarriesTheTreeAndTheOwnerElementHasTheFocus) {
  MakeOwner();
  PopupMenu menu;
  FillWindowMenu(menu);
  menu.SetAccentColour(kAccent);
  os::Window seen;
  script.Then(1, [&] {
    seen = TopMenu();
    ASSERT_TRUE(seen);
    // On the top menu the flags property reads 1 and the top property names the window itself,
    // since it heads the tree; the submenu property stays 0 while nothing is open below it.
    EXPECT_EQ(desktop.get_prop(seen, kMenuFlagsProperty), 1);
    EXPECT_EQ(WindowProperty(desktop, seen, kMenuTopProperty), seen);
    EXPECT_EQ(desktop.get_prop(seen, kMenuSubmenuProperty), 0);
    // The owner-element property holds, as an integer, the address of the element that was under
    // the pointer when the menu opened, here the fixture's probe.
    EXPECT_EQ(desktop.get_prop(seen, kMenuOwnerElementProperty),
              reinterpret_cast<std::intptr_t>(&probe));
    EXPECT_EQ(static_cast<Argb>(desktop.get_prop(seen, kMenuAccentProperty)), kAccent);
    EXPECT_EQ(desktop.owner(seen), owner);
    EXPECT_EQ(desktop.window_text(seen), u"shoulu-menu");
    // With WS_VISIBLE masked out the style is bare WS_POPUP, with no caption or border bits.
    EXPECT_EQ(desktop.style(seen) & ~os::WS_VISIBLE, os::WS_POPUP);
    EXPECT_EQ(desktop.ex_style(seen), os::WS_EX_TOPMOST | os::WS_EX_TOOLWINDOW | os::WS_EX_LAYERED);
    EXPECT_TRUE(desktop.is_visible(seen));
    EXPECT_EQ(desktop.active_window(), seen);
    EXPECT_EQ(HostOf(seen)->window_alpha, 240);
    // The element under the pointer when the menu opened has the owner host's focus.
    EXPECT_EQ(owner_host->focused_element, &probe);
    EXPECT_EQ(probe.focus_gained, 1);
    // Seven items from y 8 down, one element each.
    const std::vector<float> tops = {8, 30, 33, 55, 58, 80, 83};
    for (int i = 0; i < 7; ++i) {
      ASSERT_NE(ItemOf(seen, i), nullptr) << i;
      EXPECT_EQ(ItemOf(seen, i)->bounds.y, tops[static_cast<std::size_t>(i)]) << i;
      EXPECT_EQ(ItemOf(seen, i)->kind, 20);
    }
    // Index 7 finding no element confirms there are exactly seven.
    EXPECT_EQ(ItemOf(seen, 7), nullptr);
    desktop.post_message(seen, os::WM_CLOSE, 0, 0);
  });
  PopupAt(menu, ProbeCentre());

  // After Popup returns, the window is destroyed and every menu property reads 0 on its old
  // handle.
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(desktop.is_window(seen));
  for (const std::string_view name :
       {kMenuFlagsProperty, kMenuTopProperty, kMenuSubmenuProperty, kMenuOpenerProperty,
        kMenuOwnerElementProperty, kMenuAccentProperty}) {
    EXPECT_EQ(desktop.get_prop(seen, name), 0) << name;
  }
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_FALSE(display.menu_hold()) << "the pointer and keyboard are free again";
}

TEST_F(MenuTest, TheWindowMenuOpensAtTheCursorWithItsComputedSize) {
  MakeOwner();
  PopupMenu menu;
  FillWindowMenu(menu);
  const int widest = MenuTextWidth(u"Contact &WangWang");
  ASSERT_GT(widest, 0) << "the default font measures";
  os::Rect bounds;
  script.Then(1, [&] {
    bounds = desktop.window_rect(TopMenu());
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  PopupAt(menu, {300, 200});
  // Width is the widest text plus 50; height 113 is 8 + 4 × 22 + 3 × 3 + 8, the seven items
  // between margins of 8.
  EXPECT_EQ(bounds, os::Rect::from_origin_size({300, 200}, {widest + 50, 113}));
}

TEST_F(MenuTest, NearTheBottomRightCornerTheMenuOpensLeftOfAndAboveTheCursor) {
  MakeOwner();
  PopupMenu menu;
  FillWindowMenu(menu);
  menu.SetMenuWidth(150);
  os::Rect bounds;
  script.Then(1, [&] {
    bounds = desktop.window_rect(TopMenu());
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  // The work area ends at 1920 x 1040.
  PopupAt(menu, {1900, 1000});
  // From (1900, 1000) a 150 × 113 menu would run past the work area, so x flips to 1900 − 150 =
  // 1750, putting the right edge at the cursor, and the top moves up to 892, ending the menu at
  // 1005, inside 1040.
  EXPECT_EQ(bounds, os::Rect::from_origin_size({1750, 892}, {150, 113}));
}

TEST_F(MenuTest, AGivenPointIsUsedAsItIs) {
  MakeOwner();
  PopupMenu menu;
  menu.AddItem("a", {});
  menu.SetMenuWidth(30);
  os::Rect bounds;
  script.Then(1, [&] {
    bounds = desktop.window_rect(TopMenu());
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  script.Start();
  // Given an explicit point, Popup places the menu there even though 1030 + 38 runs past the 1040
  // work area; 38 is 8 + 22 + 8 for the single item.
  menu.Popup(desktop, owner, 1900, 1030);
  EXPECT_EQ(bounds, os::Rect::from_origin_size({1900, 1030}, {50, 38}));
}

// The handler is called exactly once, after the items are built but before the window is shown,
// with top_level 1 for the top menu.
TEST_F(MenuTest, ThePopupRoutineRunsOnceBeforeTheWindowShows) {
  MakeOwner();
  PopupMenu menu;
  menu.AddItem("a", {});
  menu.AddItem("b", {});
  struct Call {
    os::Window window;
    RoutineArg top_level;
    bool visible;
    int items;
  };
  std::vector<Call> calls;
  // The window arrives as a RoutineArg and is turned back into a window with window_from_param.
  menu.SetPopupHandler([&](RoutineArg window, RoutineArg top_level) {
    const os::Window w = os::window_from_param(window);
    int items = 0;
    while (ItemOf(w, items) != nullptr) ++items;
    calls.push_back({w, top_level, desktop.is_visible(w), items});
  });
  script.Then(1, [&] { desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0); });
  PopupAt(menu, ProbeCentre());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].window);
  EXPECT_EQ(calls[0].top_level, 1);
  EXPECT_FALSE(calls[0].visible);
  EXPECT_EQ(calls[0].items, 2);
}

// The quit ends Popup's loop and destroys the menu window, yet the outer get_message still sees it
// and returns false.
TEST_F(MenuTest, AQuitEndsTheMenuAndTheLoopsAroundIt) {
  MakeOwner();
  PopupMenu menu;
  menu.AddItem("a", {});
  script.Then(1, [&] { desktop.post_quit_message(3); });
  PopupAt(menu, ProbeCentre());
  // The window goes with the loop: a host left on it would be gone under it.
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_FALSE(display.menu_hold());
  os::Message message;
  EXPECT_FALSE(desktop.get_message(message)) << "the outer loop sees the quit as well";
}

// Without MakeOwner the menu has no owner window and no owner element, and clicking an item with
// command_flag 1 and action 5 records no command.
TEST_F(MenuTest, WithoutAnOwnerNothingTakesTheFocus) {
  PopupMenu menu;
  menu.AddItem("a", {}, {.command_flag = 1, .action = 5});
  bool open = false;
  script.Then(1, [&] {
    const os::Window top = TopMenu();
    open = static_cast<bool>(top);
    EXPECT_EQ(desktop.owner(top), os::Window{});
    EXPECT_EQ(desktop.get_prop(top, kMenuOwnerElementProperty), 0);
    display.click(ItemCentre(top, 0));
  });
  // Popup is given no point, so the menu opens where this puts the pointer.
  display.move_pointer({300, 300});
  script.Start();
  menu.Popup(desktop, {});
  EXPECT_TRUE(open);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(MenuWindowCount(), 0);
}

}  // namespace
}  // namespace directui::menu_testing
