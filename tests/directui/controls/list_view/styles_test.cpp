// Icons from an image list in cells and titles, and the icon grid and list styles.
#include <gmock/gmock.h>

#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

// The icon colour; the window's pixels are counted against it so that only icon pixels are found,
// never text or background.
constexpr gfx::Argb kRed = 0xFFFF0000;

// The channels are taken by shifting: bits 16 to 23 hold red, 8 to 15 green, and 0 to 7 blue. The
// test allows for blending, so (255, 0, 0) counts as red but (128, 128, 128) does not.
bool IsRed(gfx::Argb c) {
  return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
}

// Red pixels the window shows in an area.
int RedPixels(const os::headless::Image& pixels, int left, int top, int right, int bottom) {
  // Counts over the half-open box from left to right and from top to bottom. Each pixel is
  // unpremultiplied first, so a translucent red is judged by its colour and not by its darkened
  // stored channels.
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += IsRed(gfx::Unpremultiply(pixels.at(x, y))) ? 1 : 0;
  }
  return n;
}

// A side by side bitmap cleared to one colour. A side other than 16 is used below to test that the
// image list rejects a mismatched size.
gfx::Bitmap Square(int side, gfx::Argb colour) {
  gfx::Bitmap b = gfx::Bitmap::create(side, side);
  gfx::Graphics(b).clear(colour);
  return b;
}

class ListStylesTest : public ListViewTest {
 protected:
  ListStylesTest() : ListViewTest(0xFFFFFF) {}
};

// Add returns each new index in order, or -1 for a size other than the list's 16 x 16, and a
// rejected icon is not counted. Icon gives null outside 0 to count - 1. The free helpers take a
// null list and answer null and 0.
TEST(ImageListTest, IconsOfOneSizeByIndex) {
  ImageList icons(16, 16);
  EXPECT_EQ(icons.Add(Square(16, kRed)), 0);
  EXPECT_EQ(icons.Add(Square(16, 0xFF00FF00)), 1);
  EXPECT_EQ(icons.Add(Square(20, kRed)), -1) << "another size";
  EXPECT_EQ(icons.count(), 2);
  ASSERT_NE(icons.Icon(1), nullptr);
  // Pixel (3, 3) lies inside the square, so it shows that index 1 holds the green icon.
  EXPECT_EQ(icons.Icon(1)->bitmap().get_pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(icons.Icon(-1), nullptr);
  EXPECT_EQ(icons.Icon(2), nullptr);
  EXPECT_EQ(IconOf(nullptr, 0), nullptr);
  EXPECT_EQ(IconHeightOf(nullptr), 0);
}

TEST_F(ListStylesTest, CellAndTitleIconsComeFromTheImageLists) {
  ImageList icons(16, 16);
  icons.Add(Square(16, kRed));
  MakeKeywordList();
  FillRows(3);
  // The height is taken before the image lists are set, so the next check shows that a 16-pixel
  // icon leaves rows as they were.
  const int plain_row_height = list.row_height;
  list.SetImageLists(std::nullopt, &icons, &icons);
  EXPECT_EQ(list.row_height, plain_row_height) << "icons lower than the text keep the height";
  // Row 2 gets icon 0, the red square. Row 3 gets -1, which must draw nothing, and row 1 gets no
  // icon at all; these are the three rows probed below.
  list.SetCellIcon(2, 2, 0, true);
  list.SetCellIcon(3, 2, -1, true);
  list.SetColumnIcon(2, 0);
  Pump();
  SaveShown("icons");
  const os::headless::Image pixels = display.window_pixels(window);
  // A 40-pixel strip that starts 45 pixels into the body, where the icons of column 2 are looked
  // for.
  const int left = 12 + static_cast<int>(list.body.x) + 45;
  // Converts a row's rectangle from body coordinates to window pixels: the list's top of 30, plus
  // the body's y, plus the row's y.
  const auto row_top = [&](int row) {
    return 30 + static_cast<int>(list.body.y + list.GetRowRect(row).y);
  };
  // Exactly 16 * 16 = 256 red pixels means the whole icon is drawn, neither scaled nor clipped.
  EXPECT_EQ(RedPixels(pixels, left, row_top(2), left + 40, row_top(2) + list.row_height), 16 * 16);
  EXPECT_EQ(RedPixels(pixels, left, row_top(3), left + 40, row_top(3) + list.row_height), 0);
  EXPECT_EQ(RedPixels(pixels, left, row_top(1), left + 40, row_top(1) + list.row_height), 0);
  // The band from just under the list's top down to the body holds the header, where the title
  // icon of column 2 must appear.
  EXPECT_GT(RedPixels(pixels, left, 32, left + 40, 30 + static_cast<int>(list.body.y)), 0)
      << "the title's icon";
  // The text makes room for the icon.
  const Ink text = DarkInk(left, row_top(2), left + 170, row_top(2) + list.row_height - 1);
  // 17 = the 16 pixels of the icon plus at least one pixel of gap before the text.
  EXPECT_GE(text.left, left + 17);
}

TEST_F(ListStylesTest, ListStyleHasNoHeaderAndOneRowALine) {
  // The options ask for header_hidden 0, yet the checks below expect it forced to 1, with no
  // header height, the body covering the whole inner area, and no grid lines.
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257, {.style = 2, .header_hidden = 0}), nullptr);
  list.AddColumn("name");
  EXPECT_EQ(list.header_hidden, 1);
  EXPECT_EQ(list.header.height, 0);
  EXPECT_EQ(list.body, list.inner);
  EXPECT_EQ(list.grid_lines, 0);
  FillRows(3);
  // Rows are 1-based and stack one per line from y 0, so row 2 starts one row height down and
  // spans the full view width.
  EXPECT_EQ(list.GetRowRect(2), (RectF{0, static_cast<float>(list.row_height), list.view.width,
                                       static_cast<float>(list.row_height)}));
  list.SetCellText(3, 1, "third");
  Pump();
  // The top of row 3 in window pixels.
  const int top = 30 + static_cast<int>(list.body.y) + 2 * list.row_height;
  const Ink text = DarkInk(14, top, 360, top + list.row_height);
  EXPECT_GT(text.count, 0);
  EXPECT_LT(text.left, 14 + 10) << "drawn from the left";
  // A click at the middle of row 3 must hit row 3, so hit testing uses the same one-row-a-line
  // layout as drawing.
  Click({100, top + list.row_height / 2});
  EXPECT_EQ(list.GetSelectedRow(), 3);
}

