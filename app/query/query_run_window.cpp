#include "app/query/query_run_window.h"

#include "app/window/main_window.h"

namespace app {

std::u16string QueryTitle(std::optional<std::pair<int, int>> done_of_total) {
  std::u16string title = kMainWindowCaption;
  if (!done_of_total) return title;
  const std::string progress =
      std::to_string(done_of_total->first) + "/" + std::to_string(done_of_total->second);
  title += u" \u2014 ";
  title.append(progress.begin(), progress.end());
  return title;
}

std::u16string ProxyProblemTitle() {
  return std::u16string(kMainWindowCaption) + u" \u2014 代理设置无效，未查询";
}

int QueryRunWindow::ListRow(int row) const {
  if (!rows_) return row;
  return row >= 1 && row <= static_cast<int>(rows_->size()) ? (*rows_)[row - 1] : 0;
}

std::optional<int> QueryRunWindow::ReadRowCount() {
  std::optional<int> count;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    count = rows_ ? static_cast<int>(rows_->size()) : list_.GetRowCount();
    if (*count > 0) list_.SetTitle(QueryTitle(std::pair{0, *count}));
  });
  return count;
}

QueryRunWindow::RowRead QueryRunWindow::ReadRow(int row, std::string& keyword) {
  if (row < 1 || row > list_.GetRowCount()) return RowRead::kRowGone;
  keyword = list_.GetKeyword(row);
  return RowRead::kKeyword;
}

QueryRunWindow::RowRead QueryRunWindow::ReadKeyword(int row, std::string& keyword) {
  RowRead read = RowRead::kRunOver;
  list_.OnWindowThread([&] {
    if (Current()) read = ReadRow(ListRow(row), keyword);
  });
  return read;
}

void QueryRunWindow::ShowUnshownRow(QueryListAccess& list, QueryRunLedger& ledger) {
  // A stopped run's row stays as it is.
  if (!ledger.unshown || ledger.unshown->run != ledger.current_run) return;
  const QueryRunLedger::UnshownRow shown = *ledger.unshown;
  ledger.unshown.reset();
  // An import since the write may have replaced the row.
  if (shown.written_keyword && shown.row <= list.GetRowCount() &&
      list.GetKeyword(shown.row) == *shown.written_keyword) {
    list.EnsureVisible(shown.row);
  }
  list.SetTitle(QueryTitle(std::pair{shown.done, shown.total}));
}

QueryRunWindow::RowRead QueryRunWindow::FinishRow(int row, int total,
                                                  const std::optional<RowResult>& result,
                                                  std::string& next_keyword) {
  RowRead next = RowRead::kRunOver;
  const int list_row = ListRow(row);
  bool written = false;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    ShowUnshownRow(list_, *ledger_);
    written = result && list_row >= 1 && list_row <= list_.GetRowCount() &&
              list_.GetKeyword(list_row) == result->keyword;
    if (written) list_.SetCount(list_row, result->count, result->outcome);
    ledger_->unshown = QueryRunLedger::UnshownRow{
        .run = run_,
        .row = list_row,
        .done = row,
        .total = total,
        .written_keyword = written ? std::optional(result->keyword) : std::nullopt};
    list_.PostToWindowThread([&list = list_, ledger = ledger_] { ShowUnshownRow(list, *ledger); });
    next = row < total ? ReadRow(ListRow(row + 1), next_keyword) : RowRead::kRowGone;
  });
  // What the window shows is what is kept; a row the run no longer owns is not.
  if (written && sink_) sink_->RowFinished(list_row, result->count, result->outcome, 0);
  return next;
}

void QueryRunWindow::Finish() {
  list_.OnWindowThread([&] {
    if (!Current()) return;
    ShowUnshownRow(list_, *ledger_);
    list_.EnsureVisible(list_.GetRowCount());
    list_.SetStartEnabled(true);
    list_.SetTitle(QueryTitle());
    ledger_->current_run = 0;
  });
}

}  // namespace app
