#pragma once

#include <span>
#include <string>

namespace app {

// The rows as a spreadsheet pastes them: one UTF-8 line a row, "\n" after each, the cells ID,
// 关键词, 收录量 and 状态 apart by tabs; with several engines each engine's count and status,
// in the list's order, as the export has them. A tab or line break inside a cell becomes a space,
// and a text a spreadsheet would take for a formula gets a leading single quote, as in the export.
std::string RowsAsText(std::span<const int> rows);

// The header line RowsAsText's rows go under: ID, 关键词, then each count column's title and
// 状态, apart by tabs, "\n" after it.
std::string RowsHeaderText();

// Ctrl+C and "复制": the selected rows, top to bottom, onto the display's clipboard (under the
// header line with `with_header`, "复制（含表头）"). Nothing selected leaves the clipboard as it
// was; false then, or when the display refuses it.
bool CopySelectedRows(bool with_header = false);

}  // namespace app
