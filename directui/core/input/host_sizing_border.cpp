// Edge sizing of the frameless window.
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "directui/core/input/sizing_zone.h"

namespace directui {

namespace os = platform::os;

// Edges size only a sizable window that is not maximised and has no press held, so a drag that
// began on an element keeps its capture even when it crosses the border.
bool Host::EdgesSize() const {
  return sizable != 0 && pressed_state == 0 && !desktop().is_zoomed(handle());
}

// Returns 1 when a move or left press falls in a sizing zone, and RouteMouse then drops the
// message; 0 lets normal hit testing run.
int Host::HandleSizingBorder(std::uint32_t message, LPARAM lparam) {
  if (message != os::WM_MOUSEMOVE && message != os::WM_LBUTTONDOWN) return 0;
  if (!EdgesSize()) return 0;
  const SizingZone zone =
      ClassifySizingZone(os::x_of_lparam(lparam), os::y_of_lparam(lparam), size.width, size.height);
  if (zone.code == 0) return 0;
  desktop().set_cursor(zone.cursor);
  // The pointer is on the border, not the element: the hovered element gets a leave, and clearing
  // it lets the next move back inside send a fresh enter.
  if (hovered_element != nullptr) {
    DispatchElementMessage(hovered_element, EXM_MOUSELEAVE, 0, 0);
    hovered_element = nullptr;
  }
  if (message == os::WM_LBUTTONDOWN) {
    // The zone's WMSZ code added to SC_SIZE tells the system size loop which edge or corner the
    // press drags.
    desktop().send_message(handle(), os::WM_SYSCOMMAND,
                           os::SC_SIZE | static_cast<WPARAM>(zone.code), 0);
  }
  return 1;
}

// Reads the pointer itself rather than from a message and turns its screen position into window
// coordinates by the window's origin.
std::optional<os::CursorShape> Host::SizingCursorUnderPointer() const {
  if (!EdgesSize()) return std::nullopt;
  const os::Point pointer = desktop().cursor_pos();
  const os::Rect bounds = desktop().window_rect(handle());
  const int x = pointer.x - bounds.left;
  const int y = pointer.y - bounds.top;
  // Only the window's own pixels: the pointer may be anywhere when the message comes.
  if (x < 0 || y < 0 || x >= size.width || y >= size.height) return std::nullopt;
  const SizingZone zone = ClassifySizingZone(x, y, size.width, size.height);
  if (zone.code == 0) return std::nullopt;
  return zone.cursor;
}

}  // namespace directui
