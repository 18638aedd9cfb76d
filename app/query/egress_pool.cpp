#include "app/query/egress_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/query/engine_session.h"
#include "app/query/query_worker.h"
#include "app/search/list_mode.h"
#include "platform/os/desktop.h"
#include "platform/os/thread.h"
#include "platform/unicode/utf16.h"

namespace app {
namespace {

using std::chrono::milliseconds;

enum class EgressState { preparing, idle, busy, cooling, retired };
enum class RetiredFor { none, unreachable, failures, blocks };

struct Slot {
  const platform::net::Egress* egress = nullptr;
  EgressState state = EgressState::preparing;
  RetiredFor retired_for = RetiredFor::none;
  std::optional<std::size_t> assigned;  // a position in the run's rows
  platform::os::Clock::TimePoint cool_until{};
  std::optional<int> per_minute;  // an automatic pace, as last shown
};

class EgressPool {
 public:
  explicit EgressPool(const QueryRun& run) : run_(run), window_(run.window) {}
  void Run();

 private:
  bool Stopped() const { return run_.stop.stop_requested(); }
  void EgressLoop(std::size_t index);
  // One row from its first request to its result; false when the egress is done for the run.
  bool AskRow(std::size_t index, EngineSession& session, std::size_t position, bool& pause_before);
  bool CoolDown(std::size_t index, EngineSession& session);
  // An automatic pace, now and then, to the face and (summed over the egresses) in the title.
  void ShowPace(std::size_t index, EngineSession& session);
  void Retire(std::size_t index, RetiredFor why, std::optional<std::size_t> position);
  void SetState(std::size_t index, EgressState state);
  // Shows how the egresses stand, or the shortest countdown while all remaining ones cool down.
  void ShowStatus();
  void ShowStatusHeld();  // with window_mutex_ held
  // A row's result to the hooks and on its way to the window; the next egress may be queueing
  // its own. False when the window is gone.
  // `page`: the answer the result was read from, for the hooks.
  bool FinishRow(int row, std::optional<QueryRunWindow::RowResult> result, bool counts_as_done,
                 int attempts, const WebResponse* page = nullptr);
  void ReportLeftOut();
  void Halt();
  void HaltOnLayout();

  const QueryRun& run_;
  QueryRunWindow window_;
  std::vector<int> rows_;
  std::optional<RunKeywords> keywords_;  // read with window_mutex_ held

  std::mutex mutex_;  // everything below but the window's own
  std::condition_variable_any changed_;
  std::vector<Slot> slots_;
  std::deque<std::size_t> queue_;
  int done_ = 0;
  bool over_ = false;
  std::uint64_t generation_ = 0;  // raised by every change the dispatcher acts on
  // The engine's pages are read in one row over every egress: a changed layout shows on all.
  LayoutWatch layout_{run_.options.settings.layout_guard};
  bool layout_changed_ = false;

