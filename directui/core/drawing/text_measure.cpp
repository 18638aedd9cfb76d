/*
 * Measures text in UTF-16 units. WideLength counts the converted length of an ANSI string, and
 * MeasureTextRange asks the graphics for the bounds of one character range, keeping the region
 * only on request.
 */
#include "directui/core/drawing/text_measure.h"

#include "directui/core/base/ansi_text.h"

namespace directui {

namespace gfx = platform::gfx;

int WideLength(std::string_view ansi_text) {
  return static_cast<int>(AnsiToWide(ansi_text).size());
}

std::optional<MeasuredRange> MeasureTextRange(const gfx::Graphics& graphics,
                                              std::u16string_view text, const gfx::Font* font,
                                              const gfx::StringFormat& format, int first,
                                              int length, const RectF& layout, bool keep_region) {
  if (!graphics.valid() || font == nullptr) return std::nullopt;
  const auto size = static_cast<long long>(text.size());
  // The end is summed as long long so that two large ints cannot wrap past the check. For example,
  // first 3 and length 4 in a text of 6 units ends at 7, which fails.
  if (first < 0 || length < 0 || first + static_cast<long long>(length) > size) {
    return std::nullopt;
  }
  gfx::StringFormat measuring = format;
  measuring.measurable_ranges = {gfx::CharacterRange{first, length}};
  std::vector<gfx::TextRegion> regions =
      graphics.measure_character_ranges(text, *font, layout, measuring);
  // Only one range was asked for, so any other count means no answer.
  if (regions.size() != 1) return std::nullopt;
  MeasuredRange result{regions.front().bounds(), std::nullopt};
  if (keep_region) result.region = std::move(regions.front());
  return result;
}

}  // namespace directui
