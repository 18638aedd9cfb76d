// The list under a person's mouse: the row under the pointer and its tooltip, presses with and
// without Ctrl and Shift, releases that click, check boxes, the wheel and EnsureVisible.
#include <gmock/gmock.h>

#include "directui/core/input/tooltip_window.h"
#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each test starts from the keyword list with 8 rows and row 3's third cell reading 12,300, and
// every row handler records its calls into one of the four vectors below.
class ListInputTest : public ListViewTest {
 protected:
  void SetUp() override {
    MakeKeywordList();
    FillRows(8);
    list.SetCellText(3, 3, "12,300");
    list.SetRowClickHandler(Recorder(clicks));
    list.SetRowRightClickHandler(Recorder(right_clicks));
    list.SetRowPressHandler(Recorder(presses));
    list.SetRowCheckHandler(Recorder(checks));
    // The messages the setup queued are handled before any test acts on the list.
    Pump();
  }

  // The text the window's tooltip holds now.
  std::string ToolTipText() {
    // The buffer starts empty, so a tooltip with no text yields an empty string; its size goes
    // with the message as the most it may fill.
    char buffer[256] = "";
    ToolInfo info{.window = window, .text = buffer};
    desktop.send_message(host.tooltip_window, TTM_GETTEXTA, sizeof buffer,
                         reinterpret_cast<LPARAM>(&info));
    return buffer;
  }

  // A point inside the list below its last row.
  os::Point BelowTheRows() {
    // Row rects are relative to the body and the body to the list's bounds, so both are added to
    // reach window coordinates; 20 pixels under the last row is empty body only while the rows are
    // shorter than the view, as 8 rows are.
    const RectF last = list.GetRowRect(list.GetRowCount());
    return {static_cast<int>(list.bounds.x + list.body.x + 60),
            static_cast<int>(list.bounds.y + list.body.y + last.y + last.height + 20)};
  }

  std::vector<RowCall> clicks, right_clicks, presses, checks;
};

TEST_F(ListInputTest, TheRowUnderThePointerIsHotAndItsCellIsTheTooltip) {
  PointTo(CellPoint(2, 2));
  EXPECT_EQ(list.hot_row, 2);
  EXPECT_EQ(list.hot_column, 2);
  EXPECT_EQ(list.RowState(2), kRowHot);
  // The tooltip follows the hot cell, not just the hot row.
  EXPECT_EQ(ToolTipText(), "keyword 2");

  PointTo(CellPoint(3, 3));
  EXPECT_EQ(list.RowState(2), kRowNormal);
  EXPECT_EQ(list.RowState(3), kRowHot);
  EXPECT_EQ(ToolTipText(), "12,300");

  PointTo(CellPoint(3, 1));
  EXPECT_EQ(ToolTipText(), "3") << "another cell of the same row";
  EXPECT_EQ(list.hot_column, 1);

  PointTo({200, 320});  // outside the list
  EXPECT_EQ(list.hot_row, 0);
  EXPECT_EQ(list.RowState(3), kRowNormal);
}

TEST_F(ListInputTest, TheHoveredSelectedRowStaysSelected) {
  Click(CellPoint(4));
  ASSERT_EQ(list.RowState(4), kRowSelected);
  PointTo(CellPoint(5));
  // Being selected outranks being hot: the pointer's return leaves row 4 drawn as selected.
  PointTo(CellPoint(4));
  EXPECT_EQ(list.RowState(4), kRowSelected);
  EXPECT_EQ(list.RowState(5), kRowNormal);
}