  // Steps on the window and the run's hooks, one at a time and in order. Taken before mutex_,
  // never while holding it.
  std::mutex window_mutex_;
  std::u16string shown_notice_;
  std::u16string left_out_;  // the egresses left out at the start, as the title names them
  bool all_cooling_ = false;
  std::optional<EgressCounts> told_counts_;
};

void EgressPool::SetState(std::size_t index, EgressState state) {
  {
    std::lock_guard lock(mutex_);
    slots_[index].state = state;
    ++generation_;
  }
  changed_.notify_all();
}

void EgressPool::Retire(std::size_t index, RetiredFor why, std::optional<std::size_t> position) {
  {
    std::lock_guard lock(mutex_);
    slots_[index].state = EgressState::retired;
    slots_[index].retired_for = why;
    slots_[index].assigned.reset();
    // The row goes first to the next free egress, so the list is still asked in its order.
    if (position) queue_.push_front(*position);
    ++generation_;
  }
  changed_.notify_all();
  if (why != RetiredFor::unreachable) {
    std::fprintf(stderr, "shoulu: egress %s retired for this run after %s\n",
                 slots_[index].egress->shown.c_str(),
                 why == RetiredFor::blocks ? "blocks in a row" : "connection failures in a row");
  }
  ShowStatus();
}

void EgressPool::ShowStatus() {
  std::lock_guard window_lock(window_mutex_);
  ShowStatusHeld();
}

void EgressPool::ShowStatusHeld() {
  EgressCounts counts;
  std::optional<milliseconds> shortest;
  RunProgress progress;
  bool paced = false;
  int per_minute = 0;  // of the egresses that work
  {
    std::lock_guard lock(mutex_);
    const auto now = run_.desktop.clock().now();
    for (const Slot& slot : slots_) {
      if (slot.per_minute && slot.state != EgressState::retired &&
          slot.state != EgressState::cooling) {
        paced = true;
        per_minute += *slot.per_minute;
      }
      switch (slot.state) {
        case EgressState::retired:
          ++counts.retired;
          break;
        case EgressState::cooling: {
          ++counts.cooling;
          const auto left = std::chrono::duration_cast<milliseconds>(slot.cool_until - now);
          shortest = std::min(shortest.value_or(left), left);
          break;
        }
        default:
          ++counts.working;
      }
    }
    progress = RunProgress{.done = done_, .total = static_cast<int>(rows_.size())};
  }
  if (run_.options.on_egresses && counts != told_counts_) run_.options.on_egresses(counts);
  told_counts_ = counts;
  const bool all_cooling = counts.cooling > 0 && counts.working == 0;
  if (all_cooling && !all_cooling_ && run_.options.on_cool_down) {
    run_.options.on_cool_down(std::max(milliseconds(0), *shortest));
  }
  if (!all_cooling && all_cooling_ && run_.options.on_cool_down_end) {
    run_.options.on_cool_down_end();
  }
  all_cooling_ = all_cooling;
  std::u16string notice = all_cooling ? CoolDownNotice(std::max(milliseconds(0), *shortest))
                                      : EgressNotice(counts) + left_out_;
  if (!all_cooling && paced) notice += u" — " + PaceNotice(per_minute);
  if (notice == shown_notice_) return;
  if (window_.ShowNotice(notice, progress)) shown_notice_ = notice;
}

bool EgressPool::FinishRow(int row, std::optional<QueryRunWindow::RowResult> result,
                           bool counts_as_done, int attempts, const WebResponse* page) {
  std::lock_guard window_lock(window_mutex_);
  RunProgress progress;
  {
    std::lock_guard lock(mutex_);
    if (counts_as_done) ++done_;
    progress = RunProgress{.done = done_, .total = static_cast<int>(rows_.size())};
  }
  if (result && run_.options.on_row) {
    run_.options.on_row(RowReport{.row = row,
                                  .keyword = result->keyword,
                                  .count = result->count,
                                  .outcome = result->outcome,
                                  .attempts = attempts,
                                  .answer = result->answer,
                                  .page = page});
  }
  // The window shows the row's progress with the status it last showed.
  if (!window_.QueueRow(row, progress, std::move(result))) return false;
  ShowStatusHeld();
  return true;
}

bool EgressPool::CoolDown(std::size_t index, EngineSession& session) {
  const platform::os::Clock& clock = run_.desktop.clock();
  const auto end = DeadlineAfter(clock.now(), session.pacing().CoolDown());
  {
    std::lock_guard lock(mutex_);
    slots_[index].state = EgressState::cooling;
    slots_[index].cool_until = end;
    ++generation_;
  }
  changed_.notify_all();
  for (;;) {
    ShowStatus();
    const auto remaining = std::chrono::duration_cast<milliseconds>(end - clock.now());
    if (remaining.count() <= 0) break;
    PauseRun(run_, CountdownStep(remaining));
    if (Stopped()) return false;
  }
  SetState(index, EgressState::busy);
  ShowStatus();
  session.DropCookies();
  session.Prepare();
  return !Stopped();
}

void EgressPool::ShowPace(std::size_t index, EngineSession& session) {
  const std::optional<int> per_minute = session.pacing().PaceToShow();
  if (!per_minute) return;
  {
    std::lock_guard lock(mutex_);
    slots_[index].per_minute = per_minute;
  }
  if (run_.options.on_pace) {
    std::lock_guard window_lock(window_mutex_);
    run_.options.on_pace(slots_[index].egress->shown, *per_minute);
  }
  ShowStatus();
}

bool EgressPool::AskRow(std::size_t index, EngineSession& session, std::size_t position,
                        bool& pause_before) {
  const int row = rows_[position];
  std::string keyword;
  QueryRunWindow::RowRead read;
  {
    std::lock_guard window_lock(window_mutex_);
    read = keywords_->Get(position, keyword);
  }
  if (read == QueryRunWindow::RowRead::kRunOver) return false;
  if (read == QueryRunWindow::RowRead::kRowGone || !AsksRow(run_.options.settings, keyword)) {
    return FinishRow(row, std::nullopt, true, 0);
  }
  const std::string query = QueryOf(run_.options.settings, keyword);
  RunPacing& pacing = session.pacing();
  int attempts = 0;
  for (;;) {
    if (pause_before) PauseRun(run_, pacing.NextPause());
    if (Stopped()) return false;
    pause_before = true;
    PageReading reading = session.AskWithRepeats(query, attempts);
    if (Stopped()) return false;
    if (session.failures_in_row() >= kMostConnectionFailures) {
      Retire(index, RetiredFor::failures, position);
      return false;
    }
    const bool blocked = reading.verdict == PageVerdict::blocked;
    const PageVerdict verdict = reading.verdict;
    QueryRunWindow::RowResult result = RowResultOf(keyword, std::move(reading));
    bool layout_changed = false;
    {
      std::lock_guard lock(mutex_);
      layout_changed = layout_.Changed(verdict);
      layout_changed_ = layout_changed_ || layout_changed;
    }
    if (!FinishRow(row, std::move(result), !blocked, attempts, &session.last_answer())) {
      return false;
    }
    // The egress ends the run; the rows other egresses ask meanwhile are written.
    if (layout_changed) return false;
    if (!blocked) {
      ShowPace(index, session);
      return true;
    }
    if (pacing.ShouldHalt()) {
      Retire(index, RetiredFor::blocks, position);
      return false;
    }
    ShowPace(index, session);
    // A cool-down stands in for the pause before the row it repeats.
    if (!CoolDown(index, session)) return false;
    if (session.failures_in_row() >= kMostConnectionFailures) {
      Retire(index, RetiredFor::failures, position);
      return false;
    }
    pause_before = false;
  }
}

void EgressPool::EgressLoop(std::size_t index) {
  EngineSession session(run_, slots_[index].egress->proxy, kMostConnectionFailures,
                        slots_[index].egress->shown);
  if (!session.Prepare() && !Stopped()) {
    Retire(index, RetiredFor::unreachable, std::nullopt);
    return;
  }
  SetState(index, EgressState::idle);
  bool pause_before = false;
  for (;;) {
    std::size_t position = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, run_.stop, [&] { return over_ || slots_[index].assigned.has_value(); });
      if (over_ || Stopped()) return;
      position = *slots_[index].assigned;
    }
    if (!AskRow(index, session, position, pause_before)) {
      std::lock_guard lock(mutex_);
      // A run that is over for the window is over for every egress.
      if (slots_[index].state != EgressState::retired) over_ = true;
      ++generation_;
      changed_.notify_all();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      slots_[index].assigned.reset();
      slots_[index].state = EgressState::idle;
      ++generation_;
    }
    changed_.notify_all();
  }
}

