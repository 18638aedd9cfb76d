// Submenus: opened by resting on their item or clicking it, replaced when the pointer settles on
// another, wiped in away from their parent.
#include <algorithm>
#include <memory>
#include <vector>

#include "menu_fixture.h"

namespace directui::menu_testing {
namespace {

// A top menu of a command and two submenu items, each submenu with commands of its own.
class SubmenuTest : public MenuTest {
 protected:
  SubmenuTest() {
    sub_a.AddItem("A one", {}, {.action = [this] { chosen.push_back(1); }});
    sub_a.AddItem("A two", {});
    sub_b.AddItem("B one", {});
    top.AddItem("Command", {});
    top.AddItem("Sub &A", {}, {.kind = kMenuSubmenu, .action = &sub_a});
    top.AddItem("Sub &B", {}, {.kind = kMenuSubmenu, .action = &sub_b});
  }

  // Moves the pointer onto an item of the top menu.
  void Rest(int item) { display.move_pointer(ItemCentre(TopMenu(), item)); }

  // For each recorded frame of the window, whether it shows more of its right side than of its
  // left (1), the reverse (-1), or about the same (0); read across the middle row.
  std::vector<int> WipeSides(os::Window window) const {
    std::vector<int> sides;
    for (const os::headless::LayeredFrame& frame : display.layered_frames(window)) {
      const int row = frame.pixels.height / 2;
      const int left = effects_testing::AlphaAt(frame, 10, row);
      const int right = effects_testing::AlphaAt(frame, frame.pixels.width - 11, row);
      sides.push_back(right > left + 20 ? 1 : left > right + 20 ? -1 : 0);
    }
    return sides;
  }

  static bool Has(const std::vector<int>& sides, int side) {
    return std::find(sides.begin(), sides.end(), side) != sides.end();
  }

