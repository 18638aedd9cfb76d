/*
 * Turns the text of up to four scale sources into one scale factor and looks up a named value in
 * an X resource database text. DecideScale tries the sources in a fixed order through Read, which
 * parses with PositiveNumber and appends a line to the shared warning for each set source it
 * cannot use. The first usable source wins, and later sources are never read, so they add no
 * warnings. FindResource works alone, scanning the text line by line for a "name: value" pair.
 */
#include "platform/os/display_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::os {
namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Only fixed decimal notation that fills the whole trimmed text is accepted: " 1.5\n" gives 1.5,
// while "1e2" stops after "1" and fails the end check, and "", "0" and "-2" give nullopt.
std::optional<double> PositiveNumber(std::string_view text) {
  text = Trim(text);
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// The source's number; a set source without one is named in the warning.
std::optional<double> Read(std::optional<std::string_view> text, std::string_view name,
                           std::string& warning) {
  if (!text) return std::nullopt;
  std::optional<double> value = PositiveNumber(*text);
  if (!value) {
    if (!warning.empty()) warning += '\n';
    warning += std::string(name) + "=" + std::string(*text) +
               " is no positive number; the scale factor does not use it";
  }
  return value;
}

}  // namespace

ScaleDecision DecideScale(const ScaleSources& sources) {
  ScaleDecision decision;
  std::optional<double> scale = Read(sources.shoulu_scale, "SHOULU_SCALE", decision.warning);
  if (!scale) {
    // 192 dpi gives 192 / 96 = 2.
    if (auto dpi = Read(sources.xft_dpi, "Xft.dpi", decision.warning)) scale = *dpi / 96.0;
  }
  if (!scale) {
    // Both are read, so a bad value in either is warned about. A missing factor counts as 1:
    // GDK_SCALE=2 alone gives 2, and 2 with GDK_DPI_SCALE=1.5 gives 3.
    const auto gdk = Read(sources.gdk_scale, "GDK_SCALE", decision.warning);
    const auto dpi = Read(sources.gdk_dpi_scale, "GDK_DPI_SCALE", decision.warning);
    if (gdk || dpi) scale = gdk.value_or(1.0) * dpi.value_or(1.0);
  }
  // No usable source gives 1; 0.5 becomes 1 and 6 becomes 4.
  decision.scale = std::clamp(scale.value_or(1.0), kMinScale, kMaxScale);
  return decision;
}

std::optional<std::string> FindResource(std::string_view database, std::string_view name) {
  while (!database.empty()) {
    const std::size_t end = database.find('\n');
    std::string_view line = database.substr(0, end);
    // The last line may lack a newline; it is still examined before the loop ends.
    database = end == std::string_view::npos ? std::string_view{} : database.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The first matching key wins, and key and value are trimmed, so "Xft.dpi:\t192" gives "192".
    if (Trim(line.substr(0, colon)) == name) return std::string(Trim(line.substr(colon + 1)));
  }
  return std::nullopt;
}

}  // namespace platform::os
