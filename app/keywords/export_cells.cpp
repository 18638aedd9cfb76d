/*
 * Turns export values into cell text for a spreadsheet: outcome words, exact numbers, a guard
 * against formulas, and CSV quoting.
 */
#include "app/keywords/export_cells.h"

#include <cstdint>

#include "app/query/page_cell.h"

namespace app {

std::string_view OutcomeWord(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::not_queried:
      return "未查询";
    case RowOutcome::count_read:
      return "成功";
    case RowOutcome::no_count_marker:
      return "无收录量标记";
    case RowOutcome::security_page:
      return "安全验证未通过";
    case RowOutcome::timed_out:
      return "超时";
    case RowOutcome::no_page:
      return "无响应";
    case RowOutcome::blocked:
      return "被拦截";
    case RowOutcome::server_error:
      return "服务器错误";
    case RowOutcome::zero_results:
      return "零结果";
    // Page outcomes take their word from PageOutcomeWord; each other listed outcome has a fixed
    // word.
    case RowOutcome::indexed:
    case RowOutcome::not_indexed:
    case RowOutcome::unreadable_items:
      return PageOutcomeWord(outcome);
  }
  // Only a value outside the listed outcomes reaches this line, and it gets the empty word.
  return {};
}

std::optional<double> ExactNumber(std::string_view text) {
  constexpr std::uint64_t kLargestExact = std::uint64_t{1} << 53;
  // Sixteen digits bound the loop. 2^53 is 9007199254740992, itself sixteen digits, and any
  // sixteen-digit value fits in 64 bits, so the value never overflows before the check after the
  // loop.
  if (text.empty() || text.size() > 16) return std::nullopt;
  // "007" stays text, so its leading zeros are not lost in a number cell.
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > kLargestExact) return std::nullopt;
  return static_cast<double>(value);
}

bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char first = text.front();
  // A spreadsheet skips a leading tab or carriage return and reads on from the next character.
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
         first == '\r';
}

std::string CsvField(std::string_view text) {
  std::string field;
  if (LooksLikeFormula(text)) field += '\'';
  field += text;
  // The guard quote is added before quoting: "=1,2" becomes '=1,2 and then, for its comma,
  // "'=1,2".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace app
