/*
 * Handles the messages sent to a host window. An optional filter routine may answer first; then
 * the switch sends each message to a host handler or to the focused, hovered or pressed element,
 * and most cases end by passing it on to the window procedure the host replaced. The handlers
 * share the host's element pointers, its mouse tracking flag and its pressed state. Element
 * addresses taken from message parameters go through Alive, so a destroyed element gets nothing.
 */
#include <optional>

#include "directui/core/element/compose.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/redraw_queue.h"
#include "directui/core/host/caption_elements.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_surfaces.h"
#include "directui/core/host/work_area.h"
#include "platform/os/window_placement.h"

namespace directui {

namespace os = platform::os;

namespace {

// Reinterprets a message parameter as an element address and checks nothing; callers rely on Alive
// to turn a stale address into null.
Element* ElementParam(std::uintptr_t value) {
  return reinterpret_cast<Element*>(value);
}

// Kind 0 stands for no element, so a routine given no element still receives a kind.
int KindOf(const Element* element) {
  return element != nullptr ? element->kind : 0;
}

// Keyboard and command messages that the default branch hands straight to the focused element.
bool IsFocusedElementInput(std::uint32_t message) {
  switch (message) {
    case os::WM_KEYUP:
    case os::WM_CHAR:
    case os::WM_SYSKEYDOWN:
    case os::WM_SYSKEYUP:
    case os::WM_IME_COMPOSITION:
    case os::WM_COMMAND:
      return true;
    default:
      return false;
  }
}

// Button messages with no case of their own, which the default branch sends to HandleMouse.
bool IsMouseButton(std::uint32_t message) {
  return message == os::WM_LBUTTONDOWN || message == os::WM_LBUTTONUP ||
         message == os::WM_RBUTTONDOWN || message == os::WM_RBUTTONUP;
}

}  // namespace

// Messages whose case breaks out of the switch fall through to PassOn at the end. Cases that
// return skip it, and then the previous procedure never sees the message.
LRESULT Host::WindowProc(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  const auto self_window = os::window_to_param(handle());
  // The filter sees each message before the host does. Any answer other than -1 ends handling and
  // becomes the window's result, so -1 means the filter did not handle it.
  if (message_filter) {
    const RoutineArg answer =
        CallRoutine(message_filter, self_window, message, static_cast<RoutineArg>(wparam), lparam);
    if (answer != -1) return answer;
  }
  switch (message) {
    case os::WM_DESTROY: {
      // The previous procedure is read before Detach runs, so the destroy still reaches the
      // procedure the host replaced, whatever Detach does to the host's state.
      const os::WindowProc previous = previous_window_proc;
      Detach();
      return desktop().call_window_proc(previous, handle(), message, wparam, lparam);
    }
    case os::WM_SIZE:
      HandleSize(wparam, lparam);
      break;
    case os::WM_ACTIVATE:
      return OnActivate(wparam, lparam);
    case os::WM_SETTEXT:
      return OnSetText(wparam, lparam);
    case os::WM_PAINT:
      PaintFromSurface();
      break;
    case os::WM_CLOSE:
      // Closing here only plays the effect and hides the window; the message then still goes on to
      // the previous procedure.
      PlayCloseEffect();
      desktop().show_window(handle(), os::SW_HIDE);
      break;
    case os::WM_SETCURSOR:
      return OnSetCursor(wparam, lparam);
    case os::WM_NCACTIVATE:
      // The message is answered with 1 here and never reaches the previous procedure.
      return 1;
    case os::WM_GETMINMAXINFO:
      return OnGetMinMaxInfo(lparam);
    case os::WM_STYLECHANGED: {
      // The dialog-frame and border bits are stripped again on each style change, which keeps the
      // window frameless; set_style is called only when one of those bits is set.
      const std::uint32_t style = desktop().style(handle());
      const std::uint32_t frame = os::WS_DLGFRAME | os::WS_BORDER;
      if ((style & frame) != 0) desktop().set_style(handle(), style & ~frame);
      break;
    }
    case os::WM_NCCALCSIZE:
      // With wparam 1 the answer is 1 and the previous procedure is not asked; any other wparam
      // passes it on.
      if (wparam == 1) return 1;
      break;
    case os::WM_KEYDOWN:
      HandleKeyDown(message, wparam, lparam);
      break;
    case os::WM_SYSCHAR:
      // A mnemonic that found its element consumes the Alt+letter; otherwise the message goes on.
      if (HandleMnemonic(message, wparam, lparam) != 0) return 0;
      break;
    case os::WM_SYSKEYDOWN:
      // F10 is a system key though no Alt is held: a shortcut may be bound to it.
      if (RunShortcut(wparam)) return 0;
      // A system key that no shortcut took goes to the focused element, then on to the previous
      // procedure.
      DispatchElementMessage(focused_element, message, wparam, lparam);
      break;
    case os::WM_MOUSEMOVE:
      // Leave tracking is requested once per entry. mouse_tracking stays 1 until WM_MOUSELEAVE
      // clears it, and stays 0 when the request fails, so the next move tries again.
      if (mouse_tracking == 0) mouse_tracking = desktop().track_mouse_leave(handle()) ? 1 : 0;
      HandleMouse(message, wparam, lparam);
      break;
    case os::WM_LBUTTONDBLCLK:
      // A double click is replayed synchronously as a press carrying DOUBLECLICK_MARK in wparam,
      // so presses take one path and can still tell the second click by the mark.
      desktop().send_message(handle(), os::WM_LBUTTONDOWN, DOUBLECLICK_MARK, lparam);
      return 0;
    case os::WM_MOUSEWHEEL:
      RouteWheel(wparam, lparam);
      break;
    case os::WM_MOUSELEAVE:
      return OnMouseLeave(wparam, lparam);
    case os::WM_TIMER:
      return OnTimer(wparam, lparam);
    case EXM_DELIVER:
      return DeliverElementMessage(*this, wparam, lparam);
    case EXM_SETHOTKEY:
      return SetHotkey(ElementParam(wparam), static_cast<std::uint32_t>(lparam));
    case EXM_SETFOCUS:
      // lparam names the element; Alive turns a destroyed one into null, which SetFocusElement
      // ignores. False means the focus is not a keyboard focus.
      SetFocusElement(Alive(ElementParam(static_cast<std::uintptr_t>(lparam))), false);
      break;
    case EXM_UPDATELAYERED:
      return OnUpdateLayered(wparam, lparam);
    case EXM_INVALIDATE:
      return OnInvalidate(wparam, lparam);
    case EXM_BOUNDSCHANGED:
      return OnBoundsChanged(wparam, lparam);
    default:
      if (IsFocusedElementInput(message)) {
        DispatchElementMessage(focused_element, message, wparam, lparam);
      } else if (IsMouseButton(message)) {
        HandleMouse(message, wparam, lparam);
      }
      break;
  }
  return PassOn(message, wparam, lparam);
}

LRESULT Host::PassOn(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  // The queue is flushed on this thread only, so a busy queue means this message arrived from
  // inside that flush: waiting for it to go idle could never end. It is passed on at once.
  return desktop().call_window_proc(previous_window_proc, handle(), message, wparam, lparam);
}

LRESULT Host::OnActivate(WPARAM wparam, LPARAM lparam) {
  // The high word tells whether the window is minimised; the low word is the state.
  if (os::low_word(wparam) == os::WA_INACTIVE) {
    // On deactivation the hovered element is told the mouse left. A press in progress is
    // cancelled: the pressed element loses focus, capture is released and pressed_state is reset.
    DispatchElementMessage(hovered_element, EXM_MOUSELEAVE, wparam, lparam);
    if (pressed_state != 0) {
      DispatchElementMessage(pressed_element, EXM_KILLFOCUS, wparam, lparam);
      desktop().release_capture();
      pressed_state = 0;
    }
  } else if (pressed_element != nullptr) {
    // On activation an element still recorded as pressed gets its focus back.
    DispatchElementMessage(pressed_element, EXM_SETFOCUS, wparam, lparam);
  }
  return PassOn(os::WM_ACTIVATE, wparam, lparam);
}

LRESULT Host::OnSetText(WPARAM wparam, LPARAM lparam) {
  // The previous procedure stores the text first. The title label is updated only when that
  // procedure answered 1 and a label and setter exist.
  const LRESULT result =
      desktop().call_window_proc(previous_window_proc, handle(), os::WM_SETTEXT, wparam, lparam);
  const auto& set_title_text = CaptionElementRegistry().set_title_text;
  if ((caption_flags & CF_TITLE) != 0 && result == 1 && title_label && set_title_text &&
      lparam != 0) {
    // lparam carries a null-terminated UTF-16 string, which is copied into the label's own string.
    set_title_text(*title_label, std::u16string(reinterpret_cast<const char16_t*>(lparam)));
  }
  return result;
}

LRESULT Host::OnSetCursor(WPARAM wparam, LPARAM lparam) {
  // wparam names the window under the cursor; a message for any other window goes on untouched.
  if (os::window_from_param(static_cast<std::intptr_t>(wparam)) != handle()) {
    return PassOn(os::WM_SETCURSOR, wparam, lparam);
  }
  // Resting in an edge zone keeps the sizing cursor the last mouse move showed.
  if (const std::optional<os::CursorShape> sizing = SizingCursorUnderPointer()) {
    desktop().set_cursor(*sizing);
    return 1;
  }
  // An element's own cursor wins over the host default, and CursorShape::none means the element
  // has none. Returning 1 ends the message here.
  const bool own = hovered_element != nullptr && hovered_element->cursor != os::CursorShape::none;
  desktop().set_cursor(own ? hovered_element->cursor : default_cursor);
  return 1;
}

LRESULT Host::OnGetMinMaxInfo(LPARAM lparam) {
  auto* info = reinterpret_cast<os::MinMaxInfo*>(lparam);
  if (info == nullptr) return 0;
  const WorkArea area = GetWorkArea(desktop());
  // The maximised window's shadow margin lies outside the work area.
  info->max_size = {area.width + 14, area.height + 14};
  info->max_position = {area.left - 7, area.top - 7};
  if (caption_flags == 0) {
    info->min_track_size = {21, 20};
  } else {
    const int buttons = static_cast<int>(caption_buttons.size());
    const int close = (caption_flags & CF_CLOSE) != 0 ? 11 : 0;
    // For example, three caption buttons with the close flag give a minimum width of 28 × 3 + 11 +
    // 35 + 1 = 131 and a height of 38.
    info->min_track_size = {28 * buttons + close + 35 + 1, 38};
  }
  // The window's own procedure may ask for more: a window whose contents need room.
  return PassOn(os::WM_GETMINMAXINFO, 0, lparam);
}

LRESULT Host::OnMouseLeave(WPARAM wparam, LPARAM lparam) {
  // This message ends the tracking, so the flag is cleared and the next move asks for tracking
  // again.
  mouse_tracking = 0;
  desktop().release_capture();
  if (Element* left = hovered_element) {
    DispatchElementMessage(left, EXM_MOUSELEAVE, wparam, lparam);
    // The leave handler may have destroyed the element, so the routine is called only when it
    // still lives; the hover is dropped either way.
    if (!Gone(left)) {
      CallRoutine(mouse_leave_routine, os::window_to_param(handle()),
                  reinterpret_cast<RoutineArg>(left), 0, 0, KindOf(left));
    }
    hovered_element = nullptr;
  }
  return PassOn(os::WM_MOUSELEAVE, wparam, lparam);
}

LRESULT Host::OnTimer(WPARAM wparam, LPARAM lparam) {
  // Redraw-queue timers are consumed here and not passed on; any other identifier is taken as an
  // element address.
  if (RedrawQueue(redraw_queue).OnTimer(static_cast<std::uintptr_t>(wparam))) return 0;
  // A stray identifier, or one of an element destroyed since, reaches no one.
  DispatchElementMessage(Alive(ElementParam(wparam)), os::WM_TIMER, wparam, lparam);
  return PassOn(os::WM_TIMER, wparam, lparam);
}

LRESULT Host::OnUpdateLayered(WPARAM wparam, LPARAM lparam) {
  if (!offscreen.empty()) {
    // The whole offscreen surface goes to the layered window at full opacity (255). With no
    // surface yet nothing is pushed, but the message still goes on.
    desktop().update_layered_window(handle(), SurfaceView(offscreen), std::nullopt, 255);
  }
  return PassOn(EXM_UPDATELAYERED, wparam, lparam);
}

LRESULT Host::OnInvalidate(WPARAM wparam, LPARAM lparam) {
  // wparam also reaches QueueRedraw; with wparam 1 the message ends here instead of going on.
  const RectF area = TakeInvalidatedArea(wparam, lparam);
  QueueRedraw(area, static_cast<int>(wparam));
  if (wparam == 1) return 0;
  return PassOn(EXM_INVALIDATE, wparam, lparam);
}

LRESULT Host::OnBoundsChanged(WPARAM wparam, LPARAM lparam) {
  Element* element = Alive(ElementParam(wparam));
  // The element is told first, and its handler may destroy it; hence the second Alive check. The
  // answer is always 1.
  DispatchElementMessage(element, EXM_BOUNDSCHANGED, 0, 0);
  if (lparam != 1 || Alive(element) == nullptr) return 1;
  // A busy host keeps both areas for the end of its busy state: the one who set the flag may be
  // further up this thread's stack, so the element must not wait for it.
  ComposeArea(this, element->previous_bounds, nullptr, true);
  ComposeArea(this, element->bounds, nullptr, true);
  return 1;
}

}  // namespace directui
