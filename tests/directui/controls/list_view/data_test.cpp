// Columns, rows, cells, the selection numbers and searching, through the list's operations on
// a list in a real host.
#include <gmock/gmock.h>

#include <functional>
#include <span>

#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ListDataTest : public ListViewTest {};

TEST_F(ListDataTest, TheFirstColumnIsAlwaysDrawnFromTheLeft) {
  struct Case {
    const char* name;
    ColumnOptions options;
    std::vector<int> alignments;  // of every column afterwards
  };
  // The cases build on one list: each adds one column, then lists the alignment of every column.
  // Only the column that lands first is forced to 0. Inserting at position 1 leaves the old first
  // column, now second, at its 0, while inserting at 2 keeps the asked-for 2.
  const Case cases[] = {
      {"first column asks for centred", {.alignment = 1}, {0}},
      {"second column keeps its own", {.alignment = 1}, {0, 1}},
      {"third column, alignment not given", {}, {0, 1, 0}},
      {"inserted in front", {.position = 1, .alignment = 2}, {0, 0, 1, 0}},
      {"inserted second", {.position = 2, .alignment = 2}, {0, 2, 0, 1, 0}},
  };
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257), nullptr);
  for (const Case& c : cases) {
    list.AddColumn("c", c.options);
    std::vector<int> alignments;
    for (const ListColumn& column : list.columns) alignments.push_back(column.alignment);
    EXPECT_EQ(alignments, c.alignments) << c.name;
  }
}

// The cases run in order on one list. No position and position 0 both append: 1 with count 1, then
// 2 with count 2. Position 1 inserts in front (count 3), and 4 = count + 1 appends (count 4).
// Positions 6 and -1 add nothing, and the answer is the position given.
TEST_F(ListDataTest, AddColumnAnswersWhereTheColumnWentAndRefusesPlacesOutsideTheList) {
  struct Case {
    std::optional<int> position;
    int result;
    int count_after;
  };
  const Case cases[] = {
      {std::nullopt, 1, 1}, {0, 2, 2}, {1, 1, 3}, {4, 4, 4}, {6, 6, 4}, {-1, -1, 4},
  };
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257), nullptr);
  for (const Case& c : cases) {
    const std::string position = c.position ? std::to_string(*c.position) : "none";
    EXPECT_EQ(list.AddColumn("t", {.position = c.position}), c.result) << position;
    EXPECT_EQ(list.GetColumnCount(), c.count_after) << position;
  }
}

TEST_F(ListDataTest, AColumnAddedAfterRowsGivesEveryRowAnEmptyCell) {
  MakeKeywordList();
  FillRows(3);
  // Set before the insertion, so it checks that the cell moves from column 3 to column 4.
  list.SetCellText(2, 3, "42");
  ASSERT_EQ(list.AddColumn("new", {.position = 2}), 2);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(list.GetCellText(row, 1), std::to_string(row));
    EXPECT_EQ(list.GetCellText(row, 2), "");
    // Cells of the new column get icon 0, while cells that were already there keep -1.
    EXPECT_EQ(list.GetCellIcon(row, 2), 0);
    EXPECT_EQ(list.GetCellText(row, 3), "keyword " + std::to_string(row));
    EXPECT_EQ(list.GetCellIcon(row, 3), -1);
  }
  EXPECT_EQ(list.GetCellText(2, 4), "42");
  ASSERT_EQ(list.DeleteColumn(2), 1);
  EXPECT_EQ(list.GetCellText(3, 2), "keyword 3");
  EXPECT_EQ(list.GetCellText(2, 3), "42");
  // Only three columns remain after the deletion, so column 4 is refused with 0.
  EXPECT_EQ(list.DeleteColumn(4), 0);
}

TEST_F(ListDataTest, TotalWidthIsTheBodyUntilTheColumnsAreWiderThenTwelveMore) {
  struct Case {
    const char* name;
    float list_width;  // body = list width - 4
    std::vector<int> widths;
    int total;
  };
  // The total is the body (list width − 4) while the column widths add up to no more than it;
  // otherwise it is their sum plus 12. For example, 45 + 180 + 120 = 345 gives 355 with a 355
  // body, 345 with a 345 body, and 357 with a 300 body.
  const Case cases[] = {
      {"narrower than a 355 body", 359, {45, 180, 120}, 355},
      {"wider than a 300 body", 304, {45, 180, 120}, 357},
      {"exactly the body", 349, {45, 180, 120}, 345},
      {"no columns", 359, {}, 355},
  };
  for (const Case& c : cases) {
    ListView l;
    ASSERT_NE(l.Create(host.window, 0, 0, c.list_width, 200), nullptr);
    for (const int width : c.widths) l.AddColumn("c", {.width = width});
    EXPECT_EQ(l.total_width, c.total) << c.name;
    // Each case's list is destroyed before the next one is created on the same window.
    l.Destroy();
  }
}