TEST_F(ListStylesTest, IconGridPlacesItemsInLines) {
  // With style 1 the list reports arrangement 6 and items row_height + 20 wide.
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257, {.style = 1}), nullptr);
  list.AddColumn("name");
  EXPECT_EQ(list.arrangement, 6);
  EXPECT_EQ(list.item_width, list.row_height + 20);
  // Integer division drops the remainder: a view 335 wide with 40-wide items would hold 8 items a
  // line and leave 15 pixels unused.
  const int per_line = static_cast<int>(list.view.width) / list.item_width;
  ASSERT_EQ(list.items_per_line, per_line);
  // per_line + 2 items fill one line and put two on the next, so the content is two rows tall.
  FillRows(per_line + 2);
  EXPECT_EQ(list.content_height, 2 * list.row_height);
  // Item per_line + 1 opens the second line at x 0, so item per_line + 2 sits one item width
  // across and one row height down.
  EXPECT_EQ(list.GetRowRect(per_line + 2),
            (RectF{static_cast<float>(list.item_width), static_cast<float>(list.row_height),
                   static_cast<float>(list.item_width), static_cast<float>(list.row_height)}));
  // A press on the second item of the second line selects it.
  const RectF item = list.GetRowRect(per_line + 2);
  Click({static_cast<int>(12 + list.body.x + item.x + item.width / 2),
         static_cast<int>(30 + list.body.y + item.y + item.height / 2)});
  EXPECT_EQ(list.GetSelectedRow(), per_line + 2);
  // After one deletion, per_line + 1 items still spill onto a second line. After two more,
  // per_line - 1 items fit on one.
  list.DeleteRow(1);
  EXPECT_EQ(list.content_height, 2 * list.row_height) << "still two lines";
  for (int i = 0; i < 2; ++i) list.DeleteRow(1);
  EXPECT_EQ(list.content_height, list.row_height);
}

}  // namespace
}  // namespace directui::list_view_testing
