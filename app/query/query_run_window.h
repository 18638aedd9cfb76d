#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/query/query_list_access.h"
#include "app/query/row_result_sink.h"

namespace app {

// Which run may still change the window. Read and changed on the window's thread only.
struct QueryRunLedger {
  std::uint64_t current_run = 0;  // 0: none is going on
  // The last row a run finished that the window has not shown yet: made visible when its count
  // was written and it still holds the keyword, its progress in the title.
  struct UnshownRow {
    std::uint64_t run = 0;
    int row = 0;   // in the list
    int done = 0;  // of the run's rows
    int total = 0;
    std::optional<std::string> written_keyword;
  };
  std::optional<UnshownRow> unshown;
};

// The window's title: the caption, and while a run is going on its progress.
std::u16string QueryTitle(std::optional<std::pair<int, int>> done_of_total = std::nullopt);
// The window's title when a proxy variable is unusable and a run was refused (the reason is on
// standard error).
std::u16string ProxyProblemTitle();

// One run's steps on the window. Each is one step on the window's thread that first checks
// that the run is still the current one: a stopped run's steps change nothing, so no cell
// changes after a stop, whatever the stopped worker still does.
class QueryRunWindow {
 public:
  // The rows a run asks, as list rows from 1 in the order asked; none: every row from the top.
  using RowSet = std::shared_ptr<const std::vector<int>>;

  // The run's own row numbers (1 to the count ReadRowCount gives) stand for the rows of
  // `rows`; `sink` is told each result written, on the caller's (the worker's) thread.
  QueryRunWindow(QueryListAccess& list, std::shared_ptr<QueryRunLedger> ledger, std::uint64_t run,
                 RowSet rows = nullptr, std::shared_ptr<RowResultSink> sink = nullptr)
      : list_(list),
        ledger_(std::move(ledger)),
        run_(run),
        rows_(std::move(rows)),
        sink_(std::move(sink)) {}

  enum class RowRead { kKeyword, kRowGone, kRunOver };

  // The number of rows, read once for the run; the title shows 0 of them done. None once the
  // run is over.
  std::optional<int> ReadRowCount();
  RowRead ReadKeyword(int row, std::string& keyword);
  // Writes a row's count and outcome when the row still holds the keyword queried (an import
  // may have replaced it); none of the result is written for a row read as gone. In the same
  // step reads the keyword of the next row, when `row` is not the last of `total` (kRowGone
  // when it is). The row is shown (made visible, `row` of `total` done in the title) by a step
  // of its own that the window runs after this one: the window paints while the worker asks
  // for the next page. A row not shown by then is shown first by the run's next step, so rows
  // are shown one by one and in order. kRunOver once the run is over.
  struct RowResult {
    std::string keyword;
    std::string count;
    RowOutcome outcome = RowOutcome::not_queried;
  };
  RowRead FinishRow(int row, int total, const std::optional<RowResult>& result,
                    std::string& next_keyword);
  // The run's end: the last row made visible, the start button enabled, the plain title.
  void Finish();

 private:
  bool Current() const { return ledger_->current_run == run_; }
  int ListRow(int row) const;
  RowRead ReadRow(int row, std::string& keyword);
  static void ShowUnshownRow(QueryListAccess& list, QueryRunLedger& ledger);

  QueryListAccess& list_;
  std::shared_ptr<QueryRunLedger> ledger_;
  std::uint64_t run_;
  RowSet rows_;
  std::shared_ptr<RowResultSink> sink_;
};

}  // namespace app
