/*
 * Turns a journal's count text into numbers and compares a keyword's count with its previous one.
 * ChangeText gives the change as display text, and FellBeyond tests whether the count fell by more
 * than a given percentage.
 */
#include "app/journal/count_change.h"

#include <charconv>

namespace app {
namespace {

// Digits with a comma between each group of three: 1234567 is "1,234,567".
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas go in from the right: "1234567" gets one at 4 and then at 1, giving "1,234,567";
  // numbers of three digits or fewer get none.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

std::optional<std::int64_t> CountedNumber(RowOutcome outcome, std::string_view count) {
  // A page saying there are no results counts as 0, whatever the count text holds.
  if (outcome == RowOutcome::zero_results) return 0;
  if (outcome != RowOutcome::count_read || count.empty()) return std::nullopt;
  std::int64_t value = 0;
  // A count written with separators, such as "1,234", stops at the comma and is refused by the end
  // check.
  const auto [end, failed] = std::from_chars(count.data(), count.data() + count.size(), value);
  if (failed != std::errc() || end != count.data() + count.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

std::string ChangeText(std::optional<std::int64_t> previous, std::optional<std::int64_t> now) {
  if (!now) return {};
  if (!previous) return "新";
  if (*now > *previous) return "+" + Grouped(static_cast<std::uint64_t>(*now - *previous));
  if (*now < *previous) return "\u2212" + Grouped(static_cast<std::uint64_t>(*previous - *now));
  return {};
}

bool FellBeyond(std::optional<std::int64_t> previous, std::optional<std::int64_t> now,
                double percent) {
  if (!previous || !now || *previous <= 0 || *now >= *previous) return false;
  // Compared by multiplying rather than dividing: previous 200, now 150 and percent 20 give 5000 >
  // 4000, so true; percent 25 gives 5000 > 5000, which is false, so a fall of exactly the
  // percentage does not count.
  return static_cast<double>(*previous - *now) * 100.0 > percent * static_cast<double>(*previous);
}

}  // namespace app
