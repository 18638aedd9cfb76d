#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directui/controls/button.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/element/element_messages.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "support/control_fixture.h"

namespace directui::button_testing {

namespace os = platform::os;
namespace gfx = platform::gfx;

inline constexpr os::Point kOrigin{40, 30};
inline constexpr int kWidth = 300;
inline constexpr int kHeight = 200;
inline constexpr std::uint32_t kWhiteHost = 0xFFFFFF;

// A button-sized rectangle where most tests put their button.
inline constexpr int kX = 105;
inline constexpr int kY = 92;
inline constexpr int kW = 80;
inline constexpr int kH = 40;

// Program text (code page 936) of a literal.
inline std::string Ansi(std::u16string_view text) {
  return WideToAnsi(text);
}

using test_support::Pixel;

// The shared control screen with a window of a class that tells double clicks, at kOrigin, and a
// host bound to it; the user acts on it through the display's mouse and keyboard.
class ButtonTest : public controls_testing::ControlTest {
 protected:
  static constexpr const char* kClass = "ButtonTestWindow";

  ButtonTest() { desktop.register_class({.name = kClass, .style = os::CS_DBLCLKS}); }

  ~ButtonTest() override {
    if (window) desktop.destroy_window(window);
  }

  void Attach(HostOptions options = {}) {
    if (!options.caption_flags) options.caption_flags = 0;
    if (!options.background_colour) options.background_colour = kWhiteHost;
    if (!options.drag_move) options.drag_move = 0;
    window = desktop.create_window({.class_name = kClass,
                                    .title = u"button",
                                    .style = os::WS_VISIBLE,
                                    .position = kOrigin,
                                    .size = os::Size{kWidth, kHeight}});
    ASSERT_EQ(host.Attach(desktop, window, options), 1);
    display.give_focus(window);
    Pump();
  }

  // Presents the whole window, so that every pixel read shows the host.
  void PresentAll() {
    host.Present();
    Pump();
  }

  // Long enough for any cross-fade to end; a timer fires once per advance, so the clock moves
  // one step at a time.
  void Settle() {
    for (int i = 0; i < 8; ++i) Advance(60);
  }

  // What the window shows, straight ARGB, in window coordinates.
  Pixel Shown(int x, int y) const {
    return Pixel::Of(gfx::Unpremultiply(display.window_pixels(window).at(x, y)));
  }
  // What the element painted, straight ARGB, in canvas coordinates.
  static Pixel Painted(const Element& element, int x, int y) {
    return Pixel::Of(element.canvas.get_pixel(x, y));
  }
};

// Counts the calls of a handler bound to an element.
struct CallCounter {
  int calls = 0;
  Routine Counting() {
    return [this](RoutineArg) { ++calls; };
  }
};

}  // namespace directui::button_testing
