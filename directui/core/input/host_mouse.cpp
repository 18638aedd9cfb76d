// The host's mouse handling: hover, capture, click, focus by press, double click, the wheel,
// dragging the frameless window and maximising it from its caption.
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_notify.h"
#include "directui/core/input/tooltip_window.h"

namespace directui {

namespace os = platform::os;

namespace {

// A double click on bare background maximises only in the caption band.
constexpr int kCaptionBandHeight = 30;

LPARAM ElementArg(const Element* element) {
  return reinterpret_cast<LPARAM>(element);
}

}  // namespace

void Host::HandleMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  RouteMouse(message, wparam, lparam);
  // The tooltip hears of the message after its tool has followed the hovered element.
  RelayToToolTip(message, wparam, lparam);
}

void Host::RouteMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  if (busy != 0 || HandleSizingBorder(message, lparam) == 1) return;
  if (pressed_state != 0 && pressed_element != nullptr) {
    HandleCapturedMouse(message, wparam, lparam);
    return;
  }
  // A press whose element went away holds nothing any more.
  if (pressed_state != 0) {
    pressed_state = 0;
    desktop().release_capture();
  }
  const int x = os::x_of_lparam(lparam);
  const int y = os::y_of_lparam(lparam);
  Element* under = HitTest(x, y);
  Element* before = hovered_element;
  // Every handler below may destroy elements: after each, the elements at hand are looked up
  // again among the live ones, and a destroyed one is left out of the rest of the message.
  if (under != before && before != nullptr && before->visible != 0) {
    DispatchElementMessage(before, EXM_MOUSELEAVE, wparam, ElementArg(under));
    if (!Gone(before)) NotifyElementRoutine(mouse_leave_routine, handle(), before, wparam, lparam);
    if (Gone(under)) under = nullptr;
  }
  switch (message) {
    case os::WM_LBUTTONDOWN:
      HandleLeftPress(under, wparam, lparam);
      break;
    case os::WM_RBUTTONDOWN:
      NotifyElementRoutine(right_down_routine, handle(), under, wparam, lparam);
      break;
    case os::WM_RBUTTONUP:
      NotifyElementRoutine(right_up_routine, handle(), under, wparam, lparam);
      break;
    case os::WM_MOUSEMOVE:
      if (under != before) EnterElement(under, Alive(before), wparam, lparam);
      break;
    default:
      break;
  }
  under = Alive(under);
  if (under != nullptr) DispatchElementMessage(under, message, wparam, lparam);
  hovered_element = Alive(under);
}

void Host::HandleCapturedMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  Element* pressed = pressed_element;
  DispatchElementMessage(pressed, message, reinterpret_cast<WPARAM>(pressed), lparam);
  if (message != os::WM_LBUTTONUP) return;
  if (pressed_state == 0 || pressed_element != pressed) {
    // The element's own handling ended the press (it was destroyed or disabled).
    desktop().release_capture();
    return;
  }
  // The release is told to the element that took the press.
  NotifyElementRoutine(mouse_up_routine, handle(), pressed, wparam, lparam);
  desktop().release_capture();
  if (Gone(pressed)) return;  // Destroy ended the press
  Element* under = HitTest(os::x_of_lparam(lparam), os::y_of_lparam(lparam));
  if (under == pressed) {
    // A click that destroys its own element (a menu item closing its menu) ends here.
    DispatchElementMessage(under, EXM_CLICK, reinterpret_cast<WPARAM>(pressed), lparam);
    if (!Gone(under)) NotifyElementRoutine(click_routine, handle(), under, wparam, lparam);
  } else if (pressed->visible != 0) {
    DispatchElementMessage(pressed, EXM_MOUSELEAVE, wparam, ElementArg(under));
    if (!Gone(pressed))
      NotifyElementRoutine(mouse_leave_routine, handle(), pressed, wparam, lparam);
    if (Gone(under)) under = nullptr;
    EnterElement(under, Alive(pressed), wparam, lparam);
  }
  pressed_state = 0;
  pressed_element = nullptr;
  hovered_element = Alive(under);
}

void Host::RouteWheel(WPARAM wparam, LPARAM lparam) {
  if (busy != 0) return;
  // The wheel carries the pointer in screen coordinates.
  const os::Rect outer = desktop().window_rect(handle());
  Element* element =
      HitTest(os::x_of_lparam(lparam) - outer.left, os::y_of_lparam(lparam) - outer.top);
  // An element that does not scroll answers -1 and its parent is asked: the notch over a list's
  // scroll bar or header scrolls the list.
  while (element != nullptr) {
    Element* parent = element->parent;
    if (DispatchElementMessage(element, os::WM_MOUSEWHEEL, wparam, lparam) != -1) return;
    element = Alive(parent);
  }
}

