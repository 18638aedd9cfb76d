// The row geometry painting and hit testing share, as tables of plain numbers.
#include "directui/controls/list_view_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace directui::list_geometry {
namespace {

// Report rows are 20 high and 355 wide, and rows are numbered from 1, so row n's top is (n - 1) *
// 20 before any scrolling.
constexpr RowLayout kReport{.style = kStyleReport, .row_height = 20, .row_width = 355};
// Five items of 60 by 40 share a line: row n lies in line (n - 1) / 5 at x = ((n - 1) % 5) * 60,
// so row 7 is at (60, 40).
constexpr RowLayout kGrid{
    .style = kStyleIconGrid, .row_height = 40, .item_width = 60, .items_per_line = 5};

// The offset is zero or negative and moves every row up by its size: row 3 of kReport at -30 moves
// from y 40 to 10.
RowLayout Scrolled(RowLayout layout, int offset) {
  layout.vertical_offset = offset;
  return layout;
}

TEST(ListGeometryTest, RowRects) {
  struct Case {
    const char* name;
    RowLayout layout;
    int row;
    RectF rect;
  };
  const Case cases[] = {
      {"report, first row", kReport, 1, {0, 0, 355, 20}},
      {"report, third row", kReport, 3, {0, 40, 355, 20}},
      {"report, scrolled", Scrolled(kReport, -30), 3, {0, 10, 355, 20}},
      {"list style",
       {.style = kStyleList, .row_height = 18, .row_width = 200},
       2,
       {0, 18, 200, 18}},
      {"grid, first line", kGrid, 3, {120, 0, 60, 40}},
      {"grid, second line", kGrid, 7, {60, 40, 60, 40}},
      {"grid, scrolled", Scrolled(kGrid, -15), 6, {0, 25, 60, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowRect(c.layout, c.row), c.rect) << c.name;
}

TEST(ListGeometryTest, RowsAtOffsets) {
  struct Case {
    const char* name;
    RowLayout layout;
    int y;
    int row;
  };
  const Case cases[] = {
      {"top", kReport, 0, 1},
      {"inside the first row", kReport, 19, 1},
      {"second row", kReport, 20, 2},
      {"far down", kReport, 20 * 999'999, 1'000'000},
      {"grid top", kGrid, 0, 1},
      {"grid second line", kGrid, 45, 6},
      {"no row height", {.row_height = 0}, 50, 51},
  };
  for (const Case& c : cases) EXPECT_EQ(RowAtOffset(c.layout, c.y), c.row) << c.name;
}

TEST(ListGeometryTest, TheVisibleRangeEndsWithTheLastRowStartingInTheView) {
  struct Case {
    const char* name;
    RowLayout layout;
    int view_height;
    RowRange range;
  };
  // The last row is the last whose top lies above the view's bottom: at 110 row 6 starts at 100
  // and counts, at 100 it does not; scrolled by -30, rows 2 to 7 start from -10 to 90; the grid
  // counts three lines of five; no view gives the empty range 1 to 0.
  const Case cases[] = {
      {"rows that fill the view exactly", kReport, 100, {1, 5}},
      {"a part of a row at the bottom", kReport, 110, {1, 6}},
      {"scrolled by half a row", Scrolled(kReport, -30), 100, {2, 7}},
      {"scrolled far", Scrolled(kReport, -20 * 999'990), 100, {999'991, 999'995}},
      {"grid: whole lines", kGrid, 100, {1, 15}},
      {"no view", kReport, 0, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleRows(c.layout, c.view_height), c.range) << c.name;
}

TEST(ListGeometryTest, TotalWidthAndColumns) {
  const std::vector<int> keyword_columns{45, 180, 120};
  // The columns sum to 345: a wider view gives its own width, an equal one gives 345, a narrower
  // one of 300 gives 357, 12 past the sum, and no columns give the view's width.
  EXPECT_EQ(TotalWidth(keyword_columns, 355), 355);
  EXPECT_EQ(TotalWidth(keyword_columns, 300), 357);
  EXPECT_EQ(TotalWidth(keyword_columns, 345), 345);
  EXPECT_EQ(TotalWidth({}, 355), 355);

  struct Case {
    float x;
    int column;
  };
  // With edges at 45, 45 and 225, an edge belongs to the column it ends, the empty second column
  // is never hit, and any x outside every column gives column 1.
  const std::vector<int> with_empty{45, 0, 180};
  for (const Case c : {Case{0, 1}, Case{44.5f, 1}, Case{45, 1}, Case{45.5f, 3}, Case{225, 3},
                       Case{226, 1}, Case{-3, 1}}) {
    EXPECT_EQ(ColumnAt(with_empty, c.x), c.column) << c.x;
  }
}

TEST(ListGeometryTest, DividerAtFindsTheNearestRightEdgeWithinTheGrip) {
  struct Case {
    float x;
    int column;
  };
  // The grip reaches 4 pixels each side of an edge: 41 and 49 take the edge at 45, while 40.5 and
  // 230 are too far; where two edges meet at 45 the later column wins.
  const std::vector<int> with_empty{45, 0, 180};  // edges at 45, 45 and 225
  for (const Case c : {Case{45, 2}, Case{41, 2}, Case{49, 2}, Case{40.5f, 0}, Case{100, 0},
                       Case{222, 3}, Case{229, 3}, Case{230, 0}, Case{0, 0}}) {
    EXPECT_EQ(DividerAt(with_empty, c.x), c.column) << c.x;
  }
  EXPECT_EQ(DividerAt({}, 0), 0);
  // Two edges 6 apart: each point takes the nearer.
  const std::vector<int> narrow{40, 6};
  // The edges lie at 40 and 46: 42 is 2 from the first, and 44 is 2 from the second.
  EXPECT_EQ(DividerAt(narrow, 42), 1);
  EXPECT_EQ(DividerAt(narrow, 44), 2);
}

TEST(ListGeometryTest, HeightsAndLimits) {
  // The header is 6 more than the taller of text and icon, 25 for text 19, and 0 when the last
  // argument is true.
  EXPECT_EQ(HeaderHeight(19, 0, false), 25);
  EXPECT_EQ(HeaderHeight(19, 16, false), 25);
  EXPECT_EQ(HeaderHeight(19, 24, false), 30);
  EXPECT_EQ(HeaderHeight(19, 24, true), 0);
  // A report row is the larger of text + 3 and icon + 6: 22 for text 19 with icon 16, and 25 with
  // icon 19.
  EXPECT_EQ(RowHeight(kStyleReport, 19, 0), 22);
  EXPECT_EQ(RowHeight(kStyleReport, 19, 16), 22);
  EXPECT_EQ(RowHeight(kStyleReport, 19, 19), 25);
  EXPECT_EQ(RowHeight(kStyleIconGrid, 19, 32), 59);
  // 355 / 60 fits five items a line, so 11 items need three lines of 40 and 10 items need two.
  EXPECT_EQ(GridContentHeight(11, 355, 60, 40), 120) << "five a line";
  EXPECT_EQ(GridContentHeight(10, 355, 60, 40), 80);
  EXPECT_EQ(GridContentHeight(0, 355, 60, 40), 0);
  // The offset is held between 0 and -(content - view): 500 of content in a 200 view scrolls at
  // most 300, and content shorter than the view never scrolls.
  EXPECT_EQ(LimitVerticalOffset(15, 500, 200), 0);
  EXPECT_EQ(LimitVerticalOffset(-450, 500, 200), -300);
  EXPECT_EQ(LimitVerticalOffset(-120, 500, 200), -120);
  EXPECT_EQ(LimitVerticalOffset(-40, 100, 200), 0) << "content shorter than the view";
}

}  // namespace
}  // namespace directui::list_geometry
