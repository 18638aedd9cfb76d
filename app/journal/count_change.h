#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// The number a result counted: a count read, or a page saying there is none (0). None for any
// other outcome, and for a count that is no whole number.
std::optional<std::int64_t> CountedNumber(RowOutcome outcome, std::string_view count);

// How a count changed since the previous counted result of its keyword (UTF-8): "+1,234",
// "−56" (a minus sign, U+2212), "新" when there was none before, empty when it stayed the same
// or there is no count now.
std::string ChangeText(std::optional<std::int64_t> previous, std::optional<std::int64_t> now);

// Whether a count fell by more than `percent` percent of the previous one.
bool FellBeyond(std::optional<std::int64_t> previous, std::optional<std::int64_t> now,
                double percent);

}  // namespace app
