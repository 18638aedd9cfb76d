#include "app/query/query_worker.h"

#include <algorithm>
#include <cstdio>

#include "app/query/egress_pool.h"
#include "app/query/engine_session.h"
#include "app/search/list_mode.h"
#include "platform/os/desktop.h"
#include "platform/unicode/utf16.h"
#include "web/pump_wait.h"

namespace app {
namespace {

using std::chrono::milliseconds;

}  // namespace

bool IsPage(PageVerdict verdict) {
  return verdict == PageVerdict::count || verdict == PageVerdict::no_count ||
         verdict == PageVerdict::zero || verdict == PageVerdict::indexed ||
         verdict == PageVerdict::not_indexed || verdict == PageVerdict::unreadable;
}

bool LayoutWatch::Changed(PageVerdict verdict) {
  if (verdict == PageVerdict::count || verdict == PageVerdict::zero ||
      verdict == PageVerdict::indexed || verdict == PageVerdict::not_indexed) {
    unreadable_in_row_ = 0;
  } else if (verdict == PageVerdict::no_count || verdict == PageVerdict::unreadable) {
    ++unreadable_in_row_;
  }
  return guard_ > 0 && unreadable_in_row_ >= guard_;
}

RowOutcome OutcomeOf(PageVerdict verdict) {
  switch (verdict) {
    case PageVerdict::count:
      return RowOutcome::count_read;
    case PageVerdict::no_count:
      return RowOutcome::no_count_marker;
    case PageVerdict::zero:
      return RowOutcome::zero_results;
    case PageVerdict::security:
      return RowOutcome::security_page;
    case PageVerdict::blocked:
      return RowOutcome::blocked;
    case PageVerdict::timed_out:
      return RowOutcome::timed_out;
    case PageVerdict::server_error:
      return RowOutcome::server_error;
    case PageVerdict::indexed:
      return RowOutcome::indexed;
    case PageVerdict::not_indexed:
      return RowOutcome::not_indexed;
    case PageVerdict::unreadable:
      return RowOutcome::unreadable_items;
    case PageVerdict::no_page:
      break;
  }
  return RowOutcome::no_page;
}

QueryRunWindow::RowResult RowResultOf(std::string keyword, PageReading reading) {
  return {.keyword = std::move(keyword),
          .count = std::move(reading.count),
          .outcome = OutcomeOf(reading.verdict),
          .answer = {.http_status = reading.http_status,
                     .reason = std::move(reading.reason),
                     .title = std::move(reading.title),
                     .shown_address = std::move(reading.shown_address)}};
}

void PauseRun(const QueryRun& run, milliseconds length) {
  if (length.count() > 0) web::PumpWait(run.desktop, length.count(), {}, run.stop);
}

namespace {

class RunSteps {
 public:
  explicit RunSteps(const QueryRun& run)
      : run_(run), window_(run.window), session_(run, run.environment.proxy) {}

  void Run();

 private:
  bool Stopped() const { return run_.stop.stop_requested(); }
  void PrepareSession() { session_.Prepare(); }
  // A home page that could not be reached is said once a run; the run goes on without it.
  void TellHomeFailure(RunProgress progress);
  bool CoolDown(RunProgress progress);
  // Waits `length`, its countdown in the title second by second, told to a face without a title
  // as a cool-down. False when stopped.
  bool Countdown(milliseconds length, std::u16string (*notice)(milliseconds), RunProgress progress);
  enum class Outage { over, halted, stopped };
  // Waits while the engine cannot be reached, one request at the end of each wait, until it
  // answers or the waits are as many as the blocks that halt a run.
  Outage WaitOutOutage(const std::string& query, RunProgress progress);
  void Halt(const std::u16string& notice, HaltCause cause);
  // An automatic pace, now and then, in the title and to the face.
  void ShowPace(RunProgress progress);

