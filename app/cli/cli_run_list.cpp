/*
 * Keeps a run's keywords in a vector and runs the list's steps on whichever thread calls. Both
 * step entries take one recursive mutex and set in_step_ while a step and then the queue run, so a
 * step posted from inside another step waits in queued_ and runs when that step ends, before the
 * outer call returns.
 */
#include "app/cli/cli_run_list.h"

namespace app::cli {

CliKeywordList::CliKeywordList(std::vector<std::string> keywords, RowHook on_row)
    : keywords_(std::move(keywords)), on_row_(std::move(on_row)) {}

void CliKeywordList::RunQueued() {
  while (!queued_.empty()) {
    std::function<void()> step = std::move(queued_.front());
    queued_.pop_front();
    step();
  }
}

bool CliKeywordList::OnWindowThread(const std::function<void()>& step) {
  std::lock_guard lock(mu_);
  // A call made from inside a step runs at once and leaves the queue to the outermost call.
  if (in_step_) {
    step();
    return true;
  }
  in_step_ = true;
  step();
  RunQueued();
  in_step_ = false;
  return true;
}

bool CliKeywordList::PostToWindowThread(std::function<void()> step) {
  std::lock_guard lock(mu_);
  queued_.push_back(std::move(step));
  if (!in_step_) {
    in_step_ = true;
    RunQueued();
    in_step_ = false;
  }
  return true;
}

int CliKeywordList::GetRowCount() {
  return static_cast<int>(keywords_.size());
}

std::string CliKeywordList::GetKeyword(int row) {
  // Rows are 1-based: row 1 is keywords_[0], and a row outside 1..count gives an empty keyword.
  if (row < 1 || row > GetRowCount()) return {};
  return keywords_[static_cast<std::size_t>(row - 1)];
}

void CliKeywordList::SetCount(int row, std::string_view count, RowOutcome outcome) {
  if (row < 1 || row > GetRowCount()) return;
  if (on_row_) on_row_(row - 1, count, outcome);
}

}  // namespace app::cli
