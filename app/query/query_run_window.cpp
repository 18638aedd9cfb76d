/*
 * Carries a run's results from its worker thread to the window's thread and runs the run's other
 * window steps there. The worker's QueueRow appends to Handoff's mutex-guarded queue and posts at
 * most one wake-up while rows wait. On the window thread, OnWake takes one row per wake when
 * unpaced; when paced, it takes everything, or first sets a timer so takes come at most once per
 * frame interval. ReadRows, ReadKeywords, ShowNotice and Finish go through the list's
 * OnWindowThread. Each step first compares the ledger's current_run with its own run, so a stopped
 * run changes nothing; RunKeywords caches keyword blocks on the worker's side.
 */
#include "app/query/query_run_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>

#include "app/window/main_window.h"
#include "platform/os/desktop.h"

namespace app {

namespace os = platform::os;

// Builds the caption, then " — " and the notice if there is one, then " — done/total". For
// example, (35, 120) with no notice gives the caption and " — 35/120".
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
  // The progress text is ASCII digits and '/', so widening each byte to a char16_t gives the same
  // text.
  title.append(progress.begin(), progress.end());
  return title;
}

std::u16string ProxyProblemTitle() {
  return std::u16string(kMainWindowCaption) + u" \u2014 代理设置无效，未查询";
}

// What is on its way from a run's worker to the window. The worker side queues under the lock;
// everything else is the window thread's.
class QueryRunWindow::Handoff : public std::enable_shared_from_this<Handoff> {
 public:
  struct Queued {
    int row = 0;
    RunProgress progress;
    std::optional<RowResult> result;
  };

  Handoff(QueryListAccess& list, std::shared_ptr<QueryRunLedger> ledger, std::uint64_t run,
          os::Desktop* pace, std::shared_ptr<QueryListAccess> keep)
      : list(list), ledger(std::move(ledger)), run(run), pace(pace), keep_(std::move(keep)) {}

  // Finish sets the ledger's current_run to 0, and a later run sets its own number, so after
  // either this is false for good.
  bool Current() const { return ledger->current_run == run; }
  bool Queue(Queued row);
  // Takes every queued row now, whatever the pacing (a step the worker waits for).
  void TakeAll();

  QueryListAccess& list;
  const std::shared_ptr<QueryRunLedger> ledger;
  const std::uint64_t run;
  os::Desktop* const pace;
  // Rows whose keyword changed under the run, found by the window.
  std::atomic<std::uint64_t> keyword_misses{0};
  // Shown with the progress while a run's rows come (the egresses' state).
  std::u16string notice;

 private:
  os::Clock::Duration Interval() const {
    return pace != nullptr ? pace->frame_interval() : os::Clock::Duration{};
  }
  bool PostWake();
  void OnWake();
  void OnTimer(std::uintptr_t id);
  void KillTimer();
  void Take(std::size_t most);
  void Write(const std::vector<Queued>& rows);

  const std::shared_ptr<QueryListAccess> keep_;
  std::mutex mutex_;
  std::vector<Queued> queued_;  // under mutex_
  bool wake_out_ = false;       // under mutex_: a wake-up or a timer will take the queue

  os::Clock::TimePoint last_take_{};
  bool took_ = false;
  std::uintptr_t timer_ = 0;
};

// A wake-up is posted only when none is out, or when unpaced, where each row needs its own wake.
// For example, three rows queued quickly on a paced display post one wake-up, not three. Returns
// false only when posting failed.
bool QueryRunWindow::Handoff::Queue(Queued row) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(row));
    // Unpaced, every row is a step of its own.
    wake = !wake_out_ || Interval() <= os::Clock::Duration{};
    wake_out_ = true;
  }
  return !wake || PostWake();
}

// shared_from_this keeps the Handoff alive until the posted call runs. On failure wake_out_ is
// reset, so the next Queue tries to post again.
bool QueryRunWindow::Handoff::PostWake() {
  if (list.PostToWindowThread([self = shared_from_this()] { self->OnWake(); })) return true;
  std::lock_guard lock(mutex_);
  wake_out_ = false;
  return false;
}

void QueryRunWindow::Handoff::OnWake() {
  // A pending timer will take the queue, so this wake would only take early.
  if (timer_ != 0) return;  // the timer takes them
  const os::Clock::Duration interval = Interval();
  if (interval <= os::Clock::Duration{}) {
    Take(1);
    return;
  }
  // For example, with a 16 ms interval and a take 10 ms ago, a 6 ms timer is set. With no earlier
  // take, or when no timer could be set, everything is taken now.
  const os::Clock::Duration since = pace->clock().now() - last_take_;
  if (took_ && since < interval) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(interval - since);
    timer_ =
        pace->set_timer({}, 0, static_cast<std::uint32_t>(wait.count()),
                        [self = shared_from_this()](os::Window, std::uint32_t, std::uintptr_t id,
                                                    std::uint32_t) { self->OnTimer(id); });
    if (timer_ != 0) return;
  }
  Take(SIZE_MAX);
}

