#pragma once

// A popup menu on the virtual screen. Popup() blocks until the menu has closed, so what a
// person does meanwhile is a script of steps that run inside the menu's own loop, each a given
// number of milliseconds after the one before. The clock jumps to whatever the loop waits for
// next, so a 500 ms rest costs nothing and every timer fires exactly on time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directui/controls/menu_item.h"
#include "directui/controls/popup_menu.h"
#include "directui/controls/popup_menu_open.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/bootstrap/headless_desktop.h"
#include "directui/core/element/element.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "directui/core/host/window_host_lookup.h"
#include "directui/core/host_effects/effects_fixture.h"
#include "platform/gfx/bitmap.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/scaled_display.h"
#include "platform/os/virtual_keys.h"
#include "platform/os/window_styles.h"
#include "support/headless_screen.h"

namespace directui::menu_testing {

namespace os = platform::os;
namespace gfx = platform::gfx;

inline constexpr os::Point kOwnerOrigin{100, 100};
inline constexpr int kOwnerWidth = 400;
inline constexpr int kOwnerHeight = 300;
// The owner's background (red lowest): a dark blue, so its highlight wants white text.
inline constexpr std::uint32_t kOwnerColour = 0x993311;

// Steps run one after another inside whatever loop is running on the thread.
class Script {
 public:
  explicit Script(os::Desktop& desktop) : desktop_(desktop) {}
  ~Script() { Stop(); }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // `after_ms` counts from the step before (from Start for the first one).
  Script& Then(int after_ms, std::function<void()> step) {
    steps_.push_back({after_ms, std::move(step)});
    return *this;
  }
  // Runs `step` once, `after_ms` after the last step, unless the loop has ended by then.
  void Afterwards(int after_ms, std::function<void()> step) {
    afterwards_ = {after_ms, std::move(step)};
  }
  void Start() { Schedule(0); }
  // Forgets every step, for the next opening.
  void Clear() {
    Stop();
    steps_.clear();
    afterwards_ = {};
    next_ = 0;
  }
  // Whether every step has run.
  bool Finished() const { return next_ == steps_.size(); }
  void Stop() {
    if (timer_ != 0) desktop_.kill_timer({}, timer_);
    timer_ = 0;
  }

 private:
  struct Step {
    int after_ms;
    std::function<void()> run;
  };

  void Schedule(std::size_t index) {
    if (index > steps_.size()) return;
    const Step& step = index < steps_.size() ? steps_[index] : afterwards_;
    if (!step.run) return;
    timer_ = desktop_.set_timer({}, 0, static_cast<std::uint32_t>(std::max(1, step.after_ms)),
                                [this](os::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
                                  Stop();
                                  if (next_ == steps_.size()) {
                                    afterwards_.run();
                                    return;
                                  }
                                  const std::size_t index = next_++;
                                  steps_[index].run();
                                  Schedule(next_);
                                });
  }

  os::Desktop& desktop_;
  std::vector<Step> steps_;
  Step afterwards_{};
  std::size_t next_ = 0;
  std::uintptr_t timer_ = 0;
};

// A focusable element on the owner window, noting the focus messages it gets.
class OwnerProbe : public Element {
 public:
  LRESULT HandleMessage(Element*, std::uint32_t message, WPARAM, LPARAM) override {
    if (message == EXM_SETFOCUS) ++focus_gained;
    return -1;
  }
  int focus_gained = 0;
};

struct Received {
  std::uint32_t message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

class MenuTest : public ::testing::Test {
 protected:
  static constexpr const char* kOwnerClass = "MenuOwnerWindow";

  // At a scale other than 1 the desktop works in units over the screen's device pixels.
  explicit MenuTest(double scale = 1.0)
      : scaled(display, scale),
        desktop(scale == 1.0 ? static_cast<os::DisplayBackend&>(display) : scaled, clock) {
    testing::LoadFontMap(true);
    InitFramework(desktop);
    desktop.register_class(
        {.name = kOwnerClass,
         .procedure = [this](os::Window w, std::uint32_t m, WPARAM wp, LPARAM lp) {
           if (m == os::WM_COMMAND) commands.push_back({m, wp, lp});
           return desktop.def_window_proc(w, m, wp, lp);
         }});
  }

  ~MenuTest() override {
    script.Stop();
    owner_host.reset();
    for (os::Window w : desktop.stacking()) {
      if (desktop.is_window(w)) desktop.destroy_window(w);
    }
  }

