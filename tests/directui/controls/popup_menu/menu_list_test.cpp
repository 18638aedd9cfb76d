// The item list of a popup menu, without opening it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "directui/controls/popup_menu.h"

namespace directui {
namespace {

const std::string kTopMost = "\xD6\xC3\xB6\xA5";  // 置顶 in code page 936

// The first call leaves every option out and the second gives each one, so defaults can be told
// from given values; AddItem returns the new item's number counting from one, here 1 and then 2.
TEST(MenuListTest, AddItemTakesProgramTextAndFillsWhatIsNotGiven) {
  PopupMenu menu;
  const std::vector<std::uint8_t> icon = {1, 2, 3};
  EXPECT_EQ(menu.AddItem(kTopMost, icon), 1);
  EXPECT_EQ(menu.AddItem("&Site", {},
                         {.state = kMenuItemChecked,
                          .kind = kMenuSubmenu,
                          .command_flag = 1,
                          .action = 7,
                          .text_colour = 0,
                          .text_effect = 3,
                          .glow_colour = 0x11223344,
                          .accent_colour = 0xFF102030}),
            2);

  const MenuItemRecord& plain = menu.items()[0];
  EXPECT_EQ(plain.text, u"置顶");
  EXPECT_EQ(plain.icon, icon);
  EXPECT_EQ(plain.state, 0);
  EXPECT_EQ(plain.kind, kMenuCommand);
  EXPECT_EQ(plain.command_flag, 0);
  EXPECT_FALSE(plain.action.routine);
  EXPECT_EQ(plain.action.value, 0);
  // A text colour left out is filled with 0xD2000000; every other option left out stays zero or
  // empty, and a given 0 for the text colour is kept as 0.
  EXPECT_EQ(plain.text_colour, 0xD2000000u);
  EXPECT_EQ(plain.text_effect, 0);
  EXPECT_EQ(plain.glow_colour, 0u);
  EXPECT_EQ(plain.accent_colour, 0u);

  const MenuItemRecord& given = menu.items()[1];
  EXPECT_EQ(given.text, u"&Site");
  EXPECT_EQ(given.state, kMenuItemChecked);
  EXPECT_EQ(given.kind, kMenuSubmenu);
  EXPECT_EQ(given.command_flag, 1);
  EXPECT_EQ(given.action.value, 7);
  EXPECT_EQ(given.text_colour, 0u) << "a given 0 is not a colour left out";
  EXPECT_EQ(given.text_effect, 3);
  EXPECT_EQ(given.glow_colour, 0x11223344u);
  EXPECT_EQ(given.accent_colour, 0xFF102030u);
}

// Items are numbered from one; each accessor given only a number reads that item, and given a
// second argument writes it and returns the value now stored.
TEST(MenuListTest, ItemOperationsGetAndSetByNumberFromOne) {
  PopupMenu menu;
  menu.AddItem("one", {});
  menu.AddItem("two", {}, {.state = -1});

  EXPECT_EQ(menu.ItemState(2), -1);
  // Setting item 1's state to 4 returns 4, and the read after it shows the value was stored and
  // not only echoed back.
  EXPECT_EQ(menu.ItemState(1, 4), 4);
  EXPECT_EQ(menu.ItemState(1), 4);

  // ItemText takes and gives program-encoded bytes while ItemTextRaw takes and gives UTF-16 of the
  // same stored text, so text written through one can be read through the other.
  EXPECT_EQ(menu.ItemText(1, kTopMost), kTopMost);
  EXPECT_EQ(menu.ItemTextRaw(1), u"置顶") << "stored as UTF-16";
  EXPECT_EQ(menu.ItemTextRaw(2, u"收录"), u"收录");
  // Text written as UTF-16 comes back from ItemText converted into the program's byte encoding.
  EXPECT_EQ(menu.ItemText(2), "\xCA\xD5\xC2\xBC");

  const std::vector<std::uint8_t> bytes = {9, 8, 7};
  EXPECT_EQ(menu.ItemIcon(2, bytes), bytes);
  EXPECT_EQ(menu.ItemIcon(2), bytes);
  // Item 1 was added with no icon, and setting item 2's icon leaves it empty.
  EXPECT_TRUE(menu.ItemIcon(1).empty());
}

TEST(MenuListTest, ANumberOutsideTheListDoesNothing) {
  PopupMenu menu;
  const std::vector<std::uint8_t> icon = {1, 2};
  menu.AddItem("one", icon, {.state = 4});
  // Each number misses a one-item list: 0 and -1 lie below the first number, 2 and 1000 past the
  // last; every accessor answers with zero or empty and ignores the value it was given, and
  // DeleteItem returns 0 where a real deletion returns 1.
  for (const int item : {0, -1, 2, 1000}) {
    EXPECT_EQ(menu.IsValidItem(item), 0) << item;
    EXPECT_EQ(menu.ItemState(item, 7), 0) << item;
    EXPECT_EQ(menu.ItemText(item, "x"), "") << item;
    EXPECT_EQ(menu.ItemTextRaw(item, u"x"), u"") << item;
    EXPECT_TRUE(menu.ItemIcon(item, std::vector<std::uint8_t>{5}).empty()) << item;
    EXPECT_EQ(menu.DeleteItem(item), 0) << item;
  }
  // The one item is untouched.
  ASSERT_EQ(menu.items().size(), 1u);
  EXPECT_EQ(menu.IsValidItem(1), 1);
  EXPECT_EQ(menu.ItemState(1), 4);
  EXPECT_EQ(menu.ItemText(1), "one");
  EXPECT_EQ(menu.ItemIcon(1), (std::vector<std::uint8_t>{1, 2}));
}

// Deleting item 2 of a, b, c moves c to number 2, so a number is a position in the current list
// rather than a fixed id.
TEST(MenuListTest, DeleteShiftsTheRestUpAndClearEmpties) {
  PopupMenu menu;
  for (const char* text : {"a", "b", "c"}) menu.AddItem(text, {});
  EXPECT_EQ(menu.DeleteItem(2), 1);
  EXPECT_EQ(menu.ItemText(1), "a");
  EXPECT_EQ(menu.ItemText(2), "c");
  EXPECT_EQ(menu.IsValidItem(3), 0);
  // After ClearItems no number is valid, not even 1.
  menu.ClearItems();
  EXPECT_EQ(menu.IsValidItem(1), 0);
  EXPECT_TRUE(menu.items().empty());
}

// SetAccentColour writes only into items already in the list whose own accent is 0, and a call
// with 0 changes nothing.
TEST(MenuListTest, AccentColourGoesToItemsWithoutOneUnlessItIsZero) {
  PopupMenu menu;
  menu.AddItem("own", {}, {.accent_colour = 0xFF00FF00});
  menu.AddItem("none", {});
  menu.SetAccentColour(0);
  EXPECT_EQ(menu.items()[1].accent_colour, 0u);
  // Item 0 keeps its own 0xFF00FF00; only item 1, still at 0, takes 0xFF3366CC.
  menu.SetAccentColour(0xFF3366CC);
  EXPECT_EQ(menu.items()[0].accent_colour, 0xFF00FF00u);
  EXPECT_EQ(menu.items()[1].accent_colour, 0xFF3366CCu);
  // Items added afterwards keep none of their own.
  menu.AddItem("later", {});
  EXPECT_EQ(menu.items()[2].accent_colour, 0u);
}

// GetSelf returns the menu's own address, the handle a submenu item holds; IsLivePopupMenu accepts
// it only until that menu is destroyed, and rejects null.
TEST(MenuListTest, ASubmenuHandleCountsOnlyWhileItsMenuExists) {
  auto submenu = std::make_unique<PopupMenu>();
  PopupMenu* handle = submenu->GetSelf();
  EXPECT_EQ(handle, submenu.get());
  EXPECT_TRUE(IsLivePopupMenu(handle));
  submenu.reset();
  EXPECT_FALSE(IsLivePopupMenu(handle));
  EXPECT_FALSE(IsLivePopupMenu(nullptr));
}

}  // namespace
}  // namespace directui