TEST_F(ListDataTest, DeletingAndResizingColumnsRecomputeTheTotalWidth) {
  ASSERT_NE(list.Create(host.window, 0, 0, 304, 200), nullptr);  // body 300
  list.AddColumn("a", {.width = 45});
  list.AddColumn("b", {.width = 200});
  list.AddColumn("c", {.width = 120});
  // 45 + 200 + 120 = 365 is more than the 300 body, so the total is 377. After deleting "a", 320 +
  // 12 = 332. After deleting "c", now column 2, 200 fits the body, so the total is 300. Widening
  // to 400 gives 412.
  ASSERT_EQ(list.total_width, 377);
  list.DeleteColumn(1);
  EXPECT_EQ(list.total_width, 332);
  list.DeleteColumn(2);
  EXPECT_EQ(list.total_width, 300);
  EXPECT_EQ(list.SetColumnWidth(1, 400), 1);
  EXPECT_EQ(list.total_width, 412);
  EXPECT_EQ(list.GetColumnWidth(1), 400);
  // Only one column is left, so column 2 is refused.
  EXPECT_EQ(list.SetColumnWidth(2, 10), 0);
}

TEST_F(ListDataTest, InsertRowAnswersTheNewRowAndChangesNothingForAPlaceOutsideTheList) {
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257), nullptr);
  // Without columns no row is made and the answer is 0.
  EXPECT_EQ(list.InsertRow("x"), 0) << "no columns";
  EXPECT_EQ(list.GetRowCount(), 0);
  list.AddColumn("c");
  struct Case {
    std::optional<int> position;
    const char* text;
    int result;
    std::vector<std::string> texts;  // the first cells afterwards
  };
  // The cases run in order on one list. No position appends, 1 inserts in front, and 4 = count + 1
  // appends. Positions 6, 0 and -2 insert nothing and answer the position given.
  const Case cases[] = {
      {std::nullopt, "a", 1, {"a"}},       {std::nullopt, "b", 2, {"a", "b"}},
      {1, "c", 1, {"c", "a", "b"}},        {4, "d", 4, {"c", "a", "b", "d"}},
      {6, "e", 6, {"c", "a", "b", "d"}},   {0, "f", 0, {"c", "a", "b", "d"}},
      {-2, "g", -2, {"c", "a", "b", "d"}},
  };
  for (const Case& c : cases) {
    const int height_before = list.content_height;
    EXPECT_EQ(list.InsertRow(c.text, {.position = c.position}), c.result) << c.text;
    std::vector<std::string> texts;
    for (int r = 1; r <= list.GetRowCount(); ++r) texts.push_back(list.GetCellText(r));
    EXPECT_EQ(texts, c.texts) << c.text;
    // A row was inserted when there are now more rows than content_height held before; only then
    // must the height have grown by one row_height.
    const bool inserted = texts.size() > static_cast<std::size_t>(height_before / list.row_height);
    EXPECT_EQ(list.content_height, height_before + (inserted ? list.row_height : 0)) << c.text;
  }
}

TEST_F(ListDataTest, TheSelectionFollowsItsRowsWhenRowsComeAndGo) {
  MakeKeywordList();
  FillRows(6);
  // Selected rows read 4 and others 0 in States. After the insertion at 2, rows 3 and 5 become 4
  // and 6.
  for (const int row : {3, 5}) ASSERT_EQ(list.SelectRow(row), 1);
  list.InsertRow("new", {.position = 2});
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(4, 6));
  EXPECT_EQ(States(1, 7), (std::vector<int>{0, 0, 0, 4, 0, 4, 0}));
  // With 7 rows, position 7 goes in front of the last row, which is below both selected rows, so
  // neither moves.
  list.InsertRow("later", {.position = 7});
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(4, 6));
  list.InsertRow("outside", {.position = 20});
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(4, 6)) << "nothing inserted, nothing moved";

  list.Clear();
  FillRows(6);
  for (const int row : {1, 3, 5}) list.SelectRow(row);
  // With no argument, GetSelectedRow only reads.
  list.GetSelectedRow();  // no change
  // Deleting unselected row 2 moves 3 and 5 up to 2 and 4. Deleting row 2 again removes a selected
  // row, and 4 moves up to 3.
  ASSERT_EQ(list.DeleteRow(2), 1);
  std::vector<int> out;
  // With an out vector, the same rows are both written into it and returned.
  EXPECT_THAT(list.GetSelectedRows(&out), ElementsAre(1, 2, 4));
  EXPECT_EQ(out, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(list.GetSelectedCount(), 3);
  ASSERT_EQ(list.DeleteRow(2), 1) << "a selected row";
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(1, 3));
  EXPECT_EQ(list.DeleteRow(9), 0);
}

