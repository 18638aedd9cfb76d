#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/query_list_access.h"

namespace app {

// Which run may still change the window. Read and changed on the window's thread only.
struct QueryRunLedger {
  std::uint64_t current_run = 0;  // 0: none is going on
  // The last row a run finished that the window has not shown yet: made visible when its count
  // was written and it still holds the keyword, its progress in the title.
  struct UnshownRow {
    std::uint64_t run = 0;
    int row = 0;
    int done = 0;
    int total = 0;
    std::optional<std::string> written_keyword;
  };
  std::optional<UnshownRow> unshown;
  // A run of several engines: the engines' runs still going, and the notice an ended one left
  // (a halt), shown when the last ends.
  int engines_running = 0;
  std::u16string held_notice;
};

// The window's title: the caption, then a notice when there is one ("冷却 04:59"), then while a
// run is going on its progress ("35/120"), each after " — ".
std::u16string QueryTitle(std::optional<std::pair<int, int>> done_of_total = std::nullopt,
                          std::u16string_view notice = {});

// The window's title when a proxy variable is unusable and a run was refused (the reason is on
// standard error).
std::u16string ProxyProblemTitle();

// How far a run has come through its rows.
struct RunProgress {
  int done = 0;
  int total = 0;
};

// One run's steps on the window. Each is one step on the window's thread that first checks
// that the run is still the current one: a stopped run's steps change nothing, so no cell
// changes after a stop, whatever the stopped worker still does.
class QueryRunWindow {
 public:
  QueryRunWindow(QueryListAccess& list, std::shared_ptr<QueryRunLedger> ledger, std::uint64_t run)
      : list_(list), ledger_(std::move(ledger)), run_(run) {}

  enum class RowRead { kKeyword, kRowGone, kRunOver };

  // The rows the run goes through, read once: every row from the top, or the given ones in
  // their order (rows beyond the list's end are kept, and read as gone). The title shows 0 of
  // them done, and a notice of an earlier run is gone. None once the run is over.
  std::optional<std::vector<int>> ReadRows(const std::optional<std::vector<int>>& only);
  RowRead ReadKeyword(int row, std::string& keyword);
  // Writes a row's count and outcome when the row still holds the keyword queried (an import
  // may have replaced it); none of the result is written for a row read as gone. In the same
  // step reads the keyword of `next_row` (kRowGone without one). The row is shown (made
  // visible, the progress in the title) by a step of its own that the window runs after this
  // one: the window paints while the worker asks for the next page. A row not shown by then is
  // shown first by the run's next step, so rows are shown one by one and in order. kRunOver
  // once the run is over.
  struct RowResult {
    std::string keyword;
    std::string count;
    RowOutcome outcome = RowOutcome::not_queried;
  };
  RowRead FinishRow(int row, RunProgress progress, const std::optional<RowResult>& result,
                    std::optional<int> next_row, std::string& next_keyword);
  // A notice in the title and the title label, with the progress; an empty one leaves the
  // progress alone in the title and the label as it was. False once the run is over.
  bool ShowNotice(std::u16string_view notice, RunProgress progress);
  // The run's end: the last row made visible, the start button enabled, the plain title, or
  // the title with `notice` that stays until the next run starts.
  void Finish(std::u16string_view notice = {});

 private:
  bool Current() const { return ledger_->current_run == run_; }
  RowRead ReadRow(int row, std::string& keyword);
  static void ShowUnshownRow(QueryListAccess& list, QueryRunLedger& ledger);

  QueryListAccess& list_;
  std::shared_ptr<QueryRunLedger> ledger_;
  std::uint64_t run_;
};

}  // namespace app
