#pragma once

#include <string>
#include <vector>

#include "app/settings/settings_file.h"
#include "directui/controls/list_view_geometry.h"

namespace app {

// The main window as the user left it: group [window] of the settings file.
inline constexpr int kSmallestWindowWidth = 383;
inline constexpr int kSmallestWindowHeight = 343;
inline constexpr int kLargestWindowSide = 10000;
// As narrow as a divider drags a column.
inline constexpr int kNarrowestColumn = directui::list_geometry::kNarrowestDraggedColumn;
inline constexpr int kWidestColumn = 4000;

struct WindowSettings {
  int width = kSmallestWindowWidth;
  int height = kSmallestWindowHeight;
  // The list's column widths, first to last; empty: the widths the window chooses.
  std::vector<int> column_widths{};

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Group [window] of the file at `path` over the defaults. A missing file is no problem; a bad
// value or an unknown key is reported once (one line naming the file, the key and the value)
// and that key keeps its default.
WindowSettings ReadWindowSettings(const std::string& path, const SettingsReport& report);
// From SettingsFilePath(), reports on standard error.
WindowSettings ReadWindowSettings();

// Writes the settings into group [window], keeping the rest of the file. False with a reason in
// `error` when it could not.
bool WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                         std::string& error);

}  // namespace app
