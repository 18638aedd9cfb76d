// A person's mouse and keyboard on the main window: presses on the list go to its rows, its
// scroll bar and its header, only the caption and the bare background move the window, and the
// wheel scrolls the list under the pointer.
#include <gtest/gtest.h>

#include <string>

#include "directui/controls/list_view_geometry.h"
#include "platform/os/virtual_keys.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

class ProgramInputTest : public ProgramTest {
 protected:
  void FillList(int rows) {
    for (int i = 1; i <= rows; ++i) {
      const int row = KeywordList->InsertRow();
      KeywordList->SetCellText(row, 1, std::to_string(i));
      KeywordList->SetCellText(row, 2, "keyword " + std::to_string(i));
    }
    KeywordList->SetRowClickHandler([this] { ++row_events; });
    KeywordList->SetRowPressHandler([this] { ++row_events; });
    Pump();
  }

  // The middle of the list's thumb, in the window.
  os::Point Thumb() const {
    const directui::ScrollBar& bar = KeywordList->vertical_bar;
    const directui::RectF thumb = bar.GetRects().thumb;
    return {static_cast<int>(bar.bounds.x + thumb.x + thumb.width / 2),
            static_cast<int>(bar.bounds.y + thumb.y + thumb.height / 2)};
  }

  int row_events = 0;
};

// The thumb drags the rows, the track pages them, a header divider widens its column and a
// press on a row selects it; none of them moves the window.
TEST_F(ProgramInputTest, PressesOnTheListGoToItsPartsAndLeaveTheWindowWhereItIs) {
  FillList(200);
  const os::Rect window_before = desktop.window_rect(window);
  ASSERT_NE(KeywordList->vertical_bar.visible, 0);
  const int view_height = static_cast<int>(KeywordList->view.height);

  const os::Point thumb = Thumb();
  Drag(thumb, 0, 60);
  EXPECT_EQ(desktop.window_rect(window), window_before) << "the thumb moved the window";
  const int dragged_to = KeywordList->vertical_bar.Position();
  EXPECT_GT(dragged_to, 0);
  EXPECT_EQ(KeywordList->vertical_offset, -dragged_to) << "the rows follow the thumb";

  // On the track below the thumb, above the arrow: one page down.
  const os::Point below{Thumb().x, static_cast<int>(KeywordList->vertical_bar.bounds.y +
                                                    KeywordList->vertical_bar.bounds.height - 15)};
  ASSERT_GT(below.y, Thumb().y + 30);
  Drag(below, 0, 0);
  EXPECT_EQ(KeywordList->vertical_offset, -(dragged_to + view_height));
  EXPECT_EQ(desktop.window_rect(window), window_before) << "the track moved the window";

  // The divider between 关键词 and the count column, at 12 + 2 + 60 + 165 across.
  const int keyword_width = KeywordList->GetColumnWidth(2);
  ASSERT_EQ(keyword_width, 165);
  Drag({12 + 2 + 60 + 165, 40}, 30, 10);
  EXPECT_EQ(KeywordList->GetColumnWidth(2), 195);
  EXPECT_EQ(KeywordList->GetColumnWidth(1), 60);
  Drag({12 + 2 + 60 + 195, 40}, -500, 0);
  EXPECT_EQ(KeywordList->GetColumnWidth(2), directui::list_geometry::kNarrowestDraggedColumn);
  EXPECT_EQ(desktop.window_rect(window), window_before) << "the divider moved the window";
  EXPECT_EQ(row_events, 0);

  // A row is pressed and clicked, and selected.
  Drag({150, 150}, 0, 0);
  EXPECT_EQ(KeywordList->GetSelectedCount(), 1);
  EXPECT_GT(row_events, 0);
  EXPECT_EQ(desktop.window_rect(window), window_before);
}

// The caption and the bare background beside the list move the window; the list does not.
TEST_F(ProgramInputTest, TheCaptionAndTheBareBackgroundMoveTheWindow) {
  FillList(30);
  for (const os::Point in_window : {os::Point{150, 15}, os::Point{9, 150}, os::Point{200, 289}}) {
    SCOPED_TRACE(std::to_string(in_window.x) + ", " + std::to_string(in_window.y));
    const os::Rect before = desktop.window_rect(window);
    Drag(in_window, 40, 25);
    const os::Rect after = desktop.window_rect(window);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 25);
    EXPECT_EQ(after.width(), 383);
  }
}

// A notch scrolls the list under the pointer though the keyboard is elsewhere, and leaves the
// keyboard where it was; over anything else it scrolls nothing.
TEST_F(ProgramInputTest, TheWheelScrollsTheListUnderThePointerWithoutTheFocus) {
  FillList(60);
  ASSERT_EQ(KeywordList->HasFocus(), 0);
  display.move_pointer(OnScreen(191, 150));
  Pump();
  // The offset counts down as the rows move up.
  display.turn_wheel(-1);
  Pump();
  const int one_notch = KeywordList->vertical_offset;
  EXPECT_LT(one_notch, 0);
  // Over the scroll bar too.
  display.move_pointer(CentreOf(KeywordList->vertical_bar));
  Pump();
  display.turn_wheel(-1);
  Pump();
  EXPECT_LT(KeywordList->vertical_offset, one_notch);
  display.turn_wheel(1);
  Pump();
  EXPECT_EQ(KeywordList->vertical_offset, one_notch);
  EXPECT_EQ(KeywordList->HasFocus(), 0) << "the wheel does not take the keyboard";

  // With the keyboard on the list, a notch over a button scrolls nothing.
  int presses = 0;
  while (KeywordList->HasFocus() == 0 && presses < 12) {
    display.type_key(os::VK_TAB);
    Pump();
    ++presses;
  }
  ASSERT_NE(KeywordList->HasFocus(), 0) << "Tab never reached the list";
  display.move_pointer(CentreOf(*ImportButton));
  Pump();
  display.turn_wheel(1);
  Pump();
  EXPECT_EQ(KeywordList->vertical_offset, one_notch);
  EXPECT_EQ(row_events, 0);
}

}  // namespace
}  // namespace app::testing
