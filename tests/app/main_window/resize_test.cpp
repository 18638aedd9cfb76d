// The window sized by its edges and corners, maximised from its caption, and remembered: the
// list takes the room, the buttons keep to the bottom and the keyword column takes the width.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/settings/window_settings.h"
#include "app/window/engine_columns.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/main_window_geometry.h"
#include "app/window/window_memory.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

struct GeometryCase {
  int width, height;
  WindowBox list, import_button, export_button;
};

// The smallest window keeps the places it always had; a larger one gives the list all it gains.
TEST(MainWindowGeometry, TheListTakesTheRoomAndTheButtonsKeepToTheBottom) {
  const GeometryCase cases[] = {
      {383, 343, {12, 30, 359, 257}, {12, 292, 80, 40}, {291, 292, 80, 40}},
      {900, 600, {12, 30, 876, 514}, {12, 549, 80, 40}, {808, 549, 80, 40}},
      // Smaller than the smallest is laid out as the smallest.
      {200, 100, {12, 30, 359, 257}, {12, 292, 80, 40}, {291, 292, 80, 40}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const MainWindowBoxes boxes = MainWindowGeometry(c.width, c.height);
    EXPECT_EQ(boxes.list, c.list);
    EXPECT_EQ(boxes.import_button, c.import_button);
    EXPECT_EQ(boxes.export_button, c.export_button);
    // The middle two divide the row evenly between the outer two.
    EXPECT_FLOAT_EQ(boxes.start_button.x - boxes.import_button.x,
                    boxes.export_button.x - boxes.stop_button.x);
    EXPECT_FLOAT_EQ(boxes.stop_button.x - boxes.start_button.x,
                    boxes.start_button.x - boxes.import_button.x);
    EXPECT_EQ(boxes.start_button.y, c.import_button.y);
  }
}

class ProgramResizeTest : public ProgramTest {
 protected:
  void FillList(int rows) {
    for (int i = 1; i <= rows; ++i) {
      const int row = KeywordList->InsertRow();
      KeywordList->SetCellText(row, 1, std::to_string(i));
      KeywordList->SetCellText(row, 2, "keyword " + std::to_string(i));
    }
    Pump();
  }

  // The rows a person sees whole or in part: those the list's own hit test finds down the
  // keyword column.
  int RowsInView() {
    std::set<int> rows;
    const int top = static_cast<int>(KeywordList->bounds.y);
    const int bottom = top + static_cast<int>(KeywordList->bounds.height);
    for (int y = top; y < bottom; ++y) {
      int found = 0;
      if (KeywordList->HitTest(100, y, &found, nullptr, false) != 0) rows.insert(found);
    }
    return static_cast<int>(rows.size());
  }

  // Dark pixels in a box of the window: text drawn there.
  int DarkPixelsIn(WindowBox box) const {
    int dark = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
        dark += (Shown(x, y) & 0xFF) < 90 ? 1 : 0;
      }
    }
    return dark;
  }
};

// The corners are rounded: a corner is taken 9 pixels in along both edges.
// The bottom right corner dragged out to 900 × 600: more rows in view, the buttons drawn along
// the new bottom, and all the width the list gained in the keyword column.
TEST_F(ProgramResizeTest, TheCornerSizesTheWindowAndTheListShowsMoreRows) {
  FillList(100);
  const int rows_before = RowsInView();
  const os::Rect before = desktop.window_rect(window);
  const int keyword_before = KeywordList->GetColumnWidth(kKeywordColumn);
  const int id_before = KeywordList->GetColumnWidth(kIdColumn);
  const int count_before = KeywordList->GetColumnWidth(kCountColumn);

  Drag({383 - 9, 343 - 9}, 900 - 383, 600 - 343);
  const os::Rect after = desktop.window_rect(window);
  EXPECT_EQ(after.left, before.left) << "the opposite corner stays";
  EXPECT_EQ(after.top, before.top);
  ASSERT_EQ(after.width(), 900);
  ASSERT_EQ(after.height(), 600);

  const MainWindowBoxes boxes = MainWindowGeometry(900, 600);
  EXPECT_EQ(KeywordList->bounds.width, boxes.list.width);
  EXPECT_EQ(KeywordList->bounds.height, boxes.list.height);
  EXPECT_EQ(ExportButton->bounds.x, boxes.export_button.x);
  EXPECT_EQ(ExportButton->bounds.y, boxes.export_button.y);
  EXPECT_GT(RowsInView(), rows_before + 10);
  EXPECT_GT(DarkPixelsIn(boxes.export_button), 20) << "the export button is drawn at its place";
  EXPECT_EQ(KeywordList->GetColumnWidth(kKeywordColumn), keyword_before + 900 - 383);
  EXPECT_EQ(KeywordList->GetColumnWidth(kIdColumn), id_before);
  EXPECT_EQ(KeywordList->GetColumnWidth(kCountColumn), count_before);

  // Back to a size smaller than the smallest: the window stops at 383 × 343, as it opened.
  Drag({900 - 9, 600 - 9}, -700, -500);
  EXPECT_EQ(desktop.window_rect(window).width(), 383);
  EXPECT_EQ(desktop.window_rect(window).height(), 343);
  EXPECT_EQ(KeywordList->GetColumnWidth(kKeywordColumn), keyword_before);
  EXPECT_EQ(RowsInView(), rows_before);
}

