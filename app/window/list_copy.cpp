/*
 * Turns KeywordList rows into tab-separated UTF-8 text and puts it on the display's clipboard.
 * Every cell is converted from the list's GBK text and passed through AppendCell; RowsHeaderText
 * gives the matching header from the column titles, and CopySelectedRows joins header and rows for
 * the selection.
 */
#include "app/window/list_copy.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/keywords/export_cells.h"
#include "app/query/row_outcome.h"
#include "app/startup/globals.h"
#include "app/window/keyword_list_columns.h"
#include "directui/core/base/ansi_text.h"
#include "platform/os/messages.h"
#include "web/code_page_text.h"

namespace app {
namespace {

namespace os = platform::os;

void AppendCell(std::string& text, std::string_view utf8) {
  // The leading single quote makes a spreadsheet show the text as typed instead of computing it.
  if (LooksLikeFormula(utf8)) text += '\'';
  // Tabs and line breaks would split the cell or the row on paste, so each becomes a space.
  for (const char c : utf8) text += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

std::string RowsAsText(std::span<const int> rows) {
  std::string text;
  if (!KeywordList) return text;
  // One count column per engine after the keyword's, as the export has them.
  const int engines = std::max(1, KeywordList->GetColumnCount() - kCountColumn + 1);
  for (const int row : rows) {
    AppendCell(text, web::GbkToUtf8(KeywordList->GetCellText(row, kIdColumn)));
    text += '\t';
    AppendCell(text, web::GbkToUtf8(KeywordList->GetCellText(row, kKeywordColumn)));
    const int data = KeywordList->GetRowData(row);
    for (int engine = 0; engine < engines; ++engine) {
      text += '\t';
      AppendCell(text, web::GbkToUtf8(KeywordList->GetCellText(row, kCountColumn + engine)));
      text += '\t';
      // Each count is followed by the word for that engine's outcome taken from the row data.
      text += OutcomeWord(EngineOutcome(data, engine));
    }
    text += '\n';
  }
  return text;
}

std::string RowsHeaderText() {
  std::string text = "ID\t";
  if (!KeywordList) return text;
  AppendCell(text, web::GbkToUtf8(KeywordList->GetColumnTitle(kKeywordColumn)));
  // One title and 状态 pair per count column, the same pairs each row gives.
  for (int column = kCountColumn; column <= KeywordList->GetColumnCount(); ++column) {
    text += '\t';
    AppendCell(text, web::GbkToUtf8(KeywordList->GetColumnTitle(column)));
    text += "\t状态";
  }
  text += '\n';
  return text;
}

bool CopySelectedRows(bool with_header) {
  if (!KeywordList || ProgramDesktop == nullptr) return false;
  const std::vector<int> rows = KeywordList->GetSelectedRowsInOrder();
  if (rows.empty()) return false;
  const std::string text = (with_header ? RowsHeaderText() : std::string()) + RowsAsText(rows);
  // A refused clipboard is reported on standard error; the caller sees only the false result.
  if (ProgramDesktop->set_clipboard_text(text)) return true;
  std::fputs("shoulu: the display took nothing onto the clipboard\n", stderr);
  return false;
}

}  // namespace app
