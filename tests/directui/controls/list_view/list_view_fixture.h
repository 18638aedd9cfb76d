#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directui/controls/list_view.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/element/element_messages.h"
#include "platform/gfx/colour.h"
#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"
#include "platform/os/window_styles.h"
#include "support/control_fixture.h"
#include "support/headless_screen.h"

namespace directui::list_view_testing {

namespace os = platform::os;
namespace gfx = platform::gfx;

inline constexpr os::Point kOrigin{50, 50};
inline constexpr int kWindowWidth = 383;
inline constexpr int kWindowHeight = 343;

// The program's keyword list: where it sits in the main window and how it is made.
inline constexpr RectF kListRect{12, 30, 359, 257};
inline const ListViewOptions kKeywordListOptions{.style = 0,
                                                 .grid_lines = 3,
                                                 .single_selection = 0,
                                                 .selected_background = 0x320088FF,
                                                 .font_face = WideToAnsi(u"微软雅黑")};

// Program text (code page 936) from a UTF-8 literal.
inline std::string Gbk(std::u16string_view text) {
  return WideToAnsi(text);
}

// One call of a row routine: (element, row, value1, value2).
struct RowCall {
  RoutineArg element = 0;
  int row = 0;
  int value1 = 0;
  friend bool operator==(const RowCall&, const RowCall&) = default;
};

inline void PrintTo(const RowCall& c, std::ostream* os) {
  *os << "(row " << c.row << ", value " << c.value1 << ")";
}

// The shared control screen with a 383 x 343 window at (50, 50) with a host on a black
// background, and a list in it. Input goes through the display as a person's would.
class ListViewTest : public controls_testing::ControlTest {
 protected:
  static constexpr const char* kClass = "ListViewTestWindow";

  // A frame interval paces the screen as a real one: at most one picture per interval.
  explicit ListViewTest(std::int64_t host_colour = 0x000000,
                        os::Clock::Duration frame_interval = {})
      : ControlTest(ScreenOptions(frame_interval)) {
    desktop.register_class({.name = kClass, .style = os::CS_DBLCLKS});
    window = desktop.create_window({.class_name = kClass,
                                    .title = u"list",
                                    .style = os::WS_VISIBLE,
                                    .position = kOrigin,
                                    .size = os::Size{kWindowWidth, kWindowHeight}});
    host.Attach(desktop, window, {.background_colour = host_colour, .caption_flags = 0});
    host.SetMessageFilter([this](RoutineArg, RoutineArg message, RoutineArg, RoutineArg lparam) {
      if (message == EXM_INVALIDATE) pushed.push_back(*reinterpret_cast<const RectF*>(lparam));
      return RoutineArg{-1};
    });
  }

  ~ListViewTest() override {
    // Messages the list posted itself are handled first: a window that goes drops its queue.
    Pump();
    if (desktop.is_window(window)) desktop.destroy_window(window);
  }

  // The keyword list as the program makes it, with its three columns.
  void MakeKeywordList() {
    ASSERT_NE(list.Create(host.window, kListRect.x, kListRect.y, kListRect.width, kListRect.height,
                          kKeywordListOptions),
              nullptr);
    list.AddColumn("ID", {.width = 45, .alignment = 1});
    list.AddColumn(Gbk(u"关键词"), {.width = 180, .alignment = 0});
    list.AddColumn(Gbk(u"收录量"), {.width = 120, .alignment = 1});
    Pump();
  }

  // Rows as the import writes them: the number, then the keyword.
  void FillRows(int count, std::u16string_view prefix = u"keyword ") {
    for (int i = 1; i <= count; ++i) {
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(i));
      list.SetCellText(row, 2, Gbk(prefix) + std::to_string(i));
    }
    Pump();
  }

  // Window coordinates of a point in the middle of a row's cell in view.
  os::Point CellPoint(int row, int column = 2) {
    const RectF r = list.GetRowRect(row);
    float x = list.body.x + static_cast<float>(list.horizontal_offset);
    for (int c = 1; c < column; ++c) x += static_cast<float>(list.GetColumnWidth(c));
    x += static_cast<float>(list.GetColumnWidth(column)) / 2;
    return {static_cast<int>(list.bounds.x + x),
            static_cast<int>(list.bounds.y + list.body.y + r.y + r.height / 2)};
  }

  // The pointer, moved as a person moves it, in window coordinates.
  void PointTo(os::Point p) {
    display.move_pointer({kOrigin.x + p.x, kOrigin.y + p.y});
    Pump();
  }
  void Click(os::Point p, os::MouseButton button = os::MouseButton::left) {
    PointTo(p);
    display.press(button);
    Pump();
    display.release(button);
    Pump();
  }
  // A click with a key held.
  void ClickWith(unsigned key, os::Point p) {
    display.press_key(key);
    Pump();
    Click(p);
    display.release_key(key);
    Pump();
  }
  void Wheel(int notches) {
    display.turn_wheel(notches);
    Pump();
  }

  std::vector<int> States(int from, int to) {
    std::vector<int> states;
    for (int r = from; r <= to; ++r) states.push_back(list.RowState(r));
    return states;
  }

  // Straight ARGB of what the window shows.
  gfx::Argb Shown(int x, int y) const {
    return gfx::Unpremultiply(display.window_pixels(window).at(x, y));
  }

  // Dark pixels (text on a light ground) in an area of the window, and their box.
  struct Ink {
    int count = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    float centre_x() const { return static_cast<float>(left + right) / 2; }
  };
  Ink DarkInk(int left, int top, int right, int bottom, int below = 160) const {
    const os::headless::Image pixels = display.window_pixels(window);
    Ink ink{.left = right, .top = bottom, .right = left, .bottom = top};
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const gfx::Argb c = gfx::Unpremultiply(pixels.at(x, y));
        if (static_cast<int>((c >> 16) & 0xFF) >= below) continue;
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
    }
    return ink;
  }

  // Writes what the window shows as a PNG into SHOULU_LIST_PNG_DIR, when it is set.
  void SaveShown(const std::string& name) const {
    test_support::WritePngInto("SHOULU_LIST_PNG_DIR", display.window_pixels(window), name);
  }

  static os::headless::HeadlessOptions ScreenOptions(os::Clock::Duration frame_interval) {
    os::headless::HeadlessOptions options;
    options.frame_interval = frame_interval;
    return options;
  }

  ListView list;
  std::vector<RectF> pushed;  // every area the host was asked to show, window coordinates
};

// Records the calls of a row routine of a list without a parent element.
inline Routine Recorder(std::vector<RowCall>& calls) {
  return [&calls](RoutineArg element, RoutineArg row, RoutineArg value1) {
    calls.push_back({element, static_cast<int>(row), static_cast<int>(value1)});
  };
}

}  // namespace directui::list_view_testing