TEST_F(ListInputTest, PressesSelectAsThePersonAsks) {
  struct Step {
    const char* name;
    unsigned key;  // held during the click; 0 none
    os::MouseButton button;
    int row;
    std::vector<int> selection;
    int current;
  };
  // The steps build on each other: Shift selects from the current row to the pressed one, current
  // row first, and keeps the current row; Ctrl toggles the pressed row yet makes it current; a
  // right press keeps a selection that holds its row.
  const Step steps[] = {
      {"plain click", 0, os::MouseButton::left, 2, {2}, 2},
      {"another plain click", 0, os::MouseButton::left, 5, {5}, 5},
      {"ctrl adds", os::VK_CONTROL, os::MouseButton::left, 7, {5, 7}, 7},
      {"ctrl on a selected row takes it away, still current",
       os::VK_CONTROL,
       os::MouseButton::left,
       5,
       {7},
       5},
      {"shift from 5 to 2", os::VK_SHIFT, os::MouseButton::left, 2, {5, 4, 3, 2}, 5},
      {"right press inside the selection keeps it", 0, os::MouseButton::right, 3, {5, 4, 3, 2}, 3},
      {"right press elsewhere replaces it", 0, os::MouseButton::right, 7, {7}, 7},
      {"shift from 7 down to 8", os::VK_SHIFT, os::MouseButton::left, 8, {7, 8}, 7},
  };
  for (const Step& s : steps) {
    // The key is pressed and pumped before the click so the list sees it held, and it is released
    // only after.
    if (s.key != 0) {
      display.press_key(s.key);
      Pump();
    }
    Click(CellPoint(s.row), s.button);
    if (s.key != 0) {
      display.release_key(s.key);
      Pump();
    }
    EXPECT_THAT(list.GetSelectedRows(), ElementsAreArray(s.selection)) << s.name;
    EXPECT_EQ(list.GetSelectedRow(), s.current) << s.name;
    // Every row's drawn state must agree with the selection, so a row dropped from it loses its
    // selected look too.
    for (int r = 1; r <= 8; ++r) {
      const bool selected =
          std::find(s.selection.begin(), s.selection.end(), r) != s.selection.end();
      EXPECT_EQ(list.RowState(r) == kRowSelected, selected) << s.name << ", row " << r;
    }
  }
  // Each press, left or right, with a key or without, calls the press handler once; the fifth, the
  // Shift press, reports the pressed row 2 and not the current row 5.
  ASSERT_EQ(presses.size(), std::size(steps));
  EXPECT_EQ(presses[4], (RowCall{reinterpret_cast<RoutineArg>(&list), 2, 0}));
}

TEST_F(ListInputTest, ASingleSelectionListSelectsThePressedRowOnly) {
  list.SingleSelection(1);
  Click(CellPoint(3));
  Click(CellPoint(6));
  EXPECT_EQ(list.GetSelectedRow(), 6);
  EXPECT_EQ(States(1, 8), (std::vector<int>{0, 0, 0, 0, 0, 4, 0, 0}));
  EXPECT_EQ(list.GetSelectedCount(), 0) << "single selection keeps no list";
}

TEST_F(ListInputTest, AReleaseOverTheCurrentRowClicksIt) {
  Click(CellPoint(3));
  // The right click follows a left click on the same row, so row 3 is already current when each
  // release comes.
  Click(CellPoint(3), os::MouseButton::right);
  const auto self = reinterpret_cast<RoutineArg>(&list);
  EXPECT_THAT(clicks, ElementsAre(RowCall{self, 3, 0}));
  EXPECT_THAT(right_clicks, ElementsAre(RowCall{self, 3, 0}));

  // Pressed on one row, released on another: no click.
  PointTo(CellPoint(3));
  display.press();
  Pump();
  // Row 3 became current with the press; the release over row 5 is not over it, so no click
  // follows.
  PointTo(CellPoint(5));
  display.release();
  Pump();
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ListInputTest, AReleaseOverEmptySpaceWithNoCurrentRowClicksRowZero) {
  // No row is current yet, so the release below the rows reports row 0, and the press there, on no
  // row, calls no press handler.
  ASSERT_EQ(list.GetSelectedRow(), 0);
  Click(BelowTheRows());
  EXPECT_THAT(clicks, ElementsAre(RowCall{reinterpret_cast<RoutineArg>(&list), 0, 0}));
  EXPECT_TRUE(presses.empty());

  // Row 2 becomes current with this second click, so the release below the rows that follows adds
  // nothing.
  Click(CellPoint(2));
  Click(BelowTheRows());
  EXPECT_EQ(clicks.size(), 2u) << "a current row: the release over nothing is no click";
}

