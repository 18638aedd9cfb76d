/*
 * Reads and updates the run's keyword list from outside the window. Each function hands its body
 * to list_.OnWindowThread and reads what the body set once that call returns. Every body first
 * asks Current() and touches nothing when it is false.
 */
#include "app/query_run_window.h"

#include "app/main_window.h"

namespace app {

// With progress (3, 10) the title is the caption, an em dash and "3/10"; without progress it is
// the bare caption.
std::u16string QueryTitle(std::optional<std::pair<int, int>> done_of_total) {
  std::u16string title = kMainWindowCaption;
  if (!done_of_total) return title;
  const std::string progress =
      std::to_string(done_of_total->first) + "/" + std::to_string(done_of_total->second);
  title += u" \u2014 ";
  title.append(progress.begin(), progress.end());
  return title;
}

std::optional<int> QueryRunWindow::ReadRowCount() {
  std::optional<int> count;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    count = list_.GetRowCount();
    if (*count > 0) list_.SetTitle(QueryTitle(std::pair{0, *count}));
  });
  return count;
}

QueryRunWindow::RowRead QueryRunWindow::ReadKeyword(int row, std::string& keyword) {
  RowRead read = RowRead::kRunOver;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    // Rows count from 1 here: a row equal to the row count is still read.
    if (row > list_.GetRowCount()) {
      read = RowRead::kRowGone;
      return;
    }
    keyword = list_.GetKeyword(row);
    read = RowRead::kKeyword;
  });
  return read;
}

bool QueryRunWindow::FinishRow(int row, int total, const std::optional<RowResult>& result) {
  bool current = false;
  list_.OnWindowThread([&] {
    current = Current();
    if (!current) return;
    // The count is written only if the row still holds the result's keyword, so a list edited
    // during the run never gets a count on another keyword.
    if (result && row <= list_.GetRowCount() && list_.GetKeyword(row) == result->keyword) {
      list_.SetCount(row, result->count, result->outcome);
      list_.EnsureVisible(row);
    }
    list_.SetTitle(QueryTitle(std::pair{row, total}));
  });
  return current;
}

void QueryRunWindow::Finish() {
  list_.OnWindowThread([&] {
    if (!Current()) return;
    list_.EnsureVisible(list_.GetRowCount());
    list_.SetStartEnabled(true);
    list_.SetTitle(QueryTitle());
    ledger_->current_run = 0;
  });
}

}  // namespace app