void Host::HandleLeftPress(Element* element, WPARAM wparam, LPARAM lparam) {
  const os::Window focus = desktop().focus();
  if (focus != handle()) {
    desktop().send_message(focus, os::WM_KILLFOCUS, 0, 0);
    desktop().set_focus(handle());
    if (Gone(element)) return;
  }
  const bool double_click = wparam == DOUBLECLICK_MARK;
  if (element != nullptr) {
    const LRESULT capture = DispatchElementMessage(element, EXM_QUERYCAPTURE, 0, 0);
    if (Gone(element)) return;
    const bool takes_press = capture != -1 || element->focusable != 0;
    if (takes_press) {
      PressElement(element, wparam, lparam);
      if (Gone(element)) return;
    } else if (double_click && (caption_flags & CF_TITLE) != 0 && CaptionMaximises() &&
               element == title_label.get()) {
      ToggleMaximise();
    }
    // Only a single press drags: a double click on an element that takes no press, the title
    // aside, leaves the window where it is.
    if (pressed_state == 0 && !double_click && drag_move != 0) {
      desktop().send_message(handle(), os::WM_NCLBUTTONDOWN, static_cast<WPARAM>(os::HTCAPTION), 0);
    }
    return;
  }
  if (double_click) {
    if (os::y_of_lparam(lparam) < kCaptionBandHeight && CaptionMaximises()) {
      ToggleMaximise();
    }
  } else if (drag_move != 0) {
    desktop().send_message(handle(), os::WM_NCLBUTTONDOWN, static_cast<WPARAM>(os::HTCAPTION), 0);
  }
}

void Host::PressElement(Element* element, WPARAM wparam, LPARAM lparam) {
  NotifyElementRoutine(mouse_down_routine, handle(), element, wparam, lparam);
  if (Gone(element)) return;
  pressed_state = 1;
  pressed_element = element;
  if (element->focusable != 0 && element != focused_element) {
    Element* old = focused_element;
    focused_element = element;
    keyboard_focus_element = nullptr;
    DispatchElementMessage(old, EXM_KILLFOCUS, wparam, ElementArg(element));
    if (!Gone(old)) NotifyElementRoutine(blur_routine, handle(), old, wparam, lparam);
    if (Gone(element)) return;
    DispatchElementMessage(element, EXM_SETFOCUS, wparam, ElementArg(Alive(old)));
    if (Gone(element)) return;
    NotifyElementRoutine(focus_routine, handle(), element, wparam, lparam);
    if (Gone(element)) return;
  }
  if (wparam == DOUBLECLICK_MARK) {
    NotifyElementRoutine(double_click_routine, handle(), element, wparam, lparam);
    if (Gone(element)) return;
  }
  // Every press that sets the pressed state holds the capture, or its release could be lost
  // outside the window.
  desktop().set_capture(handle());
}

void Host::EnterElement(Element* element, Element* previous, WPARAM wparam, LPARAM lparam) {
  DispatchElementMessage(element, EXM_MOUSEENTER, wparam, ElementArg(previous));
  // An element that its own entering destroyed gets no routine and no tooltip.
  if (Gone(element)) return;
  NotifyElementRoutine(mouse_enter_routine, handle(), element, wparam, lparam);
  if (Gone(element)) return;
  SetElementToolTip(element, nullptr);
}

bool Host::CaptionMaximises() const {
  return (caption_flags & CF_MAXIMIZE) != 0 || caption_maximises != 0;
}

void Host::ToggleMaximise() {
  const os::WPARAM command = desktop().is_zoomed(handle()) ? os::SC_RESTORE : os::SC_MAXIMIZE;
  desktop().post_message(handle(), os::WM_SYSCOMMAND, command, 0);
  desktop().send_message(handle(), os::WM_NCLBUTTONDOWN, static_cast<WPARAM>(os::HTCAPTION), 0);
}

void Host::RelayToToolTip(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  if (!tooltip_window) return;
  const os::Message relayed{.window = handle(),
                            .message = message,
                            .wparam = wparam,
                            .lparam = lparam,
                            .time = desktop().tick_count(),
                            .pt = desktop().cursor_pos()};
  desktop().send_message(tooltip_window, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

}  // namespace directui