TEST_F(ListInputTest, ADoubleClickSelectsTheRowBeforeTheBoundHandlerReadsIt) {
  int read = -1;
  // The handler records the selection when the double click is handled; -1 would mean it never
  // ran.
  list.BindEvent(os::WM_LBUTTONDBLCLK, [&](RoutineArg) { read = list.GetSelectedRow(); });
  Click(CellPoint(4));
  Click(CellPoint(6));
  Click(CellPoint(6));
  EXPECT_EQ(read, 6);
}

TEST_F(ListInputTest, TheWheelMovesThreeRowsANotchWithinTheContent) {
  Wheel(-1);
  EXPECT_EQ(list.vertical_offset, 0) << "eight rows fit: no bar, no scrolling";
  ASSERT_EQ(list.vertical_bar.visible, 0);

  // 92 more rows make 100, too tall for the view, so the bar appears.
  FillRows(92);
  ASSERT_EQ(list.vertical_bar.visible, 1);
  PointTo(CellPoint(1));  // the wheel goes to the list under the pointer
  // A notch moves three rows, and end is how far the content can scroll: its height less the
  // view's.
  const int step = 3 * list.row_height;
  const int end = list.content_height - static_cast<int>(list.view.height);
  Wheel(-1);
  EXPECT_EQ(list.vertical_offset, -step);
  // Three rows scrolled out make row 4 the first visible one, and the bar's position is the offset
  // with its sign flipped.
  EXPECT_EQ(list.first_visible, 4);
  EXPECT_EQ(list.vertical_bar.Position(), step);
  Wheel(-3);
  EXPECT_EQ(list.vertical_offset, -2 * step) << "one message, one step, whatever its delta";
  Wheel(5);
  EXPECT_EQ(list.vertical_offset, -step);
  Wheel(1);
  Wheel(1);
  EXPECT_EQ(list.vertical_offset, 0) << "not above the top";
  // At most 200 notches are turned, so a list that never reaches the end fails instead of looping
  // forever.
  for (int i = 0; i < 200 && list.vertical_offset > -end; ++i) Wheel(-1);
  EXPECT_EQ(list.vertical_offset, -end) << "not past the end";
  EXPECT_EQ(list.last_visible, 100);
  SaveShown("scrolled_to_the_end");
}

TEST_F(ListInputTest, EnsureVisibleBringsTheRowsBottomToTheViewsBottom) {
  FillRows(92);
  const int view_height = static_cast<int>(list.view.height);
  const int end = list.content_height - view_height;
  struct Case {
    const char* name;
    int shown_first;  // a row made visible before; 0 none
    int row;
    int offset;  // afterwards
  };
  // Cases run in order, each from where the last left the list; a row below the view ends with its
  // bottom on the view's bottom, offset -(row * row_height - view_height); a row above is placed
  // the same way, and for row 1 that positive target is held at 0.
  const Case cases[] = {
      {"a visible row", 0, 3, 0},
      {"below the view", 0, 40, -(40 * list.row_height - view_height)},
      {"the last row", 0, 100, -end},
      {"a row above the view, the target below 0", 100, 1, 0},
      {"a row above the view", 100, 20, -(20 * list.row_height - view_height)},
  };
  for (const Case& c : cases) {
    if (c.shown_first != 0) list.EnsureVisible(c.shown_first);
    EXPECT_EQ(list.EnsureVisible(c.row), 1) << c.name;
    EXPECT_EQ(list.vertical_offset, c.offset) << c.name;
    EXPECT_EQ(list.vertical_bar.Position(), -c.offset) << c.name;
    EXPECT_LE(list.first_visible, c.row) << c.name;
    EXPECT_GE(list.last_visible, c.row) << c.name;
  }
  // Rows outside 1 to 100 are refused with 0.
  EXPECT_EQ(list.EnsureVisible(101), 0);
  EXPECT_EQ(list.EnsureVisible(0), 0);
}