// Every row's cells as "text/icon", column after column.
std::vector<std::string> Grid(ListView& list) {
  std::vector<std::string> grid;
  for (int row = 1; row <= list.GetRowCount(); ++row) {
    std::string line;
    for (int column = 1; column <= list.GetColumnCount(); ++column) {
      if (column > 1) line += " ";
      line += list.GetCellText(row, column) + "/" + std::to_string(list.GetCellIcon(row, column));
    }
    grid.push_back(line);
  }
  return grid;
}

TEST_F(ListDataTest, CellsStayWithTheirRowsAndColumnsThroughEveryChange) {
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257), nullptr);
  list.AddColumn("a");
  list.AddColumn("b");
  for (const char* first : {"1", "2", "3"}) {
    // Rows made with icon 7 get it only in their first cell; their other cells read -1.
    const int row = list.InsertRow(first, {.icon = 7});
    list.SetCellText(row, 2, std::string("b") + first);
  }
  struct Step {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> grid;
  };
  // The steps change one list in turn, and each grid is the whole list after that step. A row
  // inserted without an icon reads -1 in every cell, while cells made by adding a column read 0.
  // After every column is deleted and one is added, each of the five rows has one "/0" cell.
  const Step steps[] = {
      {"a column appended",
       [&] { list.AddColumn("c"); },
       {"1/7 b1/-1 /0", "2/7 b2/-1 /0", "3/7 b3/-1 /0"}},
      {"a row inserted in the middle",
       [&] { list.InsertRow("x", {.position = 2}); },
       {"1/7 b1/-1 /0", "x/-1 /-1 /-1", "2/7 b2/-1 /0", "3/7 b3/-1 /0"}},
      {"rows appended in one call",
       [&] {
         // The callback receives rows 5 and 6 and their cells from index 0, so cells[2] is column
         // 3.
         list.AppendRows(2, [](int row, std::span<ListCell> cells) {
           cells[2].text = "c" + std::to_string(row);
         });
       },
       {"1/7 b1/-1 /0", "x/-1 /-1 /-1", "2/7 b2/-1 /0", "3/7 b3/-1 /0", "/-1 /-1 c5/-1",
        "/-1 /-1 c6/-1"}},
      {"the first column deleted",
       [&] { list.DeleteColumn(1); },
       {"b1/-1 /0", "/-1 /-1", "b2/-1 /0", "b3/-1 /0", "/-1 c5/-1", "/-1 c6/-1"}},
      {"a row deleted in the middle",
       [&] { list.DeleteRow(3); },
       {"b1/-1 /0", "/-1 /-1", "b3/-1 /0", "/-1 c5/-1", "/-1 c6/-1"}},
      {"every column deleted, then one added",
       [&] {
         list.DeleteColumn(2);
         list.DeleteColumn(1);
         list.AddColumn("new");
       },
       {"/0", "/0", "/0", "/0", "/0"}},
  };
  for (const Step& step : steps) {
    step.change();
    Pump();
    EXPECT_EQ(Grid(list), step.grid) << step.name;
  }
}

TEST_F(ListDataTest, DeletingTheCurrentRowKeepsTheCurrentNumber) {
  MakeKeywordList();
  FillRows(5);
  // Passing a row makes it current and answers its number.
  ASSERT_EQ(list.GetSelectedRow(3), 3);
  list.DeleteRow(3);
  // The current number stays 3 and now points at the row that was 4.
  EXPECT_EQ(list.GetSelectedRow(), 3);
  EXPECT_EQ(list.GetCellText(3, 2), "keyword 4");
}