void EgressPool::ReportLeftOut() {
  std::string names;
  std::string first_names;  // the title names three at most
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    for (const Slot& slot : slots_) {
      if (slot.retired_for != RetiredFor::unreachable) continue;
      const std::string separator = count > 0 ? ", " : "";
      names += separator + slot.egress->shown;
      if (count < 3) first_names += separator + slot.egress->shown;
      ++count;
    }
  }
  if (count == 0) return;
  std::fprintf(stderr, "shoulu: left out, the engine cannot be reached through: %s\n",
               names.c_str());
  std::u16string shown = platform::unicode::Utf8ToUtf16(first_names);
  if (count > 3) {
    const std::string more = std::to_string(count);
    shown += u" 等 " + std::u16string(more.begin(), more.end()) + u" 个";
  }
  std::lock_guard window_lock(window_mutex_);
  // Kept in the title for the whole run, after the counts.
  left_out_ = u"（无法连通：" + shown + u"）";
}

void EgressPool::Halt() {
  bool all_for_blocks = true;
  for (const Slot& slot : slots_) all_for_blocks &= slot.retired_for == RetiredFor::blocks;
  const std::u16string notice = all_for_blocks ? HaltNotice(run_.options.settings.max_blocks)
                                               : std::u16string(u"出口全部停用，查询已暂停");
  // A face that hears of the halt says it itself; said here too, it would be said twice.
  if (!run_.options.on_halt) {
    std::fprintf(stderr, "shoulu: %s\n", platform::unicode::Utf16ToUtf8(notice).c_str());
  }
  std::lock_guard window_lock(window_mutex_);
  if (run_.options.on_halt) {
    run_.options.on_halt(notice, all_for_blocks ? HaltCause::blocks : HaltCause::egresses);
  }
  window_.Finish(notice);
}

