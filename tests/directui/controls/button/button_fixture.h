#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directui/controls/button.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font_config.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"
#include "platform/os/window_styles.h"
#include "support/headless_screen.h"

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

// A straight ARGB pixel split up.
struct Pixel {
  int a = 0, r = 0, g = 0, b = 0;
  static Pixel Of(gfx::Argb c) {
    return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFF),
            static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
  }
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// A virtual screen on a manual clock with the program's fonts, the framework started, and a
// host bound to a window; the user acts on it through the display's mouse and keyboard.
class ButtonTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "ButtonTestWindow";

  ButtonTest() {
    EXPECT_TRUE(gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf"));
    InitFramework(desktop);
    desktop.register_class({.name = kClass, .style = os::CS_DBLCLKS});
  }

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

  void Pump() { test_support::DispatchQueuedMessages(desktop); }
  void Advance(int ms) {
    Pump();
    clock.advance(std::chrono::milliseconds(ms));
    Pump();
  }
  // Long enough for any cross-fade to end; a timer fires once per advance, so the clock moves
  // one step at a time.
  void Settle() {
    for (int i = 0; i < 8; ++i) Advance(60);
  }

  // The user's hand, in window coordinates.
 public:
  void PointAt(int x, int y) {
    display.move_pointer({kOrigin.x + x, kOrigin.y + y});
    Pump();
  }
  void PressAt(int x, int y) {
    PointAt(x, y);
    display.press();
    Pump();
  }
  void ReleaseAt(int x, int y) {
    PointAt(x, y);
    display.release();
    Pump();
  }
  void ClickAt(int x, int y) {
    PressAt(x, y);
    ReleaseAt(x, y);
  }
  void Key(unsigned key, std::string text = {}) {
    display.type_key(key, std::move(text));
    Pump();
  }
  void AltKey(unsigned key, std::string text) {
    display.press_key(os::VK_MENU);
    display.type_key(key, std::move(text));
    display.release_key(os::VK_MENU);
    Pump();
  }

 protected:
  // What the window shows, straight ARGB, in window coordinates.
  Pixel Shown(int x, int y) const {
    return Pixel::Of(gfx::Unpremultiply(display.window_pixels(window).at(x, y)));
  }
  // What the element painted, straight ARGB, in canvas coordinates.
  static Pixel Painted(const Ex_Element& element, int x, int y) {
    return Pixel::Of(element.canvas.get_pixel(x, y));
  }

  os::headless::HeadlessDisplay display;
  os::ManualClock clock;
  os::Desktop desktop{display, clock};
  Ex_Host host;
  os::Window window{};
};

// Counts the calls of a handler bound to an element.
struct CallCounter {
  int calls = 0;
  Routine Counting() {
    return [this](RoutineArg) { ++calls; };
  }
};

}  // namespace directui::button_testing