  PopupMenu top;
  PopupMenu sub_a;
  PopupMenu sub_b;
  std::vector<int> chosen;
};

TEST_F(SubmenuTest, RestingHalfASecondOpensTheSubmenuBesideItsItem) {
  MakeOwner();
  os::Window before, opened;
  script.Then(1, [&] { Rest(1); });
  script.Then(498, [&] { before = Submenu(); });
  script.Then(4, [&] {
    opened = Submenu();
    ASSERT_TRUE(opened);
    const os::Window menu = TopMenu();
    const os::Rect parent = desktop.window_rect(menu);
    const os::Rect sub = desktop.window_rect(opened);
    EXPECT_EQ(sub.left, parent.right - 10);
    EXPECT_EQ(sub.top, parent.top + 30 - 7) << "level with its item at y 30";
    EXPECT_EQ(WindowProperty(desktop, opened, kMenuTopProperty), menu);
    EXPECT_EQ(desktop.owner(opened), menu);
    EXPECT_EQ(desktop.get_prop(menu, kMenuOpenerProperty),
              reinterpret_cast<std::intptr_t>(ItemOf(menu, 1)));
    EXPECT_EQ(HostOf(menu)->focused_element, ItemOf(menu, 1));
    EXPECT_EQ(desktop.active_window(), opened);
    EXPECT_EQ(display.menu_hold(), opened);
    EXPECT_EQ(HostOf(opened)->close_effect, 4);
  });
  script.Then(300, [&] {
    const std::vector<int> sides = WipeSides(opened);
    EXPECT_TRUE(Has(sides, 1)) << "revealed from the right edge";
    EXPECT_FALSE(Has(sides, -1));
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  PopupAt(top, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(before);
  EXPECT_TRUE(opened);
  EXPECT_EQ(MenuWindowCount(), 0) << "the submenu goes with its owner";
  EXPECT_FALSE(display.menu_hold());
}

TEST_F(SubmenuTest, NearTheRightEdgeTheSubmenuOpensOnTheLeftWipingFromTheLeft) {
  MakeOwner();
  top.SetMenuWidth(100);
  sub_a.SetMenuWidth(120);
  os::Window opened;
  os::Rect parent;
  script.Then(1, [&] { Rest(1); });
  script.Then(502, [&] {
    opened = Submenu();
    ASSERT_TRUE(opened);
    parent = desktop.window_rect(TopMenu());
    EXPECT_EQ(desktop.window_rect(opened).left, parent.left - 120 + 10);
  });
  script.Then(300, [&] {
    const std::vector<int> sides = WipeSides(opened);
    EXPECT_TRUE(Has(sides, -1)) << "revealed from the left edge";
    EXPECT_FALSE(Has(sides, 1));
    EXPECT_EQ(HostOf(opened)->close_effect, 3) << "it closes the way it came";
    desktop.post_message(opened, os::WM_CLOSE, 0, 0);
  });
  script.Then(300, [&] {
    EXPECT_FALSE(Submenu());
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  // The top menu fits at x 1780; its submenu would not.
  PopupAt(top, {1780, 300});
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(parent.left, 1780);
}

TEST_F(SubmenuTest, SettlingOnAnotherSubmenuItemSwapsTheSubmenus300msAfterClosingTheFirst) {
  MakeOwner();
  os::Window first, second;
  script.Then(1, [&] { Rest(1); });
  script.Then(502, [&] {
    first = Submenu();
    Rest(2);
  });
  script.Then(499, [&] { EXPECT_EQ(Submenu(), first) << "still open just before the rest ends"; });
  script.Then(200, [&] {
    EXPECT_FALSE(desktop.is_window(first)) << "closed after resting on the other item";
    EXPECT_FALSE(Submenu());
  });
  script.Then(100, [&] { EXPECT_FALSE(Submenu()) << "299 ms after the close"; });
  script.Then(3, [&] {
    second = Submenu();
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(desktop.get_prop(TopMenu(), kMenuOpenerProperty),
              reinterpret_cast<std::intptr_t>(ItemOf(TopMenu(), 2)));
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  PopupAt(top, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(SubmenuTest, ClickingASubmenuItemSwitchesAtOnce) {
  MakeOwner();
  os::Window first, second;
  script.Then(1, [&] { display.click(ItemCentre(TopMenu(), 1)); });
  script.Then(1, [&] {
    first = Submenu();
    EXPECT_TRUE(first) << "a click opens the submenu without the rest";
    display.click(ItemCentre(TopMenu(), 2));
  });
  script.Then(1, [&] {
    second = Submenu();
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
  });
  script.Then(600, [&] {
    EXPECT_EQ(Submenu(), second) << "the rest on the clicked item keeps its submenu";
    EXPECT_FALSE(desktop.is_window(first));
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  PopupAt(top, ProbeCentre());
  EXPECT_TRUE(script.Finished());
}

TEST_F(SubmenuTest, TheItemStaysLitWhileThePointerIsInsideItsSubmenu) {
  MakeOwner();
  std::vector<bool> lit;  // the item's highlight as the window shows it, step by step
  Argb plain_arrow = 0, lit_arrow = 0;
  const auto item_lit = [&] {
    // The right part of the item, past its text and clear of its arrow: the owner's dark blue
    // when lit, the light grey panel otherwise.
    const os::Rect window = desktop.window_rect(TopMenu());
    const RectF& b = ItemOf(TopMenu(), 1)->bounds;
    const Argb shown = ScreenAt({window.left + static_cast<int>(b.x + b.width) - 20,
                                 window.top + static_cast<int>(b.y + b.height / 2)});
    return static_cast<int>(shown & 0xFF) - static_cast<int>((shown >> 16) & 0xFF) > 60;
  };
  const auto arrow = [&] {
    const MenuItem* item = ItemOf(TopMenu(), 1);
    return item->canvas.get_pixel(static_cast<int>(item->bounds.width) - 7,
                                  static_cast<int>(item->bounds.height) / 2 - 1);
  };
  script.Then(1, [&] {
    plain_arrow = arrow();
    Rest(1);
  });
  script.Then(502, [&] {
    lit.push_back(item_lit());
    lit_arrow = arrow();
    // Into the submenu, across the next item of the top menu on the way.
    Rest(2);
  });
  script.Then(100, [&] {
    lit.push_back(item_lit());
    display.move_pointer(ItemCentre(Submenu(), 0));
  });
  script.Then(450, [&] {
    // The crossed item's rest has ended with the pointer in the submenu: it stays open and its
    // item is lit again.
    EXPECT_TRUE(Submenu());
    lit.push_back(item_lit());
    desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
  });
  PopupAt(top, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(lit, (std::vector<bool>{true, false, true}));
  EXPECT_GT(plain_arrow >> 24, 0x40u) << "a faint dark arrow";
  EXPECT_LT(plain_arrow >> 24, 0xC0u);
  EXPECT_EQ(plain_arrow & 0xFFFFFF, 0u);
  EXPECT_GT((lit_arrow >> 16) & 0xFF, 0xE0u) << "white once lit";
}

TEST_F(SubmenuTest, ChoosingInASubmenuClosesTheWholeTree) {
  MakeOwner();
  os::Window menu, sub;
  std::vector<bool> visible_when_run;
  sub_a.ClearItems();
  sub_a.AddItem("A one", {}, {.action = [&] {
                  visible_when_run = {desktop.is_window(menu), desktop.is_visible(sub),
                                      desktop.is_window(sub)};
                }});
  script.Then(1, [&] { display.click(ItemCentre(TopMenu(), 1)); });
  // Once the submenu has wiped in.
  script.Then(150, [&] {
    menu = TopMenu();
    sub = Submenu();
    display.click(ItemCentre(sub, 0));
  });
  PopupAt(top, ProbeCentre());
  EXPECT_EQ(visible_when_run, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_FALSE(display.menu_hold());
  EXPECT_EQ(desktop.active_window(), owner);
}

TEST_F(SubmenuTest, ASubmenuItemWithoutALiveMenuOpensNothing) {
  MakeOwner();
  auto gone = std::make_unique<PopupMenu>();
  PopupMenu* stale = gone.get();
  gone.reset();
  top.ClearItems();
  top.AddItem("stale", {}, {.kind = kMenuSubmenu, .action = stale});
  top.AddItem("number", {}, {.kind = kMenuSubmenu, .action = 12345});
  top.AddItem("none", {}, {.kind = kMenuSubmenu});
  int menus_seen = 0;
  for (int item = 0; item < 3; ++item) {
    script.Then(1, [&, item] { display.click(ItemCentre(TopMenu(), item)); });
    script.Then(600,
                [&] { menus_seen = std::max(menus_seen, static_cast<int>(OpenMenus().size())); });
  }
  script.Then(1, [&] { desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0); });
  PopupAt(top, ProbeCentre());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(menus_seen, 1);
}

}  // namespace
}  // namespace directui::menu_testing
