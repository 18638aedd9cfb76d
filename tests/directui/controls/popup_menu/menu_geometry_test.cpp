// Sizes and positions of a popup menu, as plain numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directui/controls/popup_menu_geometry.h"

namespace directui {
namespace {

namespace os = platform::os;

MenuItemRecord Command(std::u16string text, int state = 0) {
  return {.text = std::move(text), .state = state};
}
MenuItemRecord Separator() {
  return {.kind = kMenuSeparator};
}
MenuItemRecord SubmenuItem(std::u16string text) {
  return {.text = std::move(text), .kind = kMenuSubmenu};
}

// A text is as wide as ten pixels per unit, so the numbers are easy to follow.
int TenPerUnit(std::u16string_view text) {
  // Every character counts, including '&'. So "&Top" measures 40 and "WangWang" measures 80.
  return static_cast<int>(text.size()) * 10;
}

// The application's window menu: four commands, three separators between them.
std::vector<MenuItemRecord> WindowMenu() {
  return {Command(u"&Top"),     Separator(), Command(u"QQ"),  Separator(),
          Command(u"WangWang"), Separator(), Command(u"Site")};
}

TEST(MenuGeometryTest, MeasureMenu) {
  struct Case {
    const char* what;
    std::vector<MenuItemRecord> items;
    int fixed_width;
    MenuSize expected;
  };
  const std::vector<Case> cases = {
      {"window menu: widest text + 50; 16 + 4 x 22 + 3 x 3", WindowMenu(), 0, {130, 113}},
      {"a submenu item adds 15 once",
       {Command(u"abc"), SubmenuItem(u"ab"), SubmenuItem(u"a")},
       0,
       {80 + 15, 16 + 66}},
      {"a fixed width of 30 is raised to 50", WindowMenu(), 30, {50, 113}},
      {"a fixed width of 1 is raised to 50", {Command(u"x")}, 1, {50, 38}},
      {"a fixed width is kept, also with a submenu item",
       {Command(u"abcdefghijklmnop"), SubmenuItem(u"b")},
       120,
       {120, 60}},
      {"state 5 adds neither height nor width",
       {Command(u"ab"), Command(u"a very long text", kMenuItemLeftOut)},
       0,
       {70, 38}},
      {"separators are not measured", {Separator(), Command(u"")}, 0, {50, 41}},
      {"a negative width is computed like 0", {Command(u"abc")}, -5, {80, 38}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureMenu(c.items, c.fixed_width, TenPerUnit), c.expected) << c.what;
  }
}

TEST(MenuGeometryTest, LayoutPutsItemsBelowEachOtherFromY8) {
  // The items are 130 − 16 = 114 wide at x 8, and the separators are 90 wide at x 33. Each row
  // starts where the one above ends: 8 + 22 = 30, then 30 + 3 = 33.
  const std::vector<RectF> bounds = LayoutMenuItems(WindowMenu(), 130);
  const std::vector<RectF> expected = {
      MakeRectF(8, 8, 114, 22),  MakeRectF(33, 30, 90, 3),  MakeRectF(8, 33, 114, 22),
      MakeRectF(33, 55, 90, 3),  MakeRectF(8, 58, 114, 22), MakeRectF(33, 80, 90, 3),
      MakeRectF(8, 83, 114, 22),
  };
  EXPECT_EQ(bounds, expected);

  // An item left out takes no room: the next one moves up into its place.
  const std::vector<MenuItemRecord> items = {Command(u"a"), Command(u"b", kMenuItemLeftOut),
                                             Command(u"c")};
  const std::vector<RectF> with_left_out = LayoutMenuItems(items, 100);
  EXPECT_EQ(with_left_out[1], RectF{});
  // At a width of 100, the item is 100 − 16 = 84 wide. Its y is 8 + 22 = 30, because the left-out
  // item between them takes no room.
  EXPECT_EQ(with_left_out[2], MakeRectF(8, 30, 84, 22));
}

TEST(MenuGeometryTest, TopLevelMenuTurnsAwayFromTheWorkAreaEdges) {
  const WorkArea screen{0, 0, 1920, 1040};
  const MenuSize menu{130, 113};
  struct Case {
    const char* what;
    os::Point at;
    bool at_cursor;
    WorkArea work;
    os::Point expected;
  };
  const std::vector<Case> cases = {
      {"room on both sides", {500, 400}, true, screen, {500, 400}},
      {"passing the right side: left of the cursor", {1850, 400}, true, screen, {1720, 400}},
      {"5 pixels may pass the right side", {1795, 400}, true, screen, {1795, 400}},
      {"passing the bottom: above the cursor", {500, 1000}, true, screen, {500, 892}},
      {"ending on the bottom edge stays", {500, 927}, true, screen, {500, 927}},
      {"both at once", {1900, 1030}, true, screen, {1770, 922}},
      {"a given point is never moved", {1900, 1030}, false, screen, {1900, 1030}},
      {"the right limit is the work area's width less its left",
       {1700, 400},
       true,
       {100, 0, 1820, 1040},
       {1570, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceTopLevelMenu(c.at, c.at_cursor, menu, c.work), c.expected) << c.what;
  }
}

TEST(MenuGeometryTest, SubmenuOpensBesideItsItem) {
  const WorkArea screen{0, 0, 1920, 1040};
  const MenuSize menu{120, 60};
  const RectF item = MakeRectF(8, 30, 114, 22);
  struct Case {
    const char* what;
    os::Rect parent;
    SubmenuPlacement expected;
  };
  const std::vector<Case> cases = {
      {"at the parent's right edge less 10, 7 above the item",
       {400, 300, 530, 413},
       {{520, 323}, false}},
      {"passing the right side: on the parent's left, overlapping by 10",
       {1750, 300, 1880, 413},
       {{1640, 323}, true}},
      {"passing the bottom: ending 7 below the item's bottom",
       {400, 960, 530, 1073},
       {{520, 959}, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceSubmenu(c.parent, item, menu, screen), c.expected) << c.what;
  }
  // Fractions of the item's position are cut off.
  EXPECT_EQ(PlaceSubmenu({400, 300, 530, 413}, RectF{8, 30.9f, 114, 22}, menu, screen).origin.y,
            323);
}

TEST(MenuGeometryTest, ItemTextSitsRightOfTheIconCentredOnTheFont) {
  // (22 - 12) / 2 + 1 = 6 down; 30 in from the left; 12 more kept free for a submenu's arrow.
  EXPECT_EQ(MenuItemTextRect(114, 22, false, 12), (RectF{30, 6, 84, 16}));
  // With the arrow space kept, the width is 84 − 12 = 72.
  EXPECT_EQ(MenuItemTextRect(114, 22, true, 12), (RectF{30, 6, 72, 16}));
  // At a font height of 13.9, (22 − 13.9) / 2 + 1 = 5.05 is cut to 5.
  EXPECT_EQ(MenuItemTextRect(114, 22, false, 13.9f), (RectF{30, 5, 84, 17}));
}

}  // namespace
}  // namespace directui
