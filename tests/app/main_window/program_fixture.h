#pragma once

// The program's start-up on the virtual screen: the real globals, the real MainWindow and its
// host, on a clock that jumps to whatever a wait waits for, so the opening wipe and the menu's
// timers run at once and exactly on time.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/startup/globals.h"
#include "app/startup/process_startup.h"
#include "directui/controls/caption_buttons.h"
#include "directui/controls/menu_item.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/host/window_host_lookup.h"
#include "directui/core/host_effects/effects_fixture.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font_config.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/scaled_display.h"
#include "resources/pictures.h"
#include "support/headless_screen.h"

namespace app::testing {

namespace os = platform::os;
namespace gfx = platform::gfx;
using directui::effects_testing::SteppingClock;

inline constexpr os::Point kWindowOrigin{50, 50};

// Program text from a UTF-8 literal.
inline std::string Gbk(std::u16string_view text) {
  return directui::WideToAnsi(text);
}

// The program's font map, loaded once per test program: the program asks for "微软雅黑".
inline void LoadProgramFonts() {
  static const bool loaded = [] {
    const std::span<const std::uint8_t> map = resources::FontMap();
    return gfx::LoadFontConfigText({reinterpret_cast<const char*>(map.data()), map.size()});
  }();
  ASSERT_TRUE(loaded);
}

// The program on a virtual screen whose time runs on `ClockType`; at a scale other than 1 the
// desktop works in units over the screen's device pixels, as the program's own start-up sets up.
template <class ClockType>
class ProgramOn : public ::testing::Test {
 protected:
  explicit ProgramOn(double scale = 1.0)
      : scaled(display, scale),
        desktop(scale == 1.0 ? static_cast<os::DisplayBackend&>(display) : scaled, clock) {}

  void SetUp() override {
    LoadProgramFonts();
    window = StartProgram(desktop);
    ASSERT_TRUE(window);
    Pump();
  }

  ~ProgramOn() override {
    // The globals go while the desktop they live on still exists.
    ReleaseGlobals();
    for (os::Window w : desktop.stacking()) {
      if (desktop.is_window(w)) desktop.destroy_window(w);
    }
  }

  void Pump() { test_support::DispatchQueuedMessages(desktop); }

  // A point of MainWindow on the screen.
  os::Point OnScreen(int x, int y) const {
    const os::Rect r = desktop.window_rect(window);
    return {r.left + x, r.top + y};
  }

  // A press at a point of the window, moved by (dx, dy) while held, then released.
  void Drag(os::Point in_window, int dx, int dy) {
    const os::Point at = OnScreen(in_window.x, in_window.y);
    display.move_pointer(at);
    Pump();
    display.press();
    Pump();
    display.move_pointer({at.x + dx / 2, at.y + dy / 2});
    Pump();
    display.move_pointer({at.x + dx, at.y + dy});
    Pump();
    display.release();
    Pump();
  }

  // The middle of an element on the screen.
  os::Point CentreOf(const directui::Element& element) const {
    return OnScreen(static_cast<int>(element.bounds.x + element.bounds.width / 2),
                    static_cast<int>(element.bounds.y + element.bounds.height / 2));
  }

  // MainHost's caption button of a CF_ code; null when it has none.
  directui::Element* CaptionButton(std::uint32_t code) const {
    for (const auto& button : MainHost->caption_buttons) {
      auto* caption = dynamic_cast<directui::CaptionButtons*>(button.get());
      if (caption != nullptr && caption->GetButtonCode() == code) return caption;
    }
    return nullptr;
  }

  // The open top-level menu window; none when no menu is open.
  os::Window OpenMenu() const {
    for (os::Window w : desktop.stacking()) {
      if (desktop.is_visible(w) && directui::IsMenuWindow(desktop, w) &&
          directui::MenuTreeTop(desktop, w) == w) {
        return w;
      }
    }
    return {};
  }

  // The item elements of an open menu window, in list order.
  std::vector<directui::MenuItem*> MenuItems(os::Window menu) const {
    std::vector<directui::MenuItem*> items;
    auto* host = directui::GetWindowHostObject<directui::Host>(desktop, menu);
    if (host == nullptr) return items;
    for (directui::Element* e = host->first_root; e != nullptr; e = e->next_sibling) {
      if (auto* item = dynamic_cast<directui::MenuItem*>(e)) items.push_back(item);
    }
    return items;
  }

  // The middle of an item of an open menu on the screen.
  os::Point ItemCentre(os::Window menu, const directui::MenuItem& item) const {
    const os::Rect r = desktop.window_rect(menu);
    return {r.left + static_cast<int>(item.bounds.x + item.bounds.width / 2),
            r.top + static_cast<int>(item.bounds.y + item.bounds.height / 2)};
  }

  // Straight ARGB of what MainWindow shows.
  gfx::Argb Shown(int x, int y) const {
    return gfx::Unpremultiply(display.window_pixels(window).at(x, y));
  }

  // Writes what MainWindow shows as a PNG, for a person to look at.
  void SaveWindow(const std::string& path) const {
    test_support::WritePng(display.window_pixels(window), path);
  }

  ClockType clock;
  os::headless::HeadlessDisplay display{directui::effects_testing::StampedBy(clock)};
  os::ScaledDisplay scaled;
  os::Desktop desktop;
  os::Window window;
};

// The program's own pace: the opening wipe and the menu's timers run at once.
using ProgramTest = ProgramOn<SteppingClock>;

}  // namespace app::testing
