#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/display_backend.h"

namespace platform::os {

// The display backend a program runs on, picked by name ("x11", "headless"). The one place that
// knows every backend: adding one is a row in its table, and the application sees only
// DisplayBackend.
struct DisplayChoice {
  std::unique_ptr<DisplayBackend> backend;  // null when the chosen display could not be opened
  std::string name;                         // the backend that was chosen
  double scale = 1.0;                       // device pixels per unit (see DecideScale)
  std::string warning;  // one line when the setting named no backend and the default was taken
  std::string error;    // one line saying why, when there is no backend
};

inline constexpr std::string_view kDefaultDisplayBackend = "x11";

// Opens the backend `setting` names; an absent or empty setting means the default, an unknown
// name is reported in `warning` and the default is opened instead. The scale factor is decided
// from the environment and the display's resources (DecideScale); at a scale other than 1 the
// backend works in units over a display in device pixels (ScaledDisplay). A source of the scale
// that held no number is reported in `warning` too.
DisplayChoice OpenDisplayBackend(std::optional<std::string_view> setting);

// The names OpenDisplayBackend knows, the default first.
std::vector<std::string_view> DisplayBackendNames();

}  // namespace platform::os