  // A visible window with a host and a probe element in the middle, at kOwnerOrigin.
  void MakeOwner(std::uint32_t colour = kOwnerColour) {
    owner = desktop.create_window({.class_name = kOwnerClass,
                                   .title = u"owner",
                                   .style = os::WS_VISIBLE,
                                   .position = kOwnerOrigin,
                                   .size = os::Size{kOwnerWidth, kOwnerHeight}});
    ASSERT_TRUE(owner);
    owner_host = std::make_unique<Host>();
    ASSERT_EQ(owner_host->Attach(desktop, owner,
                                 {.background_colour = colour, .caption_flags = 0, .drag_move = 0}),
              1);
    ASSERT_NE(
        probe.InitElement({.parent = owner_host->window, .bounds = MakeRectF(150, 100, 100, 100)}),
        nullptr);
  }

  // The screen point in the middle of the owner's probe element.
  static os::Point ProbeCentre() { return {kOwnerOrigin.x + 200, kOwnerOrigin.y + 150}; }

  // Opens the menu for the owner at the pointer and runs the script inside its loop. A menu
  // still open long after the last step fails the test and is closed, so nothing hangs.
  void PopupAt(PopupMenu& menu, os::Point pointer) {
    display.move_pointer(pointer);
    Pump();
    script.Afterwards(kWatchdogMs, [this] {
      const os::Window top = TopMenu();
      if (!top) return;
      ADD_FAILURE() << "the menu was still open after the script";
      desktop.post_message(top, os::WM_CLOSE, 0, 0);
    });
    script.Start();
    menu.Popup(desktop, owner);
  }
  static constexpr int kWatchdogMs = 20000;

  void Pump() {
    os::Message message;
    while (desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE))
      desktop.dispatch_message(message);
  }

  // Open menu windows, top-level first.
  std::vector<os::Window> OpenMenus() const {
    std::vector<os::Window> menus;
    for (os::Window w : desktop.stacking()) {
      if (IsMenuWindow(desktop, w) && MenuTreeTop(desktop, w) == w) menus.push_back(w);
    }
    if (menus.empty()) return menus;
    for (os::Window sub = WindowProperty(desktop, menus.back(), kMenuSubmenuProperty);
         desktop.is_window(sub); sub = WindowProperty(desktop, sub, kMenuSubmenuProperty)) {
      menus.push_back(sub);
    }
    return menus;
  }
  os::Window TopMenu() const {
    const std::vector<os::Window> menus = OpenMenus();
    return menus.empty() ? os::Window{} : menus.front();
  }
  os::Window Submenu() const {
    const std::vector<os::Window> menus = OpenMenus();
    return menus.size() < 2 ? os::Window{} : menus[1];
  }
  // Every window that still carries the menu mark, open or not.
  int MenuWindowCount() const {
    int n = 0;
    for (os::Window w : desktop.stacking()) n += IsMenuWindow(desktop, w) ? 1 : 0;
    return n;
  }

  Host* HostOf(os::Window menu) const { return GetWindowHostObject<Host>(desktop, menu); }

  // The n-th item element (from 0, in list order) of an open menu window.
  MenuItem* ItemOf(os::Window menu, int n) const {
    Host* host = HostOf(menu);
    if (host == nullptr) return nullptr;
    Element* e = host->first_root;
    for (int i = 0; e != nullptr && i < n; ++i) e = e->next_sibling;
    return dynamic_cast<MenuItem*>(e);
  }

  // The screen point at the middle of an item.
  os::Point ItemCentre(os::Window menu, int n) const {
    const MenuItem* item = ItemOf(menu, n);
    if (item == nullptr) return {};
    const os::Rect r = desktop.window_rect(menu);
    return {r.left + static_cast<int>(item->bounds.x + item->bounds.width / 2),
            r.top + static_cast<int>(item->bounds.y + item->bounds.height / 2)};
  }

  // What the screen shows, unpremultiplied.
  gfx::Argb ScreenAt(os::Point p) const {
    return gfx::Unpremultiply(display.screen().at(p.x, p.y));
  }

  // Writes the screen as a PNG for a person to look at.
  void SaveScreen(const std::string& path) const { test_support::WritePng(display.screen(), path); }

  effects_testing::SteppingClock clock;
  os::headless::HeadlessDisplay display{effects_testing::StampedBy(clock)};
  os::ScaledDisplay scaled;
  os::Desktop desktop;
  Script script{desktop};
  os::Window owner;
  std::unique_ptr<Host> owner_host;
  OwnerProbe probe;
  std::vector<Received> commands;  // WM_COMMAND the owner got
};

}  // namespace directui::menu_testing
