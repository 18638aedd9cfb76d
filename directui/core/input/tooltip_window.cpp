/*
 * Runs a tooltip popup that keeps one tool. CreateToolTip makes the window and binds a ToolTip
 * state object to its procedure, which answers the TTM_* messages a host sends with ToolInfo
 * records; MakeToolInfo and ReadBack carry the host's ToolTipRecord into and out of those records.
 * Relayed mouse moves inside the tool's rectangle start a delay timer whose expiry calls Show,
 * which measures, draws and places the tip. While the tip is shown a watch timer checks that the
 * pointer is still over the tool. Hide stops both timers.
 */
#include "directui/core/input/tooltip_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/host/host_surfaces.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/os/window_styles.h"

namespace directui {

namespace os = platform::os;
namespace gfx = platform::gfx;

namespace {

// Timer ids, told apart by wparam in the WM_TIMER case.
constexpr std::uintptr_t kDelayTimer = 1;
constexpr std::uintptr_t kWatchTimer = 2;

// The classic tip: pale yellow, a grey line round it, black text.
constexpr gfx::Argb kFill = 0xFFFFFFE1;
constexpr gfx::Argb kBorder = 0xFF767676;
constexpr gfx::Argb kText = 0xFF000000;
// Padding inside the one-pixel border: the tip is the text extent plus 2 × pad plus 2 wide.
constexpr int kPadX = 4;
constexpr int kPadY = 2;
// The tip sits below the pointer, clear of the arrow's body.
constexpr int kBelowPointer = 20;

// Presses and double clicks of all three buttons; OnRelayed hides the tip on any of them.
bool IsPress(std::uint32_t message) {
  switch (message) {
    case os::WM_LBUTTONDOWN:
    case os::WM_LBUTTONDBLCLK:
    case os::WM_RBUTTONDOWN:
    case os::WM_RBUTTONDBLCLK:
    case os::WM_MBUTTONDOWN:
    case os::WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// The single tool: rect is in the coordinates of window, the host window that relays its mouse
// messages.
struct Tool {
  os::Window window{};
  os::Rect rect{};
  std::string text{};
};

// One tooltip window's state, owned by its window procedure: it goes with the window.
class ToolTip {
 public:
  ToolTip(os::Desktop& desktop, os::Window self) : desktop_(desktop), self_(self) {}

  os::LRESULT Handle(std::uint32_t message, os::WPARAM wparam, os::LPARAM lparam) {
    auto* info = reinterpret_cast<ToolInfo*>(lparam);
    switch (message) {
      case TTM_ADDTOOLA:
        if (info == nullptr) return 0;
        // Adding replaces any earlier tool and lifts a press's suppression.
        tool_ = Tool{info->window, info->rect, TextOf(*info)};
        suppressed_ = false;
        Rearm();
        return 1;
      case TTM_DELTOOLA:
        tool_.reset();
        Hide();
        return 0;
      case TTM_NEWTOOLRECTA:
        // A tool is matched by its window only; the id in the record is not compared.
        if (info == nullptr || !OwnsTool(*info)) return 0;
        tool_->rect = info->rect;
        if (!PointerInTool()) Hide();
        Rearm();
        return 0;
      case TTM_UPDATETIPTEXTA:
        if (info == nullptr || !OwnsTool(*info)) return 0;
        tool_->text = TextOf(*info);
        // A shown tip is redrawn at once with its new text and size; a hidden one may start its
        // delay.
        if (shown_) {
          Show();
        } else {
          Rearm();
        }
        return 0;
      case TTM_GETTEXTA:
        CopyText(info, wparam);
        return 0;
      case TTM_RELAYEVENT:
        if (lparam != 0) OnRelayed(*reinterpret_cast<const os::Message*>(lparam));
        return 0;
      case TTM_SETMAXTIPWIDTH: {
        // The previous width is returned, and a shown tip is laid out again at the new width.
        const std::intptr_t before = desktop_.get_prop(self_, kToolTipMaxWidthProperty);
        desktop_.set_prop(self_, kToolTipMaxWidthProperty, lparam);
        if (shown_) Show();
        return before;
      }
      case os::WM_PAINT:
        // A display that lost the pixels (a fresh map, an expose) gets them again.
        desktop_.begin_paint(self_);
        if (shown_) desktop_.present(self_, SurfaceView(picture_));
        desktop_.end_paint(self_);
        return 0;
      case os::WM_TIMER:
        if (wparam == kDelayTimer) OnDelayOver();
        if (wparam == kWatchTimer) OnWatch();
        return 0;
      default:
        return desktop_.def_window_proc(self_, message, wparam, lparam);
    }
  }

 private:
  static std::string TextOf(const ToolInfo& info) {
    return info.text != nullptr ? std::string(info.text) : std::string();
  }

  bool OwnsTool(const ToolInfo& info) const { return tool_ && tool_->window == info.window; }

  bool HasText() const { return tool_ && !tool_->text.empty(); }

  bool PointerInTool() const { return tool_ && last_point_ && tool_->rect.contains(*last_point_); }

  // Capacity counts the terminator: with capacity 4, "hello" copies "hel" and a zero at index 3.
  // With no tool an empty string is written.
  void CopyText(ToolInfo* info, os::WPARAM capacity) const {
    if (info == nullptr || info->text == nullptr || capacity == 0) return;
    const std::string text = tool_ ? tool_->text : std::string();
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), n, info->text);
    info->text[n] = '\0';
  }

  void OnRelayed(const os::Message& m) {
    if (!tool_ || m.window != tool_->window) return;
    if (IsPress(m.message)) {
      // A press ends the tip; it comes back only after the pointer has left the tool.
      Hide();
      suppressed_ = true;
      return;
    }
    if (m.message != os::WM_MOUSEMOVE) return;
    const os::Point at{os::x_of_lparam(m.lparam), os::y_of_lparam(m.lparam)};
    // The first relayed move after last_point_ was cleared always counts as a move.
    const bool moved = last_point_ != at;
    last_point_ = at;
    if (!tool_->rect.contains(at)) {
      Hide();
      // Leaving the rectangle lifts the suppression a press set.
      suppressed_ = false;
      return;
    }
    // The tip waits for the pointer to rest: every move starts the delay again.
    if (!shown_ && !suppressed_ && HasText() && (moved || !delay_running_)) StartDelay();
  }

  // Starts the delay after the tool or its text changes, but only when the last relayed point
  // already lies in the tool; otherwise a later relayed move starts it.
  void Rearm() {
    if (!shown_ && !suppressed_ && HasText() && PointerInTool()) StartDelay();
  }

  void StartDelay() {
    desktop_.set_timer(self_, kDelayTimer, kToolTipInitialDelay);
    delay_running_ = true;
  }

  void StopDelay() {
    if (!delay_running_) return;
    desktop_.kill_timer(self_, kDelayTimer);
    delay_running_ = false;
  }

  // The delay fires once: it is stopped here, and the tip shows only if the pointer is still
  // inside the tool.
  void OnDelayOver() {
    StopDelay();
    if (!suppressed_ && HasText() && PointerInTool()) Show();
  }

  // The relayed messages stop when the pointer leaves the tool's window; the tip then looks
  // for itself where the pointer is.
  void OnWatch() {
    if (!shown_ || !tool_) return;
    const os::Point pointer = desktop_.cursor_pos();
    const os::Window over = desktop_.window_from_point(pointer);
    const os::Rect origin = desktop_.window_rect(tool_->window);
    const os::Rect on_screen = tool_->rect.offset(origin.left, origin.top);
    // The tool's rectangle is moved to screen coordinates by the tool window's origin. The pointer
    // may be over the tip itself, so self_ counts as over the tool.
    if ((over != tool_->window && over != self_) || !on_screen.contains(pointer)) {
      Hide();
      // Clearing the point keeps Rearm and Show from acting until the next relayed move.
      last_point_.reset();
    }
  }

  // The global DefaultFont comes first; otherwise a font is picked once and kept. A null result
  // makes Show hide the tip.
  const gfx::Font* TipFont() {
    if (DefaultFont) return &*DefaultFont;
    if (!own_font_) own_font_ = PickDefaultFont(desktop_);
    return own_font_ ? &*own_font_ : nullptr;
  }

  void Show() {
    const gfx::Font* font = TipFont();
    if (!HasText() || font == nullptr || !last_point_) {
      Hide();
      return;
    }
    const std::u16string text = AnsiToWide(tool_->text);
    const auto max_width = desktop_.get_prop(self_, kToolTipMaxWidthProperty);
    // The wrap width is the maximum width less padding and border: a property of 200 gives 200 − 8
    // − 2 = 190. At 10 or less, 0 is passed.
    const float wrap =
        max_width > 2 * kPadX + 2 ? static_cast<float>(max_width - 2 * kPadX - 2) : 0;
    const gfx::StringFormat format{};
    // A 1 × 1 bitmap only gives a Graphics to measure with before the tip's size is known.
    gfx::Bitmap scratch = gfx::Bitmap::create(1, 1);
    const gfx::RectF extent =
        gfx::Graphics(scratch).measure_string(text, *font, gfx::RectF{0, 0, wrap, 0}, format);
    // An extent of 57.3 × 14.2 gives a bitmap of 58 + 8 + 2 = 68 by 15 + 4 + 2 = 21.
    const int width = static_cast<int>(std::ceil(extent.width)) + 2 * kPadX + 2;
    const int height = static_cast<int>(std::ceil(extent.height)) + 2 * kPadY + 2;

    picture_ = gfx::Bitmap::create(width, height);
    {
      gfx::Graphics graphics(picture_);
      graphics.clear(kFill);
      // The rectangle ends at width − 1 and height − 1 so that its one-pixel line lies inside the
      // bitmap.
      graphics.draw_rectangle(
          gfx::Pen{.colour = kBorder},
          gfx::RectF{0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)});
      graphics.draw_string(text, *font,
                           gfx::RectF{static_cast<float>(1 + kPadX), static_cast<float>(1 + kPadY),
                                      std::ceil(extent.width) + 1, std::ceil(extent.height) + 1},
                           format, gfx::SolidBrush{kText});
    }
    desktop_.move_window(self_, Placement(width, height));
    // The watch timer starts only when the tip appears; showing it again while shown only redraws
    // and moves it.
    if (!shown_) {
      desktop_.show_window(self_, os::SW_SHOWNA);
      desktop_.set_timer(self_, kWatchTimer, kToolTipWatchInterval);
    }
    shown_ = true;
    desktop_.present(self_, SurfaceView(picture_));
  }

