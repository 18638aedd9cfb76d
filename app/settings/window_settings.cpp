/*
 * Reads and writes group [window] of the settings file through the generic group reader and
 * writer. Each key and text from the file goes through ApplyWindowSetting, which bounds the window
 * sides and parses the column list; every refusal becomes one report line. Writing turns the
 * struct back into the file's texts, always with width and height, and with columns only when a
 * list is set.
 */
#include "app/settings/window_settings.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace app {
namespace {

constexpr char kGroup[] = "window";
constexpr char kWidthKey[] = "width";
constexpr char kHeightKey[] = "height";
constexpr char kColumnsKey[] = "columns";

// "45,180,120": every width within the bounds, at least one.
std::optional<std::vector<int>> ColumnWidths(std::string_view text) {
  std::vector<int> widths;
  while (true) {
    const std::size_t comma = text.find(',');
    // substr(0, npos) takes the whole rest, so the last width needs no trailing comma. For
    // "45,180,120" the pieces are 45, 180 and 120. One piece below kNarrowestColumn or above
    // kWidestColumn rejects the whole list, not just that width.
    const std::optional<int> width = WholeNumber(text.substr(0, comma), kWidestColumn);
    if (!width || *width < kNarrowestColumn) return std::nullopt;
    widths.push_back(*width);
    if (comma == std::string_view::npos) return widths;
    text.remove_prefix(comma + 1);
  }
}

std::string FormatColumnWidths(const std::vector<int>& widths) {
  std::string text;
  for (const int width : widths) {
    if (!text.empty()) text += ',';
    text += std::to_string(width);
  }
  return text;
}

// Why the value is not taken; none when it was.
std::optional<std::string> ApplyWindowSetting(WindowSettings& settings, std::string_view key,
                                              std::string_view value) {
  if (key == kWidthKey || key == kHeightKey) {
    const bool width = key == kWidthKey;
    const int least = width ? kSmallestWindowWidth : kSmallestWindowHeight;
    const std::optional<int> pixels = WholeNumber(value, kLargestWindowSide);
    // The field is left untouched on refusal, so on a freshly made WindowSettings it keeps the
    // smallest size that the message names.
    if (!pixels || *pixels < least) {
      return "is not a whole number of pixels from " + std::to_string(least) + " to " +
             std::to_string(kLargestWindowSide) + "; using " + std::to_string(least);
    }
    (width ? settings.width : settings.height) = *pixels;
    return std::nullopt;
  }
  if (key == kColumnsKey) {
    // The list replaces the old one only when every piece parses; a bad list keeps column_widths
    // as it was, empty by default.
    std::optional<std::vector<int>> widths = ColumnWidths(value);
    if (!widths) {
      return "is not a list of column widths in pixels (" + std::to_string(kNarrowestColumn) +
             " to " + std::to_string(kWidestColumn) +
             ", separated by commas); using the window's own";
    }
    settings.column_widths = std::move(*widths);
    return std::nullopt;
  }
  return "is not a setting; ignored";
}

}  // namespace

WindowSettings ReadWindowSettings(const std::string& path, const SettingsReport& report) {
  WindowSettings settings;
  // A file that cannot be read is reported once, by the reading of [query].
  std::string unread;
  // The reader's result and its error text are both dropped. An unreadable file therefore yields
  // the defaults here without a second report.
  ReadSettingsGroup(
      path, kGroup,
      [&](const std::string& name, const std::string& text) {
        if (std::optional<std::string> problem = ApplyWindowSetting(settings, name, text)) {
          // A report reads, for example: <path>: [window] width = "100" is not a whole number of
          // pixels from 383 to 10000; using 383.
          report(path + ": [window] " + name + " = \"" + text + "\" " + *problem);
        }
      },
      unread);
  return settings;
}

WindowSettings ReadWindowSettings() {
  return ReadWindowSettings(SettingsFilePath(), [](const std::string& line) {
    std::fprintf(stderr, "shoulu: %s\n", line.c_str());
  });
}

bool WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                         std::string& error) {
  std::vector<std::pair<std::string, std::string>> values = {
      {kWidthKey, std::to_string(settings.width)}, {kHeightKey, std::to_string(settings.height)}};
  // An empty list is not written, so the default "window chooses" state never appears in the file
  // as an empty value.
  if (!settings.column_widths.empty()) {
    values.emplace_back(kColumnsKey, FormatColumnWidths(settings.column_widths));
  }
  return WriteSettingsGroup(path, kGroup, values, error);
}

}  // namespace app