// A double click on the caption maximises the window, the list following, and a second one
// restores it; elsewhere a double click leaves the size alone.
TEST_F(ProgramResizeTest, ADoubleClickOnTheCaptionMaximisesAndRestores) {
  const os::Rect before = desktop.window_rect(window);
  const auto double_click = [&](os::Point in_window) {
    display.click(OnScreen(in_window.x, in_window.y));
    Pump();
    display.click(OnScreen(in_window.x, in_window.y));
    Pump();
  };
  double_click({200, 300 - 3});  // bare background between the buttons, far from the caption
  EXPECT_FALSE(desktop.is_zoomed(window));
  EXPECT_EQ(desktop.window_rect(window).size(), before.size());

  double_click({150, 15});  // the title
  ASSERT_TRUE(desktop.is_zoomed(window));
  const os::Rect maximised = desktop.window_rect(window);
  EXPECT_GT(maximised.width(), before.width());
  EXPECT_EQ(KeywordList->bounds.width, MainWindowGeometry(maximised.width(), 0).list.width);

  double_click({150 + maximised.left - before.left, 15});
  EXPECT_FALSE(desktop.is_zoomed(window));
  EXPECT_EQ(desktop.window_rect(window).size(), before.size());
  EXPECT_EQ(KeywordList->bounds.width, 359);
}

// The settings file's [window]: good values are taken, each bad one reported once naming the
// file, the key and the value, and left at its default.
TEST(WindowSettingsFile, ReadsGoodValuesAndReportsBadOnes) {
  struct Case {
    std::string lines;
    WindowSettings expected;
    std::string reported;  // a part of the one line reported; empty: none
  };
  const Case cases[] = {
      {"width = 900\nheight = 600\ncolumns = 45, 697,120\n", {900, 600, {45, 697, 120}}, ""},
      {"width = 382\n", {}, "[window] width = \"382\" is not a whole number of pixels from 383"},
      {"height = tall\n", {}, "[window] height = \"tall\""},
      {"width = 20000\n", {}, "width = \"20000\""},
      {"columns = 45,,120\n", {}, "[window] columns = \"45,,120\" is not a list of column widths"},
      {"columns = 45,5,120\n", {}, "columns = \"45,5,120\""},
      // As narrow as a divider drags a column is taken back.
      {"columns = 8,100,120\n", {.column_widths = {8, 100, 120}}, ""},
      {"colour = red\n", {}, "[window] colour = \"red\" is not a setting"},
  };
  const std::string path = ::testing::TempDir() + "window_settings_test.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::ofstream(path) << "[query]\nengines = baidu\n[window]\n" << c.lines;
    std::vector<std::string> lines;
    const WindowSettings read =
        ReadWindowSettings(path, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(read, c.expected);
    if (c.reported.empty()) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(c.reported), std::string::npos) << lines[0];
    }
  }
  std::filesystem::remove(path);
}

// What is written is read back, and the file's other groups stay.
TEST(WindowSettingsFile, WrittenSettingsAreReadBackBesideTheOtherGroups) {
  const std::string path = ::testing::TempDir() + "window_settings_write_test.ini";
  std::ofstream(path) << "# mine\n[query]\nengines = sogou\n";
  std::string error;
  const WindowSettings written{.width = 1024, .height = 700, .column_widths = {45, 500, 90, 90}};
  ASSERT_TRUE(WriteWindowSettings(path, written, error)) << error;
  EXPECT_EQ(ReadWindowSettings(path, [](const std::string& line) { ADD_FAILURE() << line; }),
            written);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  EXPECT_NE(text.str().find("# mine"), std::string::npos);
  EXPECT_NE(text.str().find("sogou"), std::string::npos);
  std::filesystem::remove(path);
}

// The window's size and column widths as they would be remembered: the size it was given,
// the widths the user dragged.
TEST_F(ProgramResizeTest, TheSizeAndTheColumnWidthsAreRemembered) {
  Drag({383 - 9, 343 - 9}, 900 - 383, 600 - 343);
  KeywordList->SetColumnWidth(kIdColumn, 70);
  const WindowSettings now = WindowSettingsNow();
  EXPECT_EQ(now.width, 900);
  EXPECT_EQ(now.height, 600);
  ASSERT_EQ(now.column_widths.size(), 3u);
  EXPECT_EQ(now.column_widths[0], 70);
  EXPECT_EQ(now.column_widths[1], KeywordList->GetColumnWidth(kKeywordColumn));
}

// A run setting the same engines' columns again keeps the widths the user gave them; other
// engines lay the columns out afresh over the list's whole width.
TEST_F(ProgramResizeTest, TheSameEnginesKeepTheColumnWidthsTheUserGave) {
  Drag({383 - 9, 343 - 9}, 900 - 383, 600 - 343);
  KeywordList->SetColumnWidth(kIdColumn, 70);
  KeywordList->SetColumnWidth(kKeywordColumn, 300);
  SetEngineColumns({{.name = "baidu", .title = "百度"}});
  EXPECT_EQ(KeywordList->GetColumnWidth(kIdColumn), 70);
  EXPECT_EQ(KeywordList->GetColumnWidth(kKeywordColumn), 300);

  SetEngineColumns({{.name = "baidu", .title = "百度"}, {.name = "sogou", .title = "搜狗"}});
  int total = 0;
  for (int c = 1; c <= KeywordList->GetColumnCount(); ++c) total += KeywordList->GetColumnWidth(c);
  EXPECT_EQ(total, ListColumnRoom(KeywordList->bounds.width));
  EXPECT_GT(KeywordList->GetColumnWidth(kKeywordColumn), 500);
}

}  // namespace
}  // namespace app::testing
