/*
 * Finds the element at a screen point, or at the cursor by default. The point is made relative to
 * the window's rectangle and the window's host hit-tests it; without a host the result is null.
 */
#include "directui/controls/popup_menu_pointer.h"

#include "directui/core/host/host.h"
#include "directui/core/host/window_host_lookup.h"

namespace directui {

Element* ElementUnderPointer(platform::os::Desktop& desktop, platform::os::Window window,
                             std::optional<platform::os::Point> screen) {
  const Host* host = GetWindowHostObject<Host>(desktop, window);
  if (host == nullptr) return nullptr;
  const platform::os::Point at = screen.value_or(desktop.cursor_pos());
  const platform::os::Rect bounds = desktop.window_rect(window);
  // For example, the cursor at (500, 300) with the window at (400, 200) hit-tests (100, 100).
  return host->HitTest(at.x - bounds.left, at.y - bounds.top);
}

}  // namespace directui
