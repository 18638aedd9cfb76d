// The scroll bar's messages: the mouse, the arrow and track repeat, the fade and the layout.
#include <algorithm>
#include <cstdint>

#include "directui/controls/scroll_bar.h"
#include "directui/core/element/element_messages.h"
#include "platform/os/desktop.h"

namespace directui {

namespace os = platform::os;

namespace {

// The steps of the fade between the compact and the full look.
constexpr int kFadeSteps = 5;
// An arrow held down steps the position this often, the first time this long after the press.
constexpr std::uint32_t kRepeatMs = 100;

}  // namespace

LRESULT ScrollBar::HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                                 LPARAM lparam) {
  switch (message) {
    case os::WM_PAINT:
      PaintBar(element, BarPaint::plain, wparam, lparam);
      break;
    case os::WM_DESTROY:
      OnDestroy();
      break;
    case os::WM_MOUSEMOVE:
      OnMouseMove(wparam, lparam);
      break;
    case EXM_MOUSEENTER:
      OnMouseEnter(wparam);
      break;
    case EXM_MOUSELEAVE:
      OnMouseLeave(wparam, lparam);
      break;
    case os::WM_LBUTTONDOWN:
      PaintBar(element, BarPaint::press, wparam, lparam);
      if (pressed_part_ == ScrollBarPart::track) PageTowardPointer(lparam);
      break;
    case os::WM_LBUTTONUP:
      OnLeftUp();
      break;
    case os::WM_TIMER:
      if (wparam == HandleParam()) OnTimer();
      break;
    case EXM_QUERYCAPTURE:
      return 1;
    case EXM_SIZE:
      LayoutBar(static_cast<float>(static_cast<int>(wparam)),
                static_cast<float>(static_cast<int>(lparam)));
      break;
    case EXM_TRANSITIONEND:
      SetAnimation(0);
      break;
    case EXM_BEFOREFRAME:
      if (repaint_late_) Repaint();
      break;
    default:
      break;
  }
  return -1;
}

void ScrollBar::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  // A held arrow is stepped by the timer; the pointer wandering off it changes nothing.
  if (pressed_part_ == ScrollBarPart::first_arrow || pressed_part_ == ScrollBarPart::second_arrow) {
    return;
  }
  PaintBar(this, BarPaint::pointer_moved, wparam, lparam);
}

void ScrollBar::OnMouseEnter(WPARAM wparam) {
  pointer_inside_ = true;
  StartFade();
  // The message carries the element hovered before, not the point: the part under the pointer
  // comes from where the pointer is, so the move that follows finds it already highlighted and
  // does not cut the fade short.
  PaintBar(this, BarPaint::pointer_moved, wparam, PointerInWindow());
}

void ScrollBar::OnMouseLeave(WPARAM wparam, LPARAM lparam) {
  pointer_inside_ = false;
  StartFade();
  PaintBar(this, BarPaint::plain, wparam, lparam);
}

void ScrollBar::OnLeftUp() {
  if (continuous_tracking_ == 0 && pressed_part_ == ScrollBarPart::thumb) NotifyChange();
  pressed_part_ = ScrollBarPart::none;
  StopRepeat();
}

void ScrollBar::OnTimer() {
  // In 64 bits, so a large step cannot wrap past a bound.
  std::int64_t next = position_;
  switch (pressed_part_) {
    case ScrollBarPart::first_arrow:
      next -= step_;
      if (next <= minimum_) {
        StopRepeat();
        next = minimum_;
      }
      break;
    case ScrollBarPart::second_arrow:
      next += step_;
      if (next >= maximum_) {
        StopRepeat();
        next = maximum_;
      }
      break;
    case ScrollBarPart::track:
      if (!PageTowardPointer(PointerInWindow())) StopRepeat();
      return;
    default:
      StopRepeat();
      return;
  }
  position_ =
      static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(next, maximum_), minimum_));
  PaintBar(this, BarPaint::pointer_moved, 0, 0);
  NotifyChange();
}

bool ScrollBar::PageTowardPointer(LPARAM pointer) {
  const float along =
      AlongBar(orientation_, {static_cast<float>(os::x_of_lparam(pointer)) - bounds.x,
                              static_cast<float>(os::y_of_lparam(pointer)) - bounds.y});
  const int thumb_start = ThumbOffset();
  // Once the thumb has come under the pointer the track is done paging.
  int direction = 0;
  if (along < static_cast<float>(thumb_start)) {
    direction = -1;
  } else if (along >= static_cast<float>(thumb_start + thumb_length_)) {
    direction = 1;
  }
  if (direction == 0 || thumb_length_ == 0) return false;
  // In 64 bits, so a large page cannot wrap past a bound.
  const std::int64_t next =
      static_cast<std::int64_t>(position_) + direction * std::max<std::int64_t>(page_size_, 1);
  const int limited =
      static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(next, maximum_), minimum_));
  if (limited == position_) return false;
  position_ = limited;
  PaintBar(this, BarPaint::pointer_moved, 0, 0);
  NotifyChange();
  return true;
}

void ScrollBar::OnDestroy() {
  StopRepeat();
  thumb_length_ = 0;
  position_ = 0;
  change_routine_ = nullptr;
  maximum_ = 0;
  minimum_ = 0;
  pressed_part_ = ScrollBarPart::none;
  hot_part_ = ScrollBarPart::none;
  pointer_inside_ = false;
}

void ScrollBar::StartFade() {
  if (transition_interval != 0) SetAnimation(kFadeSteps);
}

void ScrollBar::StartRepeat() {
  if (host_window) SetElementTimer(host_window, this, kRepeatMs);
}

void ScrollBar::StopRepeat() {
  if (host_window) host_window.desktop->kill_timer(host_window.window, HandleParam());
}

LPARAM ScrollBar::PointerInWindow() const {
  if (!host_window) return os::make_lparam(-1, -1);
  const os::Point pointer = host_window.desktop->cursor_pos();
  const os::Rect window = host_window.desktop->window_rect(host_window.window);
  return os::make_lparam(pointer.x - window.left, pointer.y - window.top);
}

}  // namespace directui
