#pragma once

#include <optional>

#include "platform/os/geometry.h"
#include "platform/os/x11/xlib.h"

namespace platform::os::x11 {

// Where the pointer is, asked of the server relative to one window.
struct PointerQuery {
  XWindow child = None;  // the child of the window the pointer lies in; None when in none
  Point root{};          // on the screen
  unsigned mask = 0;     // modifiers and buttons held
};

// nullopt when the pointer is on another screen than the window.
std::optional<PointerQuery> QueryPointer(Display* display, XWindow window);

}  // namespace platform::os::x11