// The timer is killed so it fires only once. timer_ is cleared only when the id matches it, so a
// stale id cannot clear a newer timer.
void QueryRunWindow::Handoff::OnTimer(std::uintptr_t id) {
  pace->kill_timer({}, id);
  if (id == timer_) timer_ = 0;
  Take(SIZE_MAX);
}

void QueryRunWindow::Handoff::KillTimer() {
  if (timer_ == 0) return;
  pace->kill_timer({}, timer_);
  timer_ = 0;
}

void QueryRunWindow::Handoff::TakeAll() {
  KillTimer();
  Take(SIZE_MAX);
}

// Takes at most `most` rows, oldest first. wake_out_ is cleared only when the queue is emptied.
// The rows are written outside the lock, so the worker can go on queueing meanwhile.
void QueryRunWindow::Handoff::Take(std::size_t most) {
  std::vector<Queued> rows;
  {
    std::lock_guard lock(mutex_);
    if (queued_.size() <= most) {
      rows.swap(queued_);
      wake_out_ = false;
    } else {
      const auto end = queued_.begin() + static_cast<std::ptrdiff_t>(most);
      rows.assign(std::make_move_iterator(queued_.begin()), std::make_move_iterator(end));
      queued_.erase(queued_.begin(), end);
    }
  }
  if (rows.empty()) return;
  // The pacing clock counts from the last take that actually moved rows.
  if (pace != nullptr) last_take_ = pace->clock().now();
  took_ = true;
  Write(rows);
}

void QueryRunWindow::Handoff::Write(const std::vector<Queued>& rows) {
  // A stopped run's rows stay as they are; the list may belong to a worker that has ended.
  if (!Current()) return;
  // A display that shows every change at once shows every row; a paced one the last of a frame.
  const bool every_row = Interval() <= os::Clock::Duration{};
  std::optional<int> written_last;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Queued& queued = rows[i];
    // An import since the keyword was read may have replaced the row.
    const bool written = queued.result && queued.row <= list.GetRowCount() &&
                         list.GetKeyword(queued.row) == queued.result->keyword;
    if (written) {
      const RowResult& result = *queued.result;
      if (IsPageOutcome(result.outcome)) {
        list.SetPageResult(queued.row, 0, result.outcome, result.answer.title);
      } else {
        list.SetCount(queued.row, result.count, result.outcome);
      }
      written_last = queued.row;
    } else if (queued.result) {
      keyword_misses.fetch_add(1, std::memory_order_release);
    }
    // When paced, only the batch's last row sets visibility and the title. For example, if rows 5,
    // 6 and 7 are taken and 7 was not written, row 6 is made visible and 7's progress is shown.
    if (!every_row && i + 1 < rows.size()) continue;
    if (written) list.EnsureVisible(queued.row);
    if (!every_row && !written && written_last) list.EnsureVisible(*written_last);
    const std::u16string title =
        QueryTitle(std::pair{queued.progress.done, queued.progress.total}, notice);
    list.SetTitle(title);
    // While a notice stands, the label repeats the full title so that the progress stays beside
    // the notice.
    if (!notice.empty()) list.SetNotice(title);
  }
}

QueryRunWindow::QueryRunWindow(QueryListAccess& list, std::shared_ptr<QueryRunLedger> ledger,
                               std::uint64_t run, os::Desktop* pace,
                               std::shared_ptr<QueryListAccess> keep)
    : handoff_(std::make_shared<Handoff>(list, std::move(ledger), run, pace, std::move(keep))) {}

bool QueryRunWindow::Current() const {
  return handoff_->Current();
}

// Without `only`, the rows are 1 to the row count; for example, 3 rows give {1, 2, 3}, and a
// negative count gives none. The title is set only when there are rows.
std::optional<std::vector<int>> QueryRunWindow::ReadRows(
    const std::optional<std::vector<int>>& only) {
  QueryListAccess& list = handoff_->list;
  std::optional<std::vector<int>> rows;
  list.OnWindowThread([&] {
    if (!Current()) return;
    list.SetNotice({});
    if (only) {
      rows = *only;
    } else {
      rows.emplace(static_cast<std::size_t>(std::max(0, list.GetRowCount())));
      for (std::size_t i = 0; i < rows->size(); ++i) (*rows)[i] = static_cast<int>(i + 1);
    }
    if (!rows->empty()) list.SetTitle(QueryTitle(std::pair{0, static_cast<int>(rows->size())}));
  });
  return rows;
}

