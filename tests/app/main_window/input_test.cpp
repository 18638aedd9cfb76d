// A person's mouse and keyboard on the main window: the list's area moves the window, and the
// list is reached by Tab and then scrolled by the wheel.
#include <gtest/gtest.h>

#include <string>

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
  int row_events = 0;
};

TEST_F(ProgramInputTest, APressOnTheListsAreaDragsTheWindowAndTheListHearsNothing) {
  FillList(30);
  // Points of the list's body, header and scroll bar corner, in the window.
  for (const os::Point in_window : {os::Point{191, 100}, os::Point{30, 45}, os::Point{365, 280}}) {
    SCOPED_TRACE(std::to_string(in_window.x) + ", " + std::to_string(in_window.y));
    const os::Point at = OnScreen(in_window.x, in_window.y);
    const os::Rect before = desktop.window_rect(window);
    display.move_pointer(at);
    Pump();
    display.press();
    Pump();
    display.move_pointer({at.x + 40, at.y + 25});
    Pump();
    display.release();
    Pump();
    const os::Rect after = desktop.window_rect(window);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 25);
    EXPECT_EQ(after.width(), 383);
  }
  EXPECT_EQ(row_events, 0);
  EXPECT_EQ(KeywordList->GetSelectedCount(), 0);
  EXPECT_EQ(KeywordList->hot_row, 0);
  EXPECT_EQ(KeywordList->HasFocus(), 0);
}

TEST_F(ProgramInputTest, TabGivesTheListTheFocusAndTheWheelThenScrollsIt) {
  FillList(60);
  display.move_pointer(OnScreen(191, 150));
  Pump();
  // The wheel does nothing to a list without the focus.
  display.turn_wheel(-1);
  Pump();
  EXPECT_EQ(KeywordList->vertical_offset, 0);

  int presses = 0;
  while (KeywordList->HasFocus() == 0 && presses < 12) {
    display.type_key(os::VK_TAB);
    Pump();
    ++presses;
  }
  ASSERT_NE(KeywordList->HasFocus(), 0) << "Tab never reached the list";

  // The offset counts down as the rows move up.
  display.turn_wheel(-1);
  Pump();
  const int one_notch = KeywordList->vertical_offset;
  EXPECT_LT(one_notch, 0);
  display.turn_wheel(-1);
  Pump();
  EXPECT_LT(KeywordList->vertical_offset, one_notch);
  display.turn_wheel(1);
  Pump();
  display.turn_wheel(1);
  Pump();
  EXPECT_EQ(KeywordList->vertical_offset, 0);
  EXPECT_EQ(row_events, 0);
}

}  // namespace
}  // namespace app::testing
