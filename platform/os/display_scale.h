#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// Where a process's scale factor may come from, each as its text; nullopt when not set.
struct ScaleSources {
  std::optional<std::string_view> shoulu_scale;   // SHOULU_SCALE
  std::optional<std::string_view> xft_dpi;        // the X resource Xft.dpi
  std::optional<std::string_view> gdk_scale;      // GDK_SCALE
  std::optional<std::string_view> gdk_dpi_scale;  // GDK_DPI_SCALE
};

inline constexpr double kMinScale = 1.0;
inline constexpr double kMaxScale = 4.0;

struct ScaleDecision {
  double scale = 1.0;
  // One line per source that was set but held no usable number (it was passed over).
  std::string warning;
};

// Device pixels per layout unit: SHOULU_SCALE when it is usable, else Xft.dpi / 96, else
// GDK_SCALE × GDK_DPI_SCALE, else 1; clamped to kMinScale..kMaxScale. A usable value is a
// positive finite decimal number and nothing else.
ScaleDecision DecideScale(const ScaleSources& sources);

// The value of `name` in an X resource database text ("Xft.dpi:\t192\n…"); nullopt when absent.
std::optional<std::string> FindResource(std::string_view database, std::string_view name);

}  // namespace platform::os
