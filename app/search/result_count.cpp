#include "app/search/result_count.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "web/code_page_text.h"
#include "web/text_between.h"

namespace app {
namespace {

// The page markers in code page 936, the pages' text after conversion.
struct PageMarkers {
  std::string security = web::Utf8ToGbk("百度安全验证");
  std::string about_count = web::Utf8ToGbk(">百度为您找到相关结果约");
  std::string count = web::Utf8ToGbk(">百度为您找到相关结果");
  std::string unit = web::Utf8ToGbk("个");
};

const PageMarkers& Markers() {
  static const PageMarkers markers;
  return markers;
}

}  // namespace

bool IsSecurityPage(std::string_view page) {
  return page.find(Markers().security) != std::string_view::npos;
}

std::string ResultCount(std::string_view page) {
  const PageMarkers& markers = Markers();
  std::string value = web::TextBetween(page, markers.about_count, markers.unit);
  if (value.empty()) value = web::TextBetween(page, markers.count, markers.unit);
  std::erase(value, ',');
  return value;
}

namespace {

constexpr std::string_view kTenThousand = "\xE4\xB8\x87";     // 万
constexpr std::string_view kHundredMillion = "\xE4\xBA\xBF";  // 亿
constexpr char kTenThousandMark = 'w';
constexpr char kHundredMillionMark = 'y';

// The count's characters that carry meaning, in order: digits, '.' and a mark for each unit;
// none when anything else is there.
std::optional<std::string> CountCharacters(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const char c = text.front();
    if ((c >= '0' && c <= '9') || c == '.') {
      kept += c;
      text.remove_prefix(1);
    } else if (c == '<') {
      // A tag such as <b> or </em> around or inside the number; one left open is no number.
      const std::size_t end = text.find('>');
      if (end == std::string_view::npos) return std::nullopt;
      text.remove_prefix(end + 1);
    } else if (c == ',' || c == ' ' || c == '\t' || c == '\'') {
      text.remove_prefix(1);
    } else if (text.starts_with("\xC2\xA0")) {  // no-break space
      text.remove_prefix(2);
    } else if (text.starts_with("&nbsp;")) {
      text.remove_prefix(6);
    } else if (text.starts_with("\xEF\xBC\x8C")) {  // full-width comma
      text.remove_prefix(3);
    } else if (text.starts_with(kTenThousand)) {
      kept += kTenThousandMark;
      text.remove_prefix(kTenThousand.size());
    } else if (text.starts_with(kHundredMillion)) {
      kept += kHundredMillionMark;
      text.remove_prefix(kHundredMillion.size());
    } else {
      return std::nullopt;
    }
  }
  return kept;
}

// Counts beyond this are no page's; it keeps the sums below in 64 bits.
constexpr std::uint64_t kLargestCount = 1'000'000'000'000'000'000ull;

// "1.2" times `unit`, when that is a whole number.
std::optional<std::uint64_t> Times(std::string_view number, std::uint64_t unit) {
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty()) ||
      fraction.find('.') != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : whole) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > kLargestCount) return std::nullopt;
  }
  if (value > kLargestCount / unit) return std::nullopt;
  value *= unit;
  std::uint64_t place = unit;
  for (const char c : fraction) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (place % 10 != 0) {
      // A digit below the unit's ones: only a zero leaves a whole number.
      if (digit != 0) return std::nullopt;
      continue;
    }
    place /= 10;
    value += digit * place;
  }
  return value;
}

// "1亿2000万", "1.2万", "3亿": parts with falling units, the last one maybe without a unit, each
// part after the first less than the unit before it.
std::string WithUnits(std::string_view kept) {
  std::uint64_t total = 0;
  std::uint64_t last_unit = 0;  // 0: no part yet
  while (!kept.empty()) {
    constexpr char kMarks[] = {kTenThousandMark, kHundredMillionMark, '\0'};
    const std::size_t mark = kept.find_first_of(kMarks);
    const std::string_view number = kept.substr(0, mark);
    std::uint64_t unit = 1;
    if (mark != std::string_view::npos) {
      unit = kept[mark] == kHundredMillionMark ? 100'000'000u : 10'000u;
    }
    // A unit after a smaller one ("2万3亿") or a decimal without a unit is no count.
    if (last_unit != 0 && unit >= last_unit) return {};
    if (unit == 1 && number.find('.') != std::string_view::npos) return {};
    const std::optional<std::uint64_t> part = Times(number, unit);
    if (!part || *part > kLargestCount - total) return {};
    // A part below a larger unit stays below it: "1万20000" is no count.
    if (last_unit != 0 && *part >= last_unit) return {};
    total += *part;
    last_unit = unit;
    kept.remove_prefix(mark == std::string_view::npos ? kept.size() : mark + 1);
  }
  return std::to_string(total);
}

}  // namespace

std::string CountDigits(std::string_view text) {
  const std::optional<std::string> kept = CountCharacters(text);
  if (!kept) return {};
  if (kept->find_first_not_of("0123456789") == std::string::npos) return *kept;
  return WithUnits(*kept);
}

}  // namespace app
