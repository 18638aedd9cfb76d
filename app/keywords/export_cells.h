#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// The cell texts of an export, in UTF-8.

// The status column's word for a row's outcome; empty for a value no run writes.
std::string_view OutcomeWord(RowOutcome outcome);

// The number a cell text stands for when a spreadsheet can hold it exactly: decimal digits
// without a leading zero (or "0"), at most 2^53. Anything else stays text.
std::optional<double> ExactNumber(std::string_view text);

// Whether a spreadsheet would take the text as a formula when it reads it from a CSV file: it
// starts with "=", "+", "-", "@", a tab or a carriage return.
bool LooksLikeFormula(std::string_view text);

// One CSV field: a text a spreadsheet would take as a formula gets a leading single quote;
// fields holding a comma, a double quote, CR or LF are quoted, inner quotes doubled.
std::string CsvField(std::string_view text);

}  // namespace app