// Adding the misses makes the version move even when the list itself reports no change.
std::uint64_t QueryRunWindow::KeywordsVersion() const {
  return handoff_->list.KeywordsVersion() +
         handoff_->keyword_misses.load(std::memory_order_acquire);
}

// The version is read in the same window step as the keywords, so it matches them. A row outside 1
// to the row count reads as none.
std::optional<QueryRunWindow::Keywords> QueryRunWindow::ReadKeywords(std::span<const int> rows) {
  QueryListAccess& list = handoff_->list;
  std::optional<Keywords> read;
  list.OnWindowThread([&] {
    if (!Current()) return;
    read.emplace();
    read->version = KeywordsVersion();
    read->of_row.reserve(rows.size());
    const int count = list.GetRowCount();
    for (const int row : rows) {
      read->of_row.push_back(row >= 1 && row <= count ? std::optional(list.GetKeyword(row))
                                                      : std::nullopt);
    }
  });
  return read;
}

bool QueryRunWindow::QueueRow(int row, RunProgress progress, std::optional<RowResult> result) {
  return handoff_->Queue(
      Handoff::Queued{.row = row, .progress = progress, .result = std::move(result)});
}

// The notice is stored on the Handoff so that later Writes keep showing it with their progress. An
// empty notice clears the label.
bool QueryRunWindow::ShowNotice(std::u16string_view notice, RunProgress progress) {
  QueryListAccess& list = handoff_->list;
  bool shown = false;
  list.OnWindowThread([&] {
    // Rows still queued would put their progress over the notice.
    handoff_->TakeAll();
    if (!Current()) return;
    handoff_->notice = notice;
    const std::u16string title = QueryTitle(std::pair{progress.done, progress.total}, notice);
    list.SetTitle(title);
    list.SetNotice(notice.empty() ? std::u16string_view{} : std::u16string_view(title));
    shown = true;
  });
  return shown;
}

// With several engines, each ending engine but the last only counts down and may leave its notice.
// For example, with engines_running at 3, the first two Finish calls bring it to 1, and the third
// ends the run. The last shows its own notice, else the held one, else end_notice's.
void QueryRunWindow::Finish(std::u16string_view notice) {
  QueryListAccess& list = handoff_->list;
  QueryRunLedger& ledger = *handoff_->ledger;
  list.OnWindowThread([&] {
    // The rows still queued come first.
    handoff_->TakeAll();
    if (!Current()) return;
    if (ledger.engines_running > 1) {
      // Another engine's run goes on; the last to end ends the run.
      --ledger.engines_running;
      if (!notice.empty()) ledger.held_notice = notice;
      return;
    }
    std::u16string shown = notice.empty() ? ledger.held_notice : std::u16string(notice);
    if (shown.empty() && ledger.end_notice) shown = ledger.end_notice();
    ledger.held_notice.clear();
    ledger.engines_running = 0;
    list.EnsureVisible(list.GetRowCount());
    list.SetStartEnabled(true);
    const std::u16string title = QueryTitle(std::nullopt, shown);
    list.SetTitle(title);
    list.SetNotice(shown.empty() ? std::u16string_view{} : std::u16string_view(title));
    // Clearing current_run makes Running false and turns every later step of this run into
    // nothing.
    ledger.current_run = 0;
  });
}

// The cached block is used only while `position` falls inside it and the version is unchanged.
// Otherwise a block of up to kBlockRows is read from `position`. For example, position 1500 of
// 2000 rows reads positions 1500 to 1999.
QueryRunWindow::RowRead RunKeywords::Get(std::size_t position, std::string& keyword) {
  // position >= first_ is checked first, so the unsigned subtraction cannot wrap.
  const bool in_block = read_ && position >= first_ && position - first_ < read_->of_row.size();
  if (!in_block || window_.KeywordsVersion() != read_->version) {
    if (position >= rows_.size()) return QueryRunWindow::RowRead::kRowGone;
    first_ = position;
    read_ = window_.ReadKeywords(
        std::span(rows_).subspan(position, std::min(kBlockRows, rows_.size() - position)));
    if (!read_) return QueryRunWindow::RowRead::kRunOver;
  }
  // A row beyond the list's end reads as gone. No read at all means the run is over.
  const std::optional<std::string>& read = read_->of_row[position - first_];
  if (!read) return QueryRunWindow::RowRead::kRowGone;
  keyword = *read;
  return QueryRunWindow::RowRead::kKeyword;
}

}  // namespace app
