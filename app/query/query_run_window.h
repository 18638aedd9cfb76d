#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/query_list_access.h"

namespace platform::os {
class Desktop;
}

namespace app {

// Which run may still change the window. Read and changed on the window's thread only.
struct QueryRunLedger {
  std::uint64_t current_run = 0;  // 0: none is going on
  // A run of several engines: the engines' runs still going, and the notice an ended one left
  // (a halt), shown when the last ends.
  int engines_running = 0;
  std::u16string held_notice;
  // What the title says when the run ends without a notice (a run over pages: each site's
  // share indexed); none: the plain title.
  std::function<std::u16string()> end_notice{};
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

// One run's steps on the window. Each step on the window's thread first checks that the run is
// still the current one: a stopped run's steps change nothing, so no cell changes after a stop,
// whatever the stopped worker still does. Copies share what is on its way to the window.
//
// A row's result does not wait for the window: it is queued, and the window takes what is
// queued in one step, at most once per frame interval of its display, so the count cells, the
// row made visible and the title's progress change once a frame however fast rows come. A
// display without an interval takes them one step a row. Only one wake-up of the window is out
// while results wait.
class QueryRunWindow {
 public:
  // `pace`: the desktop of the window's thread, whose frame interval and clock pace the window's
  // takes; none: unpaced. `keep`: what owns `list` when the run owns it, kept as long as a
  // wake-up or a frame of the run may still come.
  QueryRunWindow(QueryListAccess& list, std::shared_ptr<QueryRunLedger> ledger, std::uint64_t run,
                 platform::os::Desktop* pace = nullptr,
                 std::shared_ptr<QueryListAccess> keep = nullptr);

  enum class RowRead { kKeyword, kRowGone, kRunOver };

  // The rows the run goes through, read once: every row from the top, or the given ones in
  // their order (rows beyond the list's end are kept, and read as gone). The title shows 0 of
  // them done, and a notice of an earlier run is gone. None once the run is over.
  std::optional<std::vector<int>> ReadRows(const std::optional<std::vector<int>>& only);

  // The keywords of `rows` read in one step (none for a row beyond the list's end), with the
  // keywords' version they belong to. None once the run is over.
  struct Keywords {
    std::uint64_t version = 0;
    std::vector<std::optional<std::string>> of_row;
  };
  std::optional<Keywords> ReadKeywords(std::span<const int> rows);
  // The list's keywords' version as the run sees it, on any thread: it also moves when the
  // window finds a row no longer holding the keyword a result was asked for.
  std::uint64_t KeywordsVersion() const;

  // A row's result on its way to the window; returns at once. It is written when the window
  // takes it, if the row still holds the keyword queried (an import may have replaced it); none
  // of the result is written for a row read as gone. Then the last row written is made visible
  // and the title shows the progress of the last row taken. False when the window is gone.
  struct RowResult {
    std::string keyword;
    std::string count;
    RowOutcome outcome = RowOutcome::not_queried;
    RowAnswer answer{};  // for the hooks; the list shows the count and the outcome
  };
  bool QueueRow(int row, RunProgress progress, std::optional<RowResult> result);
  // A notice in the title and the title label, with the progress; an empty one leaves the
  // progress alone in the title and the label as it was. Rows still queued are taken first.
  // False once the run is over.
  bool ShowNotice(std::u16string_view notice, RunProgress progress);
  // The run's end, after the rows still queued: the last row made visible, the start button
  // enabled, the plain title, or the title with `notice` that stays until the next run starts.
  void Finish(std::u16string_view notice = {});

 private:
  class Handoff;

  bool Current() const;

  std::shared_ptr<Handoff> handoff_;
};

// The keywords of a run's rows on the worker's side: read a block of rows in one step, and read
// again only past the block or when the list's keywords changed since. A row asked for is thus
// asked with the keyword the list holds when the worker gets to it, as if read then. A block
// keeps a run of a million rows from copying all its keywords at once.
class RunKeywords {
 public:
  static constexpr std::size_t kBlockRows = 1024;

  RunKeywords(QueryRunWindow& window, const std::vector<int>& rows)
      : window_(window), rows_(rows) {}

  // The keyword of the run's row at `position`.
  QueryRunWindow::RowRead Get(std::size_t position, std::string& keyword);

 private:
  QueryRunWindow& window_;
  const std::vector<int>& rows_;
  std::optional<QueryRunWindow::Keywords> read_;
  std::size_t first_ = 0;  // the position of read_'s first row
};

}  // namespace app