TEST_F(ListDataTest, GetSelectedRowWithARowMakesItTheOnlySelectedRow) {
  MakeKeywordList();
  FillRows(5);
  for (const int row : {1, 4}) list.SelectRow(row);
  EXPECT_EQ(list.GetSelectedRow(2), 2);
  EXPECT_EQ(States(1, 5), (std::vector<int>{0, 4, 0, 0, 0}));
  // The current row set this way is not counted as selected, and rows 1 and 4 lost their
  // selection.
  EXPECT_EQ(list.GetSelectedCount(), 0);
  EXPECT_EQ(list.GetSelectedRow(9), 0) << "an invalid row leaves none current";
  EXPECT_EQ(States(1, 5), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(ListDataTest, SelectAndDeselectInMultipleSelectionOnly) {
  MakeKeywordList();
  FillRows(4);
  EXPECT_EQ(list.SelectRow(2), 1);
  // SelectRow answers 1 even for a row already selected, and DeselectRow answers 1 for a row that
  // was not selected; only row 7, past the end, is refused.
  EXPECT_EQ(list.SelectRow(2), 1) << "already selected";
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(2));
  EXPECT_EQ(list.IsRowSelected(2), 1);
  EXPECT_EQ(list.DeselectRow(3), 1) << "not selected: nothing to do";
  EXPECT_EQ(list.DeselectRow(2), 1);
  EXPECT_EQ(list.IsRowSelected(2), 0);
  EXPECT_EQ(list.GetSelectedCount(), 0);
  EXPECT_EQ(list.SelectRow(7), 0);
  list.SingleSelection(1);
  // Once single selection is on, SelectRow refuses with 0 and selects nothing.
  EXPECT_EQ(list.SelectRow(1), 0);
  EXPECT_EQ(list.IsRowSelected(1), 0);
}

TEST_F(ListDataTest, InvalidRowsAndColumnsChangeNothingAndAnswerEmpty) {
  MakeKeywordList();
  FillRows(2);
  struct Case {
    int row;
    int column;
  };
  // Row 0, a row past the end, column 0, a column past the end, and a negative row, on a 2-row,
  // 3-column list.
  for (const Case c : {Case{0, 1}, Case{3, 1}, Case{1, 0}, Case{1, 4}, Case{-1, 2}}) {
    list.SetCellText(c.row, c.column, "x");
    EXPECT_EQ(list.GetCellText(c.row, c.column), "");
    EXPECT_EQ(list.SetCellIcon(c.row, c.column, 3), 0);
    // Invalid cells read icon 0, not the -1 that valid untouched cells hold.
    EXPECT_EQ(list.GetCellIcon(c.row, c.column), 0);
    EXPECT_EQ(list.IsValidIndex(c.row, c.column), 0);
  }
  EXPECT_EQ(list.SetRowData(3, 5), 0);
  EXPECT_EQ(list.GetRowData(3), 0);
  EXPECT_EQ(list.GetColumnTitle(4), "");
  EXPECT_EQ(list.GetRowChecked(0), 0);
  EXPECT_EQ(list.SetRowChecked(3, 1), 0);
  EXPECT_EQ(list.GetCellText(1, 2), "keyword 1");
  EXPECT_EQ(list.GetCellText(2, 2), "keyword 2");
}

TEST_F(ListDataTest, RowDataAndFindRowByData) {
  MakeKeywordList();
  FillRows(4);
  EXPECT_EQ(list.SetRowData(2, 7), 1);
  EXPECT_EQ(list.SetRowData(4, 7), 1);
  EXPECT_EQ(list.GetRowData(2), 7);
  EXPECT_EQ(list.FindRowByData(7), 2);
  // Searching starts at the row given, so from 3 it finds 4; a start below 1 searches from row 1.
  EXPECT_EQ(list.FindRowByData(7, 3), 4);
  EXPECT_EQ(list.FindRowByData(7, -5), 2);
  EXPECT_EQ(list.FindRowByData(8), 0);
}

TEST_F(ListDataTest, FindRowExactOrWithoutRegardToCase) {
  MakeKeywordList();
  const std::vector<std::string> keywords = {"Apple pie", "apple", Gbk(u"丄"), Gbk(u"买苹果"),
                                             "APPLE"};
  // InsertRow answers the new row's number, which goes straight into SetCellText. The rows become
  // 1 "Apple pie", 2 "apple", 3 and 4 the two Chinese texts, and 5 "APPLE".
  for (const std::string& k : keywords) list.SetCellText(list.InsertRow("n"), 2, k);
  list.SetCellText(3, 3, "apple");
  struct Case {
    const char* name;
    std::string text;
    FindRowOptions options;
    int row;
  };
  // exact is the default, which is why the contained cases set it to 0. From start 3, "a" skips
  // the two Chinese-only rows and finds row 5. Column -1 looks at every column, so from row 3 it
  // finds the "apple" in row 3's third column.
  const Case cases[] = {
      {"exact", "apple", {.column = 2}, 2},
      {"exact is byte for byte", "APPLE", {.column = 2}, 5},
      {"exact misses a part", "pie", {.column = 2}, 0},
      {"contained, any case", "PIE", {.exact = 0, .column = 2}, 1},
      {"contained from a start", "apple", {.start = 2, .exact = 0, .column = 2}, 2},
      {"contained from a later start", "apple", {.start = 3, .exact = 0, .column = 2}, 5},
      {"start below 1 starts at 1", "apple", {.start = -4, .exact = 0, .column = 2}, 1},
      {"Chinese contained", Gbk(u"苹果"), {.exact = 0, .column = 2}, 4},
      {"a letter is not half of a character", "a", {.start = 3, .exact = 0, .column = 2}, 5},
      {"first column by default", "n", {}, 1},
      {"column outside the list", "apple", {.column = 4}, 0},
      {"column 0", "apple", {.column = 0}, 0},
      {"every column", "apple", {.start = 3, .column = -1}, 3},
      {"only the given column", "apple", {.start = 3, .column = 2}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(list.FindRow(c.text, c.options), c.row) << c.name;
}

TEST_F(ListDataTest, ClearEmptiesTheListAndResetsScrollingAndTheCurrentRow) {
  MakeKeywordList();
  FillRows(100);
  // Scrolling to row 60 makes vertical_offset negative, and clicking a visible row makes a current
  // row, so there is something for Clear to reset.
  ASSERT_EQ(list.EnsureVisible(60), 1);
  Click(CellPoint(list.first_visible + 1));
  ASSERT_NE(list.GetSelectedRow(), 0);
  ASSERT_LT(list.vertical_offset, 0);
  list.Clear();
  Pump();
  EXPECT_EQ(list.GetRowCount(), 0);
  EXPECT_EQ(list.GetSelectedRow(), 0);
  EXPECT_EQ(list.GetSelectedCount(), 0);
  EXPECT_EQ(list.vertical_offset, 0);
  EXPECT_EQ(list.horizontal_offset, 0);
  EXPECT_EQ(list.content_height, 0);
  EXPECT_EQ(list.vertical_bar.visible, 0);
  // After a reset the first visible row is 1, not 0.
  EXPECT_EQ(list.first_visible, 1);
  FillRows(3);
  EXPECT_EQ(list.GetCellText(3, 2), "keyword 3");
}

}  // namespace
}  // namespace directui::list_view_testing

namespace directui::list_view_testing {
namespace {

class AppendRowsTest : public ListViewTest {
 protected:
  AppendRowsTest() : ListViewTest(0xFFFFFF) {}
};

TEST_F(AppendRowsTest, RowsAppendedInOneCallShowAsRowsInsertedOneByOne) {
  MakeKeywordList();
  FillRows(2);
  std::vector<int> numbers;
  // AppendRows answers the first new row (3 after two rows) and calls back once for each row, 3 to
  // 42, with a span of one cell per column. The third cell is left empty.
  const int first = list.AppendRows(40, [&](int row, std::span<ListCell> cells) {
    numbers.push_back(row);
    ASSERT_EQ(cells.size(), 3u);
    cells[0].text = std::to_string(row);
    cells[1].text = Gbk(u"keyword ") + std::to_string(row);
  });
  Pump();
  EXPECT_EQ(first, 3);
  ASSERT_EQ(numbers.size(), 40u);
  EXPECT_EQ(numbers.front(), 3);
  EXPECT_EQ(numbers.back(), 42);
  EXPECT_EQ(list.GetRowCount(), 42);
  EXPECT_EQ(list.GetCellText(42, 2), Gbk(u"keyword ") + "42");
  EXPECT_EQ(list.GetCellText(42, 3), "");
  EXPECT_EQ(list.vertical_bar.visible, 1);
  // Captured to compare with the same 42 rows put in one by one through FillRows; the two screens
  // must match pixel for pixel.
  const os::headless::Image appended = display.window_pixels(window);

  list.Clear();
  Pump();
  FillRows(42);
  const os::headless::Image inserted = display.window_pixels(window);
  ASSERT_EQ(appended.pixels.size(), inserted.pixels.size());
  EXPECT_TRUE(appended.pixels == inserted.pixels);
}

TEST_F(AppendRowsTest, NothingIsAppendedWithoutColumnsOrRows) {
  ASSERT_NE(list.Create(host.window, kListRect.x, kListRect.y, kListRect.width, kListRect.height),
            nullptr);
  int calls = 0;
  const auto count = [&](int, std::span<ListCell>) { ++calls; };
  // With no columns, and then with a count of 0, the answer is 0, no row is added, and the
  // callback never runs.
  EXPECT_EQ(list.AppendRows(5, count), 0);
  list.AddColumn("c");
  EXPECT_EQ(list.AppendRows(0, count), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(list.GetRowCount(), 0);
}

}  // namespace
}  // namespace directui::list_view_testing