TEST_F(ListInputTest, TheBarsLieAlongTheBodyAndDraggingTheThumbScrollsTheRows) {
  EXPECT_EQ(list.vertical_bar.visible, 0);
  FillRows(92);
  ASSERT_EQ(list.vertical_bar.visible, 1);
  EXPECT_EQ(list.view.width, list.body.width - 10);
  EXPECT_EQ(list.vertical_bar.Maximum(), list.content_height - static_cast<int>(list.view.height));
  const RectF bar = list.vertical_bar.bounds;
  // The bar lies along the body's right edge, one pixel in from its top and bottom, with the list
  // at 12, 30 in the window.
  EXPECT_EQ(bar, (RectF{12 + list.body.x + list.body.width - 10, 30 + list.body.y + 1, 10,
                        list.body.height - 2}));
  EXPECT_EQ(list.horizontal_bar.visible, 0) << "the columns fit";

  // A person drags the thumb down.
  PointTo({static_cast<int>(bar.x) + 5, static_cast<int>(bar.y) + 40});
  // The thumb's rect is relative to the bar, so the bar's origin is added to reach the thumb's
  // centre in the window.
  const RectF thumb = list.vertical_bar.GetRects().thumb;
  const os::Point grip{static_cast<int>(bar.x + thumb.x + thumb.width / 2),
                       static_cast<int>(bar.y + thumb.y + thumb.height / 2)};
  PointTo(grip);
  display.press();
  Pump();
  PointTo({grip.x, grip.y + 60});
  display.release();
  Pump();
  EXPECT_LT(list.vertical_offset, 0);
  EXPECT_EQ(list.vertical_offset, -list.vertical_bar.Position());
  // A partly hidden top row still counts as first: with rows 20 high, an offset of -50 gives 50 /
  // 20 + 1 = 3, the row spanning 40 to 60.
  EXPECT_EQ(list.first_visible, -list.vertical_offset / list.row_height + 1);
  SaveShown("thumb_dragged");
}

// A press on the track below the thumb moves the rows a view's height; above it, back.
TEST_F(ListInputTest, APressOnTheTrackMovesTheRowsAPage) {
  FillRows(92);
  const RectF bar = list.vertical_bar.bounds;
  const int page = static_cast<int>(list.view.height);
  EXPECT_EQ(list.vertical_bar.PageSize(), page);
  // 15 pixels above the bar's bottom lies below the thumb, which starts at the top, so the press
  // scrolls a page down.
  Click({static_cast<int>(bar.x) + 5, static_cast<int>(bar.y + bar.height) - 15});
  EXPECT_EQ(list.vertical_offset, -page);
  EXPECT_EQ(list.vertical_bar.Position(), page);
  // 12 pixels below the bar's top now lies above the thumb, so this press scrolls a page back to
  // 0; neither track press reaches a row.
  Click({static_cast<int>(bar.x) + 5, static_cast<int>(bar.y) + 12});
  EXPECT_EQ(list.vertical_offset, 0);
  EXPECT_THAT(presses, ::testing::IsEmpty());
}

