/*
 * Asks the server where the pointer is relative to a window, keeping the child, root position and
 * mask, and dropping the window-relative coordinates.
 */
#include "platform/os/x11/pointer_query.h"

namespace platform::os::x11 {

std::optional<PointerQuery> QueryPointer(Display* display, XWindow window) {
  XWindow root = None;
  PointerQuery query;
  int x = 0;
  int y = 0;
  if (!XQueryPointer(display, window, &root, &query.child, &query.root.x, &query.root.y, &x, &y,
                     &query.mask)) {
    return std::nullopt;
  }
  return query;
}

}  // namespace platform::os::x11
