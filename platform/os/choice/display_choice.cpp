/*
 * Picks a display backend by name from a table of name and open-function rows, opens it, and wraps
 * it for scaling. An unknown name falls back to the default with a warning; a backend that fails
 * to open is reported in `error` instead of being thrown. Once a backend is open, DecideScaleOf
 * combines the display's Xft.dpi resource with the scale variables of the environment and wraps
 * the backend in ScaledDisplay when the scale is not 1.
 */
#include "platform/os/choice/display_choice.h"

#include <cstdlib>
#include <span>

#include "platform/os/display_scale.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/scaled_display.h"
#include "platform/os/x11/x11_backend.h"

namespace platform::os {
namespace {

// `error` is read only when `backend` is null.
struct Opened {
  std::unique_ptr<DisplayBackend> backend;
  std::string error;
};

struct BackendEntry {
  std::string_view name;
  Opened (*open)();
};

Opened OpenX11() {
  x11::X11BackendOpenResult opened = x11::OpenX11Backend();
  return {std::move(opened.backend), std::move(opened.error)};
}

Opened OpenHeadless() {
  return {std::make_unique<headless::HeadlessDisplay>(), {}};
}

// The default first.
constexpr BackendEntry kBackends[] = {
    {"x11", OpenX11},
    {"headless", OpenHeadless},
};

// A linear search over the table; null for a name it lacks.
const BackendEntry* Find(std::string_view name) {
  for (const BackendEntry& entry : kBackends) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string KnownNames() {
  std::string names;
  for (const BackendEntry& entry : kBackends) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

// nullopt tells an unset variable apart from one set to "".
std::optional<std::string_view> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void DecideScaleOf(DisplayChoice& choice) {
  // The resource database comes from the opened backend, so the dpi is the display's own.
  const std::string database = choice.backend->resource_database();
  const std::optional<std::string> dpi = FindResource(database, "Xft.dpi");
  const ScaleDecision decision = DecideScale({.shoulu_scale = Variable("SHOULU_SCALE"),
                                              .xft_dpi = dpi,
                                              .gdk_scale = Variable("GDK_SCALE"),
                                              .gdk_dpi_scale = Variable("GDK_DPI_SCALE")});
  if (!decision.warning.empty()) {
    // A backend warning already present stays first, each warning on its own line.
    if (!choice.warning.empty()) choice.warning += '\n';
    choice.warning += decision.warning;
  }
  choice.scale = decision.scale;
  if (decision.scale != 1.0) {
    // The original backend is moved into the wrapper, which from now on owns it.
    choice.backend = std::make_unique<ScaledDisplay>(std::move(choice.backend), decision.scale);
  }
}

}  // namespace

DisplayChoice OpenDisplayBackend(std::optional<std::string_view> setting) {
  DisplayChoice choice;
  // The default is one of the table's rows, so `entry` is never null here.
  const BackendEntry* entry = Find(kDefaultDisplayBackend);
  // An empty setting is treated like an absent one, with no warning.
  if (setting && !setting->empty()) {
    if (const BackendEntry* named = Find(*setting)) {
      entry = named;
    } else {
      choice.warning = "SHOULU_BACKEND=" + std::string(*setting) + " names no display backend (" +
                       KnownNames() + "); using " + std::string(kDefaultDisplayBackend);
    }
  }
  choice.name = entry->name;
  Opened opened = entry->open();
  choice.backend = std::move(opened.backend);
  if (!choice.backend) {
    // The open function's own message is preferred; otherwise the message reads, for example, "the
    // x11 display could not be opened".
    choice.error = opened.error.empty() ? "the " + choice.name + " display could not be opened"
                                        : std::move(opened.error);
    // With no backend the scale is left at 1.0 and nothing is wrapped.
    return choice;
  }
  DecideScaleOf(choice);
  return choice;
}

std::vector<std::string_view> DisplayBackendNames() {
  std::vector<std::string_view> names;
  for (const BackendEntry& entry : kBackends) names.push_back(entry.name);
  return names;
}

}  // namespace platform::os
