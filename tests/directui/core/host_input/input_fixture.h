/*
 * A fixture for host input tests. It runs a headless display and desktop on a manual clock, with a
 * window whose own procedure records each message it gets, and a host attached to that window with
 * every notification routine logged in order. Tests build Probe elements under the host and drive
 * it with the mouse and key helpers. They then compare what elements received, what reached the
 * window (`reached`) and which routines ran (`notified`, matched against `Expected`). Attach must
 * come before the helpers, because it creates the window they all address.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directui/core/element/element.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/caption_elements.h"
#include "directui/core/host/host.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "support/headless_screen.h"

namespace directui::input_testing {

namespace os = platform::os;

inline constexpr int kWidth = 383;
inline constexpr int kHeight = 343;
inline constexpr os::Point kOrigin{50, 50};

// One message and its two parameters, as recorded by a Probe or by the window's procedure.
struct Received {
  std::uint32_t message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// An element pointer in the form a message parameter carries it, so tests can compare it with a
// recorded lparam.
inline LPARAM Arg(const Element* element) {
  return reinterpret_cast<LPARAM>(element);
}

// An element that notes what its class handler gets and answers the two queries the host
// asks: whether a press captures it, and whether it took a key.
class Probe : public Element {
 public:
  Element* Create(ElementParent parent, RectF rect, int kind_code = 0,
                  std::optional<int> can_focus = 1) {
    return InitElement(
        {.parent = parent, .bounds = rect, .kind = kind_code, .focusable = can_focus});
  }

  // Every message is recorded before any answer is chosen. Messages other than the three queries
  // get -1, and the three answer fields also start at -1, so a probe declines capture, keys and
  // the wheel until a test sets them.
  LRESULT HandleMessage(Element*, std::uint32_t message, WPARAM wparam, LPARAM lparam) override {
    received.push_back({message, wparam, lparam});
    if (message == EXM_QUERYCAPTURE) return capture_answer;
    if (message == os::WM_KEYDOWN) return key_answer;
    if (message == os::WM_MOUSEWHEEL) return wheel_answer;
    return -1;
  }

  int Count(std::uint32_t message) const {
    int n = 0;
    for (const Received& r : received) n += r.message == message ? 1 : 0;
    return n;
  }
  // Scans from the newest entry, so it returns the most recent match, or nullopt if the message
  // never arrived.
  std::optional<Received> Last(std::uint32_t message) const {
    for (auto r = received.rbegin(); r != received.rend(); ++r) {
      if (r->message == message) return *r;
    }
    return std::nullopt;
  }

  LRESULT capture_answer = -1;
  LRESULT key_answer = -1;
  LRESULT wheel_answer = -1;  // 0: it scrolls
  std::vector<Received> received;
};

// One call of a host notification routine.
struct Notified {
  std::string routine;
  RoutineArg window = 0;
  RoutineArg element = 0;
  RoutineArg wparam = 0;
  RoutineArg lparam = 0;
  RoutineArg kind = 0;
  // Defaulted equality lets matchers compare whole calls; PrintTo below makes a mismatch readable.
  friend bool operator==(const Notified&, const Notified&) = default;
};

inline void PrintTo(const Notified& n, std::ostream* os) {
  *os << n.routine << "(" << n.window << ", " << n.element << ", " << n.wparam << ", " << n.lparam
      << ", " << n.kind << ")";
}

// A virtual screen on a manual clock, a window whose own procedure notes what the host passes
// on, and a host bound to it with every notification routine logged.
class InputTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "InputTestWindow";

  InputTest() {
    desktop.register_class(
        {.name = kClass,
         .style = os::CS_DBLCLKS,
         .procedure = [this](os::Window w, std::uint32_t m, WPARAM wp, LPARAM lp) {
           // The message is recorded and then still passed to def_window_proc, so default handling
           // goes on as usual.
           reached.push_back({m, wp, lp});
           return desktop.def_window_proc(w, m, wp, lp);
         }});
  }

  ~InputTest() override {
    // Tests that never call Attach leave `window` empty, so nothing is destroyed for them.
    if (window) desktop.destroy_window(window);
  }

  // Attaches the host to a fresh visible window at kOrigin.
  void Attach(HostOptions options = {.caption_flags = 0}) {
    window = desktop.create_window({.class_name = kClass,
                                    .title = u"input",
                                    .style = os::WS_VISIBLE,
                                    .position = kOrigin,
                                    .size = os::Size{kWidth, kHeight}});
    // A failed ASSERT here returns only from Attach, not from the calling test.
    ASSERT_EQ(host.Attach(desktop, window, options), 1);
    LogRoutines();
    // Clears what the window saw while it was created and attached, so counts start from the
    // test's own input.
    reached.clear();
  }

  LRESULT Send(std::uint32_t message, int x, int y, WPARAM wparam = 0) {
    return desktop.send_message(window, message, wparam, os::make_lparam(x, y));
  }
  void Press(int x, int y) { Send(os::WM_LBUTTONDOWN, x, y, os::MK_LBUTTON); }
  void Release(int x, int y) { Send(os::WM_LBUTTONUP, x, y); }
  void Move(int x, int y) { Send(os::WM_MOUSEMOVE, x, y); }
  void DoubleClick(int x, int y) { Send(os::WM_LBUTTONDBLCLK, x, y, os::MK_LBUTTON); }
  LRESULT Key(std::uint32_t message, WPARAM key, LPARAM lparam = 1) {
    return desktop.send_message(window, message, key, lparam);
  }

  // The pointer as the display reports it, in window coordinates.
  void PointerTo(int x, int y) {
    // Display coordinates are screen-based, so kOrigin is added: window point (10, 20) becomes
    // (60, 70). The pump then delivers whatever the move queued.
    display.move_pointer({kOrigin.x + x, kOrigin.y + y});
    Pump();
  }

  void Pump() { test_support::DispatchQueuedMessages(desktop); }
  // Pumps before advancing so earlier messages are handled at the old time, and pumps again so
  // anything the advance makes due is dispatched.
  void Advance(int ms) {
    Pump();
    clock.advance(std::chrono::milliseconds(ms));
    Pump();
  }

  // With no wparam given, every occurrence of the message counts, whatever its wparam.
  int ReachedCount(std::uint32_t message, std::optional<WPARAM> wparam = std::nullopt) const {
    int n = 0;
    for (const Received& r : reached) {
      n += r.message == message && (!wparam || r.wparam == *wparam) ? 1 : 0;
    }
    return n;
  }

  std::vector<Notified> Calls(const std::string& routine) const {
    std::vector<Notified> out;
    for (const Notified& n : notified) {
      if (n.routine == routine) out.push_back(n);
    }
    return out;
  }
  // The record a routine call should leave. It uses the window as a routine argument, the element
  // pointer, and the element's kind, or 0 when the element is null.
  Notified Expected(const std::string& routine, const Element* element, RoutineArg wparam,
                    RoutineArg lparam) const {
    return {routine,
            os::window_to_param(window),
            reinterpret_cast<RoutineArg>(element),
            wparam,
            lparam,
            element != nullptr ? element->kind : 0};
  }

  os::headless::HeadlessDisplay display;
  os::ManualClock clock;
  os::Desktop desktop{display, clock};
  Host host;
  os::Window window{};
  std::vector<Received> reached;   // what the window's own procedure got
  std::vector<Notified> notified;  // the host's notification routines, in order

 private:
  // `name` is captured by value, so each routine keeps its own label after this call returns.
  Routine Logger(std::string name) {
    return [this, name](RoutineArg w, RoutineArg element, RoutineArg wparam, RoutineArg lparam,
                        RoutineArg kind) {
      notified.push_back({name, w, element, wparam, lparam, kind});
    };
  }
  void LogRoutines() {
    host.SetMouseDownHandler(Logger("down"));
    host.SetMouseUpHandler(Logger("up"));
    host.SetClickHandler(Logger("click"));
    host.SetDoubleClickHandler(Logger("double"));
    host.SetRightDownHandler(Logger("right down"));
    host.SetRightUpHandler(Logger("right up"));
    host.SetMouseEnterHandler(Logger("enter"));
    host.SetMouseLeaveHandler(Logger("leave"));
    host.SetFocusHandler(Logger("focus"));
    host.SetBlurHandler(Logger("blur"));
  }
};

// Makes the host's title label a probe for the test's lifetime.
class TitleProbeClass {
 public:
  // Saves the whole registry, then resets it so that only the title entry is set for the test's
  // lifetime.
  TitleProbeClass() : saved_(CaptionElementRegistry()) {
    CaptionElementRegistry() = {};
    CaptionElementRegistry().title = [](const HostWindow& w, const RectF& r, const std::string&) {
      auto title = std::make_unique<Probe>();
      // A label takes no press.
      title->Create(w, r, 3, 0);
      return std::unique_ptr<Element>(std::move(title));
    };
  }
  // Puts back the registry saved at construction; copying is deleted so it is restored exactly
  // once.
  ~TitleProbeClass() { CaptionElementRegistry() = saved_; }
  TitleProbeClass(const TitleProbeClass&) = delete;
  TitleProbeClass& operator=(const TitleProbeClass&) = delete;

 private:
  CaptionElementClasses saved_;
};

}  // namespace directui::input_testing