  const QueryRun& run_;
  QueryRunWindow window_;
  EngineSession session_;
  RunPacing& pacing_ = session_.pacing();
  bool home_failure_told_ = false;
  LayoutWatch layout_{run_.options.settings.layout_guard};
};

void RunSteps::TellHomeFailure(RunProgress progress) {
  if (home_failure_told_ || session_.home_failure().empty() || Stopped()) return;
  home_failure_told_ = true;
  std::fprintf(stderr,
               "shoulu: the home page %s cannot be reached (%s); rows are asked without its "
               "values\n",
               run_.environment.home.c_str(), session_.home_failure().c_str());
  window_.ShowNotice(kHomeFailureNotice, progress);
}

// Waits out a cool-down, its countdown in the title second by second. False when stopped.
bool RunSteps::CoolDown(RunProgress progress) {
  const auto length = pacing_.CoolDown();
  return Countdown(length, CoolDownNotice, progress);
}

bool RunSteps::Countdown(milliseconds length, std::u16string (*notice)(milliseconds),
                         RunProgress progress) {
  const platform::os::Clock& clock = run_.desktop.clock();
  const auto end = DeadlineAfter(clock.now(), length);
  if (run_.options.on_cool_down) run_.options.on_cool_down(length);
  for (;;) {
    const auto remaining = std::chrono::duration_cast<milliseconds>(end - clock.now());
    if (remaining.count() <= 0) break;
    if (!window_.ShowNotice(notice(remaining), progress)) return false;
    PauseRun(run_, CountdownStep(remaining));
    if (Stopped()) return false;
  }
  if (run_.options.on_cool_down_end) run_.options.on_cool_down_end();
  return window_.ShowNotice({}, progress);
}

// Asking more rows while nothing answers would only mark them failed; the session starts afresh
// from the request that answers.
RunSteps::Outage RunSteps::WaitOutOutage(const std::string& query, RunProgress progress) {
  milliseconds wait = kFirstOutageWait;
  for (int waits = 1;; ++waits) {
    if (!Countdown(wait, OutageNotice, progress)) return Outage::stopped;
    session_.DropCookies();
    const bool answered = session_.Probe(query);
    if (Stopped()) return Outage::stopped;
    if (answered) return Outage::over;
    if (waits >= run_.options.settings.max_blocks) return Outage::halted;
    wait = std::min(wait * 2, kMostOutageWait);
  }
}

void RunSteps::ShowPace(RunProgress progress) {
  const std::optional<int> per_minute = pacing_.PaceToShow();
  if (!per_minute) return;
  if (run_.options.on_pace) {
    run_.options.on_pace(PaceEgressName(run_.environment.proxy), *per_minute);
  }
  window_.ShowNotice(PaceNotice(*per_minute), progress);
}

void RunSteps::Halt(const std::u16string& notice, HaltCause cause) {
  // A face that hears of the halt says it itself; said here too, it would be said twice.
  if (run_.options.on_halt) {
    run_.options.on_halt(notice, cause);
  } else {
    std::fprintf(stderr, "shoulu: %s\n", platform::unicode::Utf16ToUtf8(notice).c_str());
  }
  window_.Finish(notice);
}

void RunSteps::Run() {
  PrepareSession();
  if (Stopped()) return;
  const std::optional<std::vector<int>> rows = window_.ReadRows(run_.options.rows);
  if (!rows) return;
  const int total = static_cast<int>(rows->size());
  TellHomeFailure({.done = 0, .total = total});
  RunKeywords keywords(window_, *rows);
  using RowRead = QueryRunWindow::RowRead;
  bool pause_before = false;  // between requests; a cool-down stands in for it
  int attempts = 0;
  int unanswered_rows = 0;  // rows in a row that got no answer at all
  int outage_from = 0;      // the first of them
  for (int i = 0; i < total;) {
    if (Stopped()) return;
    const int row = (*rows)[i];
    const auto at = static_cast<std::size_t>(i);
    std::string keyword;
    // A row of a list of pages that is no page's address is passed by as a row gone.
    const auto read_row = [&] {
      const RowRead got = keywords.Get(at, keyword);
      const bool asked = got != RowRead::kKeyword || AsksRow(run_.options.settings, keyword);
      return asked ? got : RowRead::kRowGone;
    };
    RowRead read = read_row();
    if (read == RowRead::kKeyword && pause_before) {
      PauseRun(run_, pacing_.NextPause());
      // The list may have changed during the pause.
      if (!Stopped()) read = read_row();
    }
    // A stop may come between the read and the request.
    if (read == RowRead::kRunOver || Stopped()) return;
    std::optional<QueryRunWindow::RowResult> result;
    bool blocked = false;
    bool layout_changed = false;
    std::string query;
    if (read == RowRead::kKeyword) {
      pause_before = true;
      query = QueryOf(run_.options.settings, keyword);
      const int asked_before = attempts;
      PageReading reading = session_.AskWithRepeats(query, attempts);
      if (Stopped()) return;
      if (session_.failures_in_row() < attempts - asked_before) {
        unanswered_rows = 0;
      } else if (unanswered_rows++ == 0) {
        outage_from = i;
      }
      blocked = reading.verdict == PageVerdict::blocked;
      layout_changed = layout_.Changed(reading.verdict);
      result = RowResultOf(std::move(keyword), std::move(reading));
      if (run_.options.on_row) {
        run_.options.on_row(RowReport{.row = row,
                                      .keyword = result->keyword,
                                      .count = result->count,
                                      .outcome = result->outcome,
                                      .attempts = attempts,
                                      .answer = result->answer,
                                      .page = &session_.last_answer()});
      }
    }
    const bool halt = blocked && pacing_.ShouldHalt();
    const bool again = blocked && !halt;
    const RunProgress progress{.done = again ? i : i + 1, .total = total};
    // The worker goes on at once; the window takes the row when it shows its next frame.
    if (!window_.QueueRow(row, progress, std::move(result))) return;
    if (halt) {
      Halt(HaltNotice(pacing_.blocks_in_row()), HaltCause::blocks);
      return;
    }
    if (layout_changed) {
      Halt(LayoutHaltNotice(run_.options.engine_title), HaltCause::layout);
      return;
    }
    if (unanswered_rows >= kOutageRows) {
      // The rows asked while nothing answered are asked again once something does.
      switch (WaitOutOutage(query, RunProgress{.done = outage_from, .total = total})) {
        case Outage::stopped:
          return;
        case Outage::halted:
          Halt(OutageHaltNotice(), HaltCause::outage);
          return;
        case Outage::over:
          break;
      }
      i = outage_from;
      unanswered_rows = 0;
      attempts = 0;
      pause_before = false;
      continue;
    }
    if (again) {
      ShowPace(progress);
      if (!CoolDown(progress)) return;
      session_.DropCookies();
      PrepareSession();
      if (Stopped()) return;
      TellHomeFailure(progress);
      pause_before = false;
      continue;
    }
    if (!blocked) ShowPace(progress);
    attempts = 0;
    ++i;
  }
  window_.Finish();
}

}  // namespace

namespace {

// "MM:SS", the seconds rounded up.
std::u16string CountdownText(milliseconds remaining) {
  const long long seconds = (remaining.count() + 999) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
  std::u16string shown;
  for (const char* c = text; *c != '\0'; ++c) shown += static_cast<char16_t>(*c);
  return shown;
}

}  // namespace

std::u16string CoolDownNotice(milliseconds remaining) {
  return u"冷却 " + CountdownText(remaining);
}

milliseconds CountdownStep(milliseconds remaining) {
  return remaining % 1000 == milliseconds(0) ? milliseconds(1000) : remaining % 1000;
}

std::u16string OutageNotice(milliseconds remaining) {
  return u"网络中断，等待 " + CountdownText(remaining);
}

std::u16string OutageHaltNotice() {
  return u"网络中断，查询已暂停";
}

std::u16string HaltNotice(int blocks) {
  std::u16string notice = u"连续 ";
  for (const char c : std::to_string(blocks)) notice += static_cast<char16_t>(c);
  return notice + u" 次被拦截，查询已暂停";
}

std::u16string LayoutHaltNotice(std::string_view engine_title) {
  return platform::unicode::Utf8ToUtf16(engine_title) + u"页面无法识别，已暂停";
}

std::u16string PaceNotice(int rows_per_minute) {
  const std::string digits = std::to_string(rows_per_minute);
  return u"每分钟 " + std::u16string(digits.begin(), digits.end()) + u" 行";
}

std::u16string EgressNotice(const EgressCounts& counts) {
  const auto number = [](int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  return u"出口 " + number(counts.working) + u"工作/" + number(counts.cooling) + u"冷却/" +
         number(counts.retired) + u"停用";
}

void QueryWorker(const QueryRun& run) {
  if (!run.environment.egresses.empty()) {
    RunEgressPool(run);
    return;
  }
  RunSteps(run).Run();
}

}  // namespace app
