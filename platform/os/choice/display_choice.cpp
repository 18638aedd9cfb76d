#include "platform/os/choice/display_choice.h"

#include <span>

#include "platform/os/headless/headless_display.h"
#include "platform/os/x11/x11_backend.h"

namespace platform::os {
namespace {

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

}  // namespace

DisplayChoice OpenDisplayBackend(std::optional<std::string_view> setting) {
  DisplayChoice choice;
  const BackendEntry* entry = Find(kDefaultDisplayBackend);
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
    choice.error = opened.error.empty() ? "the " + choice.name + " display could not be opened"
                                        : std::move(opened.error);
  }
  return choice;
}

std::vector<std::string_view> DisplayBackendNames() {
  std::vector<std::string_view> names;
  for (const BackendEntry& entry : kBackends) names.push_back(entry.name);
  return names;
}

}  // namespace platform::os
