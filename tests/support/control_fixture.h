#pragma once

// A real host on the headless screen with a manual clock, the framework started (default font,
// caption strip) and the program's font map, for testing controls as a person uses them.

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "directui/core/base/framework_init.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_fixture.h"
#include "platform/gfx/font_config.h"
#include "platform/os/virtual_keys.h"
#include "support/headless_screen.h"
#include "support/picture_probe.h"

namespace directui::controls_testing {

using namespace host_testing;  // NOLINT: the fixture's vocabulary
using test_support::FindInk;
using test_support::Ink;

// The window background every control test draws on unless it asks for another: dark grey.
inline constexpr std::int64_t kDarkBackground = 0x202020;  // red lowest
inline constexpr std::int64_t kLightBackground = 0xF0F0F0;

// The clock's time in milliseconds.
inline long long Ms(const os::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now()).count();
}

// The ink's right end: the dots of an ellipsis are short, a letter H is as tall as the text.
inline bool RightEndIsFlat(const gfx::Bitmap& screen, const Ink& ink, gfx::Argb background) {
  const Ink end =
      FindInk(screen, {ink.box.right - 3, ink.box.top, ink.box.right, ink.box.bottom}, background);
  return end.count > 0 && 2 * (end.box.bottom - end.box.top) < ink.box.bottom - ink.box.top;
}

class ControlTest : public HostTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf"));
  }

  explicit ControlTest(os::headless::HeadlessOptions screen = {}) : HostTest(std::move(screen)) {
    InitFramework(desktop);
  }

  // Binds `host` to a new window with the given background colour and square corners, so the
  // whole area inside the 7-pixel frame band shows the elements.
  os::Window Attach(std::int64_t background = kDarkBackground, HostOptions options = {},
                    int width = kWidth, int height = kHeight) {
    const os::Window w = MakeWindow(os::WS_VISIBLE, width, height);
    if (!options.caption_flags) options.caption_flags = 0;
    if (!options.frame_style) options.frame_style = 0;
    options.background_colour = background;
    EXPECT_EQ(host.Attach(desktop, w, options), 1);
    window = w;
    Pump();
    return w;
  }

  // Handles what is queued, key presses turned into characters first, as a message loop does.
  void Pump() { test_support::DispatchQueuedMessages(desktop); }
  void Advance(int ms) {
    Pump();
    clock.advance(std::chrono::milliseconds(ms));
    Pump();
  }

  // Moves the clock on a millisecond at a time, so that every tick of a periodic timer fires.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) Advance(1);
  }

  // The user's hand on the display, at points in `window`'s coordinates; public, so that tables
  // of cases can act through it.
 public:
  os::Point OnScreen(int x, int y) const {
    const os::Rect where = desktop.window_rect(window);
    return {where.left + x, where.top + y};
  }
  void PointAt(int x, int y) {
    display.move_pointer(OnScreen(x, y));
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
  // A key typed on the window with the display's focus; `text` is what it types.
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
  HostWindow Window() const { return {const_cast<os::Desktop*>(&desktop), window}; }

  // Straight ARGB of what the window shows.
  gfx::Argb At(int x, int y) const { return Shown(window, x, y); }

  // What the window shows, as a bitmap.
  gfx::Bitmap Screen() const { return test_support::BitmapOf(display.window_pixels(window)); }

  // Pixels in the area that differ from the background the window shows at its corner point.
  Ink InkIn(const gfx::Rect& area) const {
    const gfx::Bitmap b = Screen();
    return FindInk(b, area, b.get_pixel(area.left, area.top));
  }

  // Writes what the window shows into SHOULU_CONTROLS_PNG_DIR, when set, to be looked at.
  void SaveScreen(const std::string& name) const {
    const char* dir = std::getenv("SHOULU_CONTROLS_PNG_DIR");
    if (dir == nullptr) return;
    const gfx::Bitmap b = Screen();
    cairo_surface_write_to_png(b.surface(), (std::string(dir) + "/" + name + ".png").c_str());
  }

  Host host;
  os::Window window{};
};

}  // namespace directui::controls_testing
