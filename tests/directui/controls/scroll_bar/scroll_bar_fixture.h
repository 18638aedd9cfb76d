#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directui/controls/scroll_bar.h"
#include "directui/core/element/element_paint.h"
#include "platform/gfx/colour.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "support/control_fixture.h"

namespace directui::scroll_bar_testing {

namespace os = platform::os;
namespace gfx = platform::gfx;

inline constexpr int kWidth = 300;
inline constexpr int kHeight = 220;
inline constexpr os::Point kOrigin{40, 30};

// One call of a change routine: (parent, position) for a bar in an element, (position, 0)
// for a bar at the root.
struct Change {
  RoutineArg first = 0;
  RoutineArg second = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

inline void PrintTo(const Change& c, std::ostream* os) {
  *os << "(" << c.first << ", " << c.second << ")";
}

// An element of no look of its own, to hold a bar as its child the way a list does.
class Holder : public Element {
 public:
  LRESULT HandleMessage(Element*, std::uint32_t, WPARAM, LPARAM) override { return -1; }
};

// A scroll bar that counts the paints it begins, whatever asked for them.
class CountedBar : public ScrollBar {
 public:
  void OnPaintBegin(ElementPaintContext& context) override {
    ++paints;
    ScrollBar::OnPaintBegin(context);
  }
  int paints = 0;
};

// The shared control screen with a white window at kOrigin and a host on it, the pointer and
// the left button driven as a person would, and the change routine's calls noted.
class ScrollBarTest : public controls_testing::ControlTest {
 protected:
  static constexpr const char* kClass = "ScrollBarTestWindow";

  ScrollBarTest() { desktop.register_class({.name = kClass, .style = os::CS_DBLCLKS}); }

  ~ScrollBarTest() override {
    if (window) desktop.destroy_window(window);
  }

  void SetUp() override {
    window = desktop.create_window({.class_name = kClass,
                                    .title = u"scroll",
                                    .style = os::WS_VISIBLE,
                                    .position = kOrigin,
                                    .size = os::Size{kWidth, kHeight}});
    ASSERT_EQ(host.Attach(desktop, window,
                          {.background_colour = 0xFFFFFF, .caption_flags = 0, .drag_move = 0}),
              1);
    Pump();
  }

  // A bar whose change routine notes its calls in `changes` and whose timer ticks are counted.
  Element* MakeBar(ScrollBar& bar, ElementParent parent, RectF rect,
                   const ScrollBarOptions& options = {}) {
    Element* made = bar.Create(parent, rect.x, rect.y, rect.width, rect.height, options);
    // A bar in an element is told (parent, position), one at the root (position).
    const bool in_element = parent.element() != nullptr;
    bar.SetChangeHandler([this, in_element](RoutineArg first, RoutineArg second) {
      changes.push_back({first, second});
      told.push_back(in_element ? second : first);
    });
    bar.BindEvent(os::WM_TIMER, [this] { ++timer_ticks; });
    Pump();
    return made;
  }

  // The pointer and the button, in window coordinates.
  void PointerTo(float x, float y) { PointAt(static_cast<int>(x), static_cast<int>(y)); }
  void Press() {
    display.press();
    Pump();
  }
  void Release() {
    display.release();
    Pump();
  }

  // Moves the clock on in slices of at most 10 ms, so that every tick of a timer is handled.
  void Advance(int ms) {
    Pump();
    for (int done = 0; done < ms; done += 10) {
      clock.advance(std::chrono::milliseconds(std::min(10, ms - done)));
      Pump();
    }
  }
  // The pointer to a point, then time for the fade it starts to end.
  void HoverAt(float x, float y) {
    PointerTo(x, y);
    Advance(400);
  }

  // What the window shows at a point (window coordinates), straight ARGB.
  gfx::Argb Shown(float x, float y) const {
    return gfx::Unpremultiply(
        display.window_pixels(window).at(static_cast<int>(x), static_cast<int>(y)));
  }
  // How dark a shown point is: 0 on the white ground, 255 for black.
  int Darkness(float x, float y) const {
    return 255 - static_cast<int>((Shown(x, y) >> 16) & 0xFF);
  }

  // Writes what the window shows, enlarged, into the folder SHOULU_DRAWING_PNG_DIR names.
  void SaveForViewing(const std::string& name) const {
    test_support::SaveForViewing(test_support::BitmapOf(display.window_pixels(window)), name);
  }

  std::vector<Change> changes;
  std::vector<RoutineArg> told;  // the positions in `changes`, in order
  int timer_ticks = 0;
};

}  // namespace directui::scroll_bar_testing
