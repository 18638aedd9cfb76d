#pragma once

#include <optional>

#include "directui/core/element/element.h"
#include "platform/os/desktop.h"

namespace directui {

// The element the window's host finds under the screen point (the cursor when none is given);
// null when the window has no host or nothing takes the point.
Element* ElementUnderPointer(platform::os::Desktop& desktop, platform::os::Window window,
                             std::optional<platform::os::Point> screen = std::nullopt);

}  // namespace directui
