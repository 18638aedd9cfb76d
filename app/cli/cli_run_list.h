#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/query_list_access.h"

namespace app::cli {

// The keyword list of a run without a window: the rows to ask, in memory. There is no window
// thread: a step runs at once on the calling thread, under a lock, and what a step queues runs
// right after it, so the run sees the order the window would give it. Every count written is
// handed to `on_row` (0-based row, count, outcome), inside the step that writes it.
class CliKeywordList final : public QueryListAccess {
 public:
  using RowHook = std::function<void(int row, std::string_view count, RowOutcome outcome)>;
  CliKeywordList(std::vector<std::string> keywords, RowHook on_row);

  bool OnWindowThread(const std::function<void()>& step) override;
  bool PostToWindowThread(std::function<void()> step) override;
  // The keywords are the run's from its start to its end.
  std::uint64_t KeywordsVersion() override { return 0; }
  int GetRowCount() override;
  std::string GetKeyword(int row) override;
  void SetCount(int row, std::string_view count, RowOutcome outcome) override;
  void EnsureVisible(int) override {}
  void SetStartEnabled(bool) override {}
  void SetTitle(std::u16string_view) override {}

 private:
  void RunQueued();

  std::recursive_mutex mu_;
  bool in_step_ = false;
  std::deque<std::function<void()>> queued_;
  std::vector<std::string> keywords_;
  RowHook on_row_;
};

}  // namespace app::cli
