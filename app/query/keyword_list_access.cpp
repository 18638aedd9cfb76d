/*
 * Carries the query run's reads and writes to the main window's globals: KeywordList's rows,
 * StartButton, MainWindow's title and TitleLabel. The two thread methods return false without
 * touching the list when KeywordList is null; the others use it directly. Each engine's count has
 * its own column, counted on from column 3, and its outcome is written into the row's data value
 * at the same time as the cell.
 */
#include "app/query/keyword_list_access.h"

#include "app/query/page_cell.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/element/window_thread_call.h"
#include "web/code_page_text.h"

namespace app {
namespace {

constexpr int kKeywordColumn = 2;
constexpr int kCountColumn = 3;  // the first engine's; the others' follow it

}  // namespace

bool KeywordListAccess::OnWindowThread(const std::function<void()>& step) {
  if (!KeywordList) return false;
  return directui::RunOnWindowThread(*KeywordList, step);
}

bool KeywordListAccess::PostToWindowThread(std::function<void()> step) {
  if (!KeywordList) return false;
  return directui::PostToWindowThread(*KeywordList, std::move(step));
}

int KeywordListAccess::GetRowCount() {
  return KeywordList->GetRowCount();
}

std::string KeywordListAccess::GetKeyword(int row) {
  return KeywordList->GetCellText(row, kKeywordColumn);
}

void KeywordListAccess::SetCount(int row, std::string_view count, RowOutcome outcome) {
  SetEngineCount(row, 0, count, outcome);
}

void KeywordListAccess::SetEngineCount(int row, int engine, std::string_view count,
                                       RowOutcome outcome) {
  // Engine 2's count lands in column 5 (3 + 2). The row's data value is read back and passed
  // through WithEngineOutcome with this engine's outcome before it is stored again.
  KeywordList->SetCellText(row, kCountColumn + engine, count);
  KeywordList->SetRowData(row, WithEngineOutcome(KeywordList->GetRowData(row), engine, outcome));
}

void KeywordListAccess::SetPageResult(int row, int engine, RowOutcome outcome,
                                      std::string_view title) {
  // The cell text is built in UTF-8 and turned into code page 936 before it is written, the same
  // encoding GetKeyword hands back.
  SetEngineCount(row, engine, web::Utf8ToGbk(PageCellText(outcome, title)), outcome);
}

void KeywordListAccess::SetEngines(
    const std::vector<std::pair<std::string, std::string>>& engines) {
  std::vector<ExportEngine> columns;
  for (const auto& [name, title] : engines) columns.push_back({.name = name, .title = title});
  SetEngineColumns(std::move(columns));
}

void KeywordListAccess::EnsureVisible(int row) {
  KeywordList->EnsureVisible(row);
}

void KeywordListAccess::SetStartEnabled(bool enabled) {
  // SetDisabled takes 0 to enable and 1 to disable, so the flag is inverted here.
  StartButton->SetDisabled(enabled ? 0 : 1);
}

void KeywordListAccess::SetTitle(std::u16string_view title) {
  if (ProgramDesktop != nullptr) ProgramDesktop->set_window_text(MainWindow, title);
}

void KeywordListAccess::SetNotice(std::u16string_view notice) {
  if (!TitleLabel) return;
  std::string text = notice.empty() ? BrandTitle : directui::WideToAnsi(notice);
  // Only a changed text is written, so a countdown that repeats the same notice leaves the label
  // alone.
  if (TitleLabel->SetText() != text) TitleLabel->SetText(std::move(text));
}

}  // namespace app
