/*
 * Maps UTF-16 text from traditional to simplified Chinese one character at a time, by binary
 * search in the generated table of code-point pairs, read in place as an array of Mapping.
 * Surrogate pairs are joined into one code point before the lookup and split again when written
 * out; characters the table lacks pass through unchanged.
 */
#include "platform/text/table_chinese_script.h"

#include <algorithm>
#include <span>

#include "platform/text/code_page_tables.h"

namespace platform::text::table {
namespace {

struct Mapping {
  char32_t traditional;
  char32_t simplified;
};

std::span<const Mapping> Mappings() {
  // Reading the flat char32_t array as Mapping pairs holds only while the struct has no padding.
  static_assert(sizeof(Mapping) == 2 * sizeof(char32_t));
  return {reinterpret_cast<const Mapping*>(tables::kSimplifiedOf), tables::kSimplifiedOfCount};
}

char32_t Simplified(char32_t c) {
  const std::span<const Mapping> mappings = Mappings();
  // Needs the table sorted by traditional code point; found is the first entry not below c.
  const auto found = std::lower_bound(
      mappings.begin(), mappings.end(), c,
      [](const Mapping& mapping, char32_t wanted) { return mapping.traditional < wanted; });
  return found != mappings.end() && found->traditional == c ? found->simplified : c;
}

void Append(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  // For U+20000: 0x20000 - 0x10000 = 0x10000, so the high unit is 0xD800 + 0x40 = 0xD840 and the
  // low one 0xDC00.
  out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
}

}  // namespace

std::u16string TraditionalToSimplified(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() &&
                      text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
    if (!pair) {
      // A lone surrogate stays as it is.
      Append(unit >= 0xD800 && unit <= 0xDFFF ? unit : Simplified(unit), result);
      continue;
    }
    // Reverses the split: 0xD840, 0xDC00 gives 0x10000 + (0x40 << 10) = 0x20000.
    const char32_t c =
        0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    Append(Simplified(c), result);
    // Skips the low unit, already taken into c.
    ++at;
  }
  return result;
}

}  // namespace platform::text::table
