#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The engine's plain result page for a keyword (code page 936): the search home address
// (SHOULU_SEARCH_HOME's stand-in when set) with "/s?wd=" and the keyword's UTF-8,
// percent-encoded.
std::string ResultPageAddress(std::string_view keyword);

// The keyword's result page on the engine of the list's count column `engine` (from 0): Baidu's
// as ResultPageAddress gives it, another's from its engine file. Empty when its file is gone.
std::string EngineResultPageAddress(std::string_view keyword, int engine);

// What a row opens in the browser, for a double click on a cell of `column` (or Enter, with
// the keyword's column): the count cell's text when it is itself a web address (IsWebAddress;
// the cell holds text cut from a server's page, anything else there never reaches the opener),
// else, for the keyword and count columns, the keyword's result page. A count cell is its own
// engine's; the keyword and ID cells are the first engine's. Empty: nothing opens.
std::string RowPageAddress(int row, int column);

// KeywordList's double click: the row and column under the press (`point`, the press's lparam
// in window coordinates) open their page, if any.
void OnListDoubleClickAt(std::intptr_t point);

// Enter on the list: the selected rows' pages, top to bottom, at most kMostPagesAtOnce of them
// (a whole list selected must not flood the browser); the rest are named on standard error.
inline constexpr int kMostPagesAtOnce = 10;
void OpenSelectedRowPages();

}  // namespace app