// A column's right edge in the header drags to widen or narrow the column, never below the
// narrowest; the columns after it move along, and no row is pressed or clicked.
TEST_F(ListInputTest, ADraggedHeaderDividerResizesItsColumn) {
  // The header's vertical middle in window coordinates, where both drags press.
  const float header_y = list.bounds.y + list.header.y + list.header.height / 2;
  // The edge between ID (45) and 关键词 (180), 2 pixels off: the grip takes it.
  const os::Point edge{static_cast<int>(list.bounds.x + list.header.x) + 45 + 2,
                       static_cast<int>(header_y)};
  PointTo(edge);
  EXPECT_EQ(list.cursor, os::CursorShape::size_we);
  display.press();
  Pump();
  // Moved 20 right, column 1 grows from 45 to 65 although the pointer has left the header, and
  // column 2 keeps its width.
  PointTo({edge.x + 20, edge.y + 30});  // off the header, still held
  display.release();
  Pump();
  EXPECT_EQ(list.GetColumnWidth(1), 65);
  EXPECT_EQ(list.GetColumnWidth(2), 180);
  const int width_2 = list.GetColumnWidth(2);
  // The second divider now lies 65 + 180 = 245 from the header's left.
  const os::Point second{static_cast<int>(list.bounds.x + list.header.x) + 65 + width_2,
                         static_cast<int>(header_y)};
  PointTo(second);
  display.press();
  Pump();
  // A 400-pixel drag left would take the width below zero; it stops at the narrowest allowed
  // instead.
  PointTo({second.x - 400, second.y});
  display.release();
  Pump();
  EXPECT_EQ(list.GetColumnWidth(2), list_geometry::kNarrowestDraggedColumn);
  EXPECT_TRUE(presses.empty());
  EXPECT_TRUE(clicks.empty());
  // Away from every edge the header is no grip.
  PointTo({edge.x + 100, edge.y});  // edges at 65, 73 and 193 now
  // The point lies 147 in, 74 past the nearest edge at 73, far outside any grip.
  EXPECT_EQ(list.cursor, os::CursorShape::none);
  SaveShown("divider_dragged");
}

class CheckBoxTest : public ListViewTest {
 protected:
  void SetUp() override {
    // Create returns null on failure; this list has check boxes and allows several selected rows.
    ASSERT_NE(list.Create(host.window, 12, 30, 359, 257,
                          {.single_selection = 0, .check_boxes = 1, .font_face = Gbk(u"微软雅黑")}),
              nullptr);
    list.AddColumn("name", {.width = 200});
    FillRows(4);
    list.SetRowCheckHandler(Recorder(checks));
    list.SetRowPressHandler(Recorder(presses));
  }

  os::Point CheckBoxCentre(int row) {
    // Rows are numbered from 1 but stored from index 0.
    const ListRow& r = list.rows[static_cast<std::size_t>(row - 1)];
    return {r.check_x + 8, r.check_y + 8};
  }

  std::vector<RowCall> checks, presses;
};

TEST_F(CheckBoxTest, APressInTheCheckBoxTogglesItAndLeavesTheSelectionAlone) {
  // Row 2 is selected first so the test can show that presses in a box leave it selected.
  Click(CellPoint(2, 1));
  ASSERT_EQ(list.GetSelectedRow(), 2);
  const RectF row3 = list.GetRowRect(3);
  const os::Point box = CheckBoxCentre(3);
  // Vertically centred in the row, 18 pixels before the text.
  EXPECT_NEAR(box.y, list.bounds.y + list.body.y + row3.y + row3.height / 2, 1.0);

  // Each press in the box flips the row's check and reports the row and its new state to the check
  // handler.
  Click(box);
  EXPECT_EQ(list.GetRowChecked(3), 1);
  Click(box);
  EXPECT_EQ(list.GetRowChecked(3), 0);
  const auto self = reinterpret_cast<RoutineArg>(&list);
  EXPECT_THAT(checks, ElementsAre(RowCall{self, 3, 1}, RowCall{self, 3, 0}));
  EXPECT_EQ(list.GetSelectedRow(), 2);
  EXPECT_THAT(list.GetSelectedRows(), ElementsAre(2));
  // Row 3 is only hot, from the pointer resting over it, and is not selected.
  EXPECT_EQ(list.RowState(3), kRowHot);
  EXPECT_EQ(presses.size(), 1u) << "only the press on row 2";

  // SetRowChecked returns 1 on success; the press 40 to the right of the box lands beside it, so
  // it selects row 4 and leaves its check as set.
  EXPECT_EQ(list.SetRowChecked(4, 1), 1);
  Click({CheckBoxCentre(4).x + 40, CheckBoxCentre(4).y});
  EXPECT_EQ(list.GetRowChecked(4), 1) << "a press beside the box selects instead";
  EXPECT_EQ(list.GetSelectedRow(), 4);
}

}  // namespace
}  // namespace directui::list_view_testing