  // Just below the pointer, kept on the screen: above the pointer when there is no room below.
  os::Rect Placement(int width, int height) {
    const os::Rect origin = desktop_.window_rect(tool_->window);
    const os::Point pointer{origin.left + last_point_->x, origin.top + last_point_->y};
    const os::Size screen = desktop_.screen_size();
    // On a 1920-wide screen, a tip 68 wide with the pointer at x 1900 starts at 1852. On a
    // 1080-high screen, with the pointer at y 1070 and a tip 21 high, 1070 + 20 + 21 > 1080, so
    // the top is 1070 − 21 − 2 = 1047.
    int left = std::clamp(pointer.x, 0, std::max(0, screen.width - width));
    int top = pointer.y + kBelowPointer;
    if (top + height > screen.height) top = std::max(0, pointer.y - height - 2);
    return os::Rect::from_origin_size({left, top}, {width, height});
  }

  // The delay is stopped even when nothing is shown, so a pending delay cannot show a tip after
  // the pointer has left.
  void Hide() {
    StopDelay();
    if (!shown_) return;
    shown_ = false;
    desktop_.kill_timer(self_, kWatchTimer);
    desktop_.show_window(self_, os::SW_HIDE);
  }

  os::Desktop& desktop_;
  os::Window self_;
  std::optional<Tool> tool_{};
  std::optional<os::Point> last_point_{};  // the last relayed pointer position, tool window
  bool shown_ = false;
  // Set by a press; cleared when the pointer leaves the rectangle or a tool is added.
  bool suppressed_ = false;
  bool delay_running_ = false;
  std::optional<gfx::Font> own_font_{};
  gfx::Bitmap picture_{};  // what the shown tip presents
};

}  // namespace

