#include "directui/core/host/window_host_lookup.h"

namespace directui {

// Finds the host bound to a window by reading the window's host property.
std::intptr_t GetWindowHost(const platform::os::Desktop& desktop, platform::os::Window window) {
  return desktop.get_prop(window, kWindowHostProperty);
}

}  // namespace directui
