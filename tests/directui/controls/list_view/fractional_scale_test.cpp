// The keyword list on a screen of one and a half pixels a unit: a row is 31.5 pixels high and
// many edges (rows, the view, the scroll bar) fall inside a pixel. Whatever part of the window is
// brought up to date, it must show exactly what painting the whole window shows.
#include <gtest/gtest.h>

#include <string>

#include "directui/controls/list_view.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_options.h"
#include "platform/gfx/font_config.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/scaled_display.h"
#include "platform/os/window_styles.h"

namespace directui {
namespace {

namespace os = platform::os;

constexpr std::int64_t kWhite = 0xFFFFFF;

class FractionalScaleListTest : public testing::Test {
 protected:
  static constexpr double kScale = 1.5;

  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf"));
  }

  FractionalScaleListTest() {
    InitFramework(desktop);
    desktop.register_class({.name = "FractionalScaleList"});
    window = desktop.create_window({.class_name = "FractionalScaleList",
                                    .style = os::WS_VISIBLE,
                                    .position = os::Point{0, 0},
                                    .size = os::Size{383, 343}});
    host.Attach(desktop, window, {.background_colour = kWhite, .caption_flags = 0});
    list.Create(host.window, 12, 30, 359, 257,
                {.style = 0,
                 .grid_lines = 3,
                 .single_selection = 0,
                 .selected_background = 0x320088FF,
                 .font_face = WideToAnsi(u"微软雅黑")});
    list.AddColumn("ID", {.width = 45, .alignment = 1});
    list.AddColumn(WideToAnsi(u"关键词"), {.width = 180});
    list.AddColumn(WideToAnsi(u"收录量"), {.width = 120, .alignment = 1});
    for (int i = 1; i <= 200; ++i) {
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(i));
      list.SetCellText(row, 2, WideToAnsi(u"苹果手机价格") + std::to_string(i));
    }
    Pump();
  }
  ~FractionalScaleListTest() override { desktop.destroy_window(window); }

  void Pump() {
    os::Message message;
    while (desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE)) {
      desktop.dispatch_message(message);
    }
  }

  // Device pixels of the window unlike what it shows once the list and then the whole window
  // are painted afresh.
  int DifferencesFromAWholePaint() {
    const os::headless::Image shown = display.window_pixels(window);
    DispatchElementMessage(&list, os::WM_PAINT, 0, 0);
    host.SetBackground(std::nullopt, kWhite, kBackgroundPresent, true);
    Pump();
    const os::headless::Image whole = display.window_pixels(window);
    EXPECT_EQ(shown.width, whole.width);
    EXPECT_EQ(shown.height, whole.height);
    if (shown.width != whole.width || shown.height != whole.height) return -1;
    int differences = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) differences += shown.at(x, y) != whole.at(x, y);
    }
    return differences;
  }

  os::headless::HeadlessDisplay display;
  os::ScaledDisplay scaled{display, kScale};
  os::ManualClock clock;
  os::Desktop desktop{scaled, clock};
  Host host;
  os::Window window;
  ListView list;
};

TEST_F(FractionalScaleListTest, StartsAsAWholePaint) {
  ASSERT_EQ(display.window_pixels(window).width, 575);  // 383 units at one and a half
  EXPECT_EQ(DifferencesFromAWholePaint(), 0);
}

TEST_F(FractionalScaleListTest, CellWritesShowWhatAWholePaintShows) {
  // An odd row starts inside a pixel, an even one on a pixel edge.
  for (int row : {list.first_visible + 1, list.first_visible + 2, list.last_visible}) {
    SCOPED_TRACE(row);
    list.SetCellText(row, 3, "12,345,678");
    Pump();
    EXPECT_EQ(DifferencesFromAWholePaint(), 0);
  }
}

TEST_F(FractionalScaleListTest, ScrollsShowWhatAWholePaintShows) {
  // Followed down a row at a time the rows move by 31.5 pixels, two rows at a time by 63.
  for (int step : {1, 2}) {
    SCOPED_TRACE(step);
    const int first = list.last_visible + step;
    for (int row = first; row < first + 3 * step; row += step) {
      list.SetCellText(row, 3, "12,345,678");
      list.EnsureVisible(row);
      Pump();
      ASSERT_EQ(list.last_visible, row);
    }
    EXPECT_EQ(DifferencesFromAWholePaint(), 0);
  }
  // Back up as the scroll bar moves them, by one row and by two.
  for (int rows : {1, 2}) {
    SCOPED_TRACE(-rows);
    const int offset = list.vertical_offset;
    list.OnVScroll(-offset - rows * list.row_height);
    Pump();
    ASSERT_EQ(list.vertical_offset, offset + rows * list.row_height);
    EXPECT_EQ(DifferencesFromAWholePaint(), 0);
  }
}

TEST_F(FractionalScaleListTest, WheelNotchesShowWhatAWholePaintShows) {
  // The wheel goes to the list under the pointer; the clicked row is selected.
  display.move_pointer({static_cast<int>(150 * kScale), static_cast<int>(150 * kScale)});
  Pump();
  display.press(os::MouseButton::left);
  Pump();
  display.release(os::MouseButton::left);
  Pump();
  ASSERT_GT(list.GetSelectedCount(), 0);
  for (int notches : {-1, -1, 1, -3}) {
    SCOPED_TRACE(notches);
    const int first = list.first_visible;
    display.turn_wheel(notches);
    Pump();
    ASSERT_NE(list.first_visible, first);
    EXPECT_EQ(DifferencesFromAWholePaint(), 0);
  }
}

}  // namespace
}  // namespace directui