// The text points into the record's own string, so the record must not change while the message is
// in use.
ToolInfo MakeToolInfo(ToolTipRecord& record) {
  return ToolInfo{.window = record.window, .rect = record.rect, .text = record.text.data()};
}

void ReadBack(const ToolInfo& info, ToolTipRecord& record) {
  record.window = info.window;
  record.rect = info.rect;
  std::string text = info.text != nullptr ? std::string(info.text) : std::string();
  record.text = std::move(text);
}

// The class is registered with the default procedure. Each window then gets its own procedure
// holding a shared ToolTip, so the state lives as long as that procedure.
os::Window CreateToolTip(os::Desktop& desktop) {
  // A second registration on the same desktop is refused, which is what we want.
  desktop.register_class(
      {.name = kToolTipClass,
       .procedure = [&desktop](os::Window w, std::uint32_t m, os::WPARAM wp, os::LPARAM lp) {
         return desktop.def_window_proc(w, m, wp, lp);
       }});
  const os::Window tip = desktop.create_window(
      {.class_name = kToolTipClass,
       .style = os::WS_POPUP,
       .ex_style = os::WS_EX_TOOLWINDOW | os::WS_EX_TOPMOST | os::WS_EX_NOACTIVATE,
       .position = os::Point{0, 0},
       .size = os::Size{0, 0}});
  // A failed creation returns the null window unchanged.
  if (!tip) return tip;
  desktop.set_window_proc(tip, [tip_state = std::make_shared<ToolTip>(desktop, tip)](
                                   os::Window, std::uint32_t m, os::WPARAM wp, os::LPARAM lp) {
    return tip_state->Handle(m, wp, lp);
  });
  // Made topmost without moving, sizing or activating; Show sizes and places the window later.
  desktop.set_window_pos(tip, os::InsertAfter::topmost(), {},
                         os::SWP_NOSIZE | os::SWP_NOMOVE | os::SWP_NOACTIVATE);
  return tip;
}

}  // namespace directui