void EgressPool::HaltOnLayout() {
  const std::u16string notice = LayoutHaltNotice(run_.options.engine_title);
  if (!run_.options.on_halt) {
    std::fprintf(stderr, "shoulu: %s\n", platform::unicode::Utf16ToUtf8(notice).c_str());
  }
  std::lock_guard window_lock(window_mutex_);
  if (run_.options.on_halt) run_.options.on_halt(notice, HaltCause::layout);
  window_.Finish(notice);
}

void EgressPool::Run() {
  {
    std::optional<std::vector<int>> rows = window_.ReadRows(run_.options.rows);
    if (!rows) return;
    rows_ = std::move(*rows);
  }
  keywords_.emplace(window_, rows_);
  for (std::size_t i = 0; i < rows_.size(); ++i) queue_.push_back(i);
  for (const platform::net::Egress& egress : run_.environment.egresses) {
    Slot slot;
    slot.egress = &egress;
    slots_.push_back(slot);
  }
  std::vector<std::unique_ptr<platform::os::Thread>> threads;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    try {
      threads.push_back(std::make_unique<platform::os::Thread>([this, i] { EgressLoop(i); }));
    } catch (const std::system_error&) {
      Retire(i, RetiredFor::unreachable, std::nullopt);
    }
  }
  enum class End { finished, halted, over } end = End::over;
  bool preflight_reported = false;
  for (;;) {
    std::unique_lock lock(mutex_);
    if (over_ || Stopped()) break;
    const bool preparing = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
      return slot.state == EgressState::preparing;
    });
    if (!preparing && !preflight_reported) {
      preflight_reported = true;
      lock.unlock();
      ReportLeftOut();
      ShowStatus();
      continue;
    }
    if (!preparing) {
      // The next row goes to the first free egress in list order.
      for (Slot& slot : slots_) {
        if (queue_.empty()) break;
        if (slot.state != EgressState::idle || slot.assigned) continue;
        slot.assigned = queue_.front();
        slot.state = EgressState::busy;
        queue_.pop_front();
      }
      changed_.notify_all();
    }
    const bool remaining = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
      return slot.state != EgressState::retired;
    });
    const bool working = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
      return slot.state != EgressState::retired && slot.state != EgressState::idle;
    });
    if (!remaining) {
      end = End::halted;
      break;
    }
    if (!preparing && queue_.empty() && !working) {
      end = End::finished;
      break;
    }
    const std::uint64_t seen = generation_;
    changed_.wait(lock, run_.stop, [&] { return generation_ != seen || over_; });
  }
  {
    std::lock_guard lock(mutex_);
    over_ = true;
    ++generation_;
  }
  changed_.notify_all();
  threads.clear();  // joins every egress
  if (Stopped()) return;
  if (layout_changed_) {
    HaltOnLayout();
    return;
  }
  if (end == End::over) return;
  if (end == End::halted) {
    Halt();
    return;
  }
  std::lock_guard window_lock(window_mutex_);
  window_.Finish();
}

}  // namespace

void RunEgressPool(const QueryRun& run) {
  EgressPool(run).Run();
}

}  // namespace app
