#include "app/query/query_run_window.h"

#include <algorithm>

#include "app/window/main_window.h"

namespace app {

std::u16string QueryTitle(std::optional<std::pair<int, int>> done_of_total,
                          std::u16string_view notice) {
  std::u16string title = kMainWindowCaption;
  if (!notice.empty()) {
    title += u" \u2014 ";
    title += notice;
  }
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

std::optional<std::vector<int>> QueryRunWindow::ReadRows(
    const std::optional<std::vector<int>>& only) {
  std::optional<std::vector<int>> rows;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    list_.SetNotice({});
    if (only) {
      rows = *only;
    } else {
      rows.emplace(static_cast<std::size_t>(std::max(0, list_.GetRowCount())));
      for (std::size_t i = 0; i < rows->size(); ++i) (*rows)[i] = static_cast<int>(i + 1);
    }
    if (!rows->empty()) list_.SetTitle(QueryTitle(std::pair{0, static_cast<int>(rows->size())}));
  });
  return rows;
}

QueryRunWindow::RowRead QueryRunWindow::ReadRow(int row, std::string& keyword) {
  if (row < 1 || row > list_.GetRowCount()) return RowRead::kRowGone;
  keyword = list_.GetKeyword(row);
  return RowRead::kKeyword;
}

QueryRunWindow::RowRead QueryRunWindow::ReadKeyword(int row, std::string& keyword) {
  RowRead read = RowRead::kRunOver;
  list_.OnWindowThread([&] {
    if (Current()) read = ReadRow(row, keyword);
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

QueryRunWindow::RowRead QueryRunWindow::FinishRow(int row, RunProgress progress,
                                                  const std::optional<RowResult>& result,
                                                  std::optional<int> next_row,
                                                  std::string& next_keyword) {
  RowRead next = RowRead::kRunOver;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    ShowUnshownRow(list_, *ledger_);
    const bool written =
        result && row <= list_.GetRowCount() && list_.GetKeyword(row) == result->keyword;
    if (written) list_.SetCount(row, result->count, result->outcome);
    ledger_->unshown = QueryRunLedger::UnshownRow{
        .run = run_,
        .row = row,
        .done = progress.done,
        .total = progress.total,
        .written_keyword = written ? std::optional(result->keyword) : std::nullopt};
    list_.PostToWindowThread([&list = list_, ledger = ledger_] { ShowUnshownRow(list, *ledger); });
    next = next_row ? ReadRow(*next_row, next_keyword) : RowRead::kRowGone;
  });
  return next;
}

bool QueryRunWindow::ShowNotice(std::u16string_view notice, RunProgress progress) {
  bool shown = false;
  list_.OnWindowThread([&] {
    if (!Current()) return;
    // A row still waiting to be shown would put its plain progress over the notice.
    ShowUnshownRow(list_, *ledger_);
    const std::u16string title = QueryTitle(std::pair{progress.done, progress.total}, notice);
    list_.SetTitle(title);
    list_.SetNotice(notice.empty() ? std::u16string_view{} : std::u16string_view(title));
    shown = true;
  });
  return shown;
}

void QueryRunWindow::Finish(std::u16string_view notice) {
  list_.OnWindowThread([&] {
    if (!Current()) return;
    ShowUnshownRow(list_, *ledger_);
    if (ledger_->engines_running > 1) {
      // Another engine's run goes on; the last to end ends the run.
      --ledger_->engines_running;
      if (!notice.empty()) ledger_->held_notice = notice;
      return;
    }
    const std::u16string shown = notice.empty() ? ledger_->held_notice : std::u16string(notice);
    ledger_->held_notice.clear();
    ledger_->engines_running = 0;
    list_.EnsureVisible(list_.GetRowCount());
    list_.SetStartEnabled(true);
    const std::u16string title = QueryTitle(std::nullopt, shown);
    list_.SetTitle(title);
    list_.SetNotice(shown.empty() ? std::u16string_view{} : std::u16string_view(title));
    ledger_->current_run = 0;
  });
}

}  // namespace app
