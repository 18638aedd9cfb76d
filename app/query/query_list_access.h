#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/query/row_outcome.h"

namespace app {

// What a query run does to the window: the keyword list, the start button and the title.
// OnWindowThread carries a step to the window's thread; every other member but KeywordsVersion
// is called on that thread only, from a step or from a click handler, so a run's reads and
// writes are serialised with the window's own work, an import included.
class QueryListAccess {
 public:
  virtual ~QueryListAccess() = default;

  // Runs `step` on the window's thread and waits for it (at once when called there). False
  // when it did not run: the window is gone.
  virtual bool OnWindowThread(const std::function<void()>& step) = 0;
  // Queues `step` to run on the window's thread after what is already queued there and returns
  // at once. False when the window is gone; a step still queued when it goes never runs.
  virtual bool PostToWindowThread(std::function<void()> step) = 0;

  // Moves on whenever the list's keywords may have changed (an import, rows added, removed or
  // renamed); read on any thread. A run keeps the keywords it read while this stays put.
  virtual std::uint64_t KeywordsVersion() = 0;

  virtual int GetRowCount() = 0;
  // The keyword of a row (column 2), code page 936.
  virtual std::string GetKeyword(int row) = 0;
  // The count cell of a row (column 3) and the row's data value, written together.
  virtual void SetCount(int row, std::string_view count, RowOutcome outcome) = 0;
  virtual void EnsureVisible(int row) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // The window's title, which the taskbar shows.
  virtual void SetTitle(std::u16string_view title) = 0;
  // A notice of the run (a cool-down's countdown, why it halted) where the person looks: the
  // window's title label. Empty: the label as it normally is.
  virtual void SetNotice(std::u16string_view notice) { (void)notice; }
  // With several engines: the count cell of engine `engine` (from 0) and its part of the row's
  // data value (EngineOutcome).
  virtual void SetEngineCount(int row, int engine, std::string_view count, RowOutcome outcome) {
    if (engine == 0) SetCount(row, count, outcome);
  }
  // A page's result in a run over pages' addresses: its outcome and the indexed title (UTF-8).
  // A list without a place for them leaves the count cell empty.
  virtual void SetPageResult(int row, int engine, RowOutcome outcome, std::string_view title) {
    (void)title;
    SetEngineCount(row, engine, {}, outcome);
  }
  // The count columns of the engines a run asks, from the run's start: their names and titles
  // (UTF-8).
  virtual void SetEngines(const std::vector<std::pair<std::string, std::string>>& engines) {
    (void)engines;
  }
};

}  // namespace app
