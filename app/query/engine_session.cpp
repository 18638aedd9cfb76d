#include "app/query/engine_session.h"

#include "app/query/query_worker.h"
#include "app/search/baidu_engine.h"
#include "platform/os/desktop.h"
#include "web/code_page_text.h"
#include "web/pump_wait.h"

namespace app {
namespace {

bool NeedsRepeat(PageVerdict verdict) {
  return verdict == PageVerdict::security || verdict == PageVerdict::no_page ||
         verdict == PageVerdict::server_error;
}

// A home page that gave no answer, or the engine's own trouble, is asked again; one the engine
// answered otherwise is what the session gets.
bool HomeNeedsRepeat(const WebResponse& home) {
  return home.failure != WebResponse::Failure::none || home.status == 0 || home.status >= 500;
}

std::string HomeFailure(const WebResponse& home) {
  if (home.failure != WebResponse::Failure::none || home.status == 0) {
    return home.failure_reason.empty() ? std::string("no answer") : home.failure_reason;
  }
  if (home.status >= 500) return "HTTP " + std::to_string(home.status);
  return {};
}

// No answer from the engine at all: the egress's way out is broken, not the page.
bool IsConnectionFailure(WebResponse::Failure failure) {
  return failure == WebResponse::Failure::connect || failure == WebResponse::Failure::tls ||
         failure == WebResponse::Failure::other;
}

AutoPaceOptions AutoPaceOf(const QueryRun& run, const std::string& proxy,
                           std::optional<std::string> egress) {
  if (!run.options.settings.delay.automatic) return {};
  return AutoPaceOptions{.clock = &run.desktop.clock(),
                         .engine = run.options.engine_name,
                         .egress = egress ? std::move(*egress) : PaceEgressName(proxy),
                         .memory = run.options.pace_memory
                                       ? run.options.pace_memory
                                       : std::make_shared<PaceMemory>(PaceMemory::DefaultPath())};
}

}  // namespace

EngineSession::EngineSession(const QueryRun& run, std::string proxy, int give_up_after_failures,
                             std::optional<std::string> egress)
    : run_(run),
      transport_(run.desktop, proxy, run.stop),
      engine_(run.options.make_engine ? run.options.make_engine(run.environment.home)
                                      : std::make_unique<BaiduEngine>(run.environment.home)),
      pacing_(run.options.settings, run.options.uniform, AutoPaceOf(run, proxy, std::move(egress))),
      give_up_after_failures_(give_up_after_failures) {}

void EngineSession::Count(const WebResponse& response) {
  if (IsConnectionFailure(response.failure)) {
    ++failures_in_row_;
  } else if (response.failure != WebResponse::Failure::stopped) {
    failures_in_row_ = 0;
  }
}

bool EngineSession::GivenUp() const {
  return give_up_after_failures_ > 0 && failures_in_row_ >= give_up_after_failures_;
}

// An engine without a home page starts every session from its result pages alone; its egress
// is then tried by the first row rather than here.
bool EngineSession::Prepare() {
  home_failure_.clear();
  const std::string address = engine_->HomeAddress();
  if (address.empty()) {
    engine_->PrepareSession(WebResponse{});
    return true;
  }
  const auto fetch = [&] {
    pacing_.OnRequest();
    WebResponse home = transport_.FetchHome(address, engine_->RequestHeaders());
    Count(home);
    return home;
  };
  WebResponse home = fetch();
  bool timed_out_before = false;
  for (int repeats = 0; HomeNeedsRepeat(home) && repeats < kMostRepeats; ++repeats) {
    if (run_.stop.stop_requested() || GivenUp()) break;
    // A stalled home page is tried once more, as a row's page is; a minute each is enough.
    if (home.failure == WebResponse::Failure::timed_out) {
      if (timed_out_before) break;
      timed_out_before = true;
    } else {
      web::PumpWait(run_.desktop, kRepeatPauseMs, {}, run_.stop);
      if (run_.stop.stop_requested()) break;
    }
    home = fetch();
  }
  home_failure_ = HomeFailure(home);
  engine_->PrepareSession(home);
  return home.status != 0;
}

bool EngineSession::Probe(const std::string& query) {
  const std::string home = engine_->HomeAddress();
  if (home.empty()) {
    int requests = 0;
    Ask(query, requests);
  } else {
    pacing_.OnRequest();
    const WebResponse response = transport_.FetchHome(home, engine_->RequestHeaders());
    Count(response);
    if (response.status != 0) engine_->PrepareSession(response);
  }
  return failures_in_row_ == 0;
}

PageReading EngineSession::Ask(const std::string& query, int& requests) {
  ++requests;
  pacing_.OnRequest();
  std::string address = engine_->ResultAddress(query);
  last_answer_ = transport_.FetchResult(address, engine_->FollowCheck(), engine_->RequestHeaders());
  last_answer_.asked_address = std::move(address);
  const WebResponse& response = last_answer_;
  Count(response);
  PageReading reading = engine_->Classify(response);
  // A page's address is answered by the page's items; a block or a failure stays what it is.
  if (run_.options.read_indexing && IsPage(reading.verdict)) {
    reading = ReadingOf(run_.options.read_indexing(response.body, web::GbkToUtf8(query)));
  }
  reading.http_status = response.status;
  reading.reason = response.failure_reason;
  if (reading.reason.empty() && reading.verdict == PageVerdict::no_page) {
    reading.reason = "empty page";
  }
  return reading;
}

PageReading EngineSession::AskWithRepeats(const std::string& query, int& requests) {
  PageReading reading = Ask(query, requests);
  bool timed_out_before = false;
  for (int repeats = 0; !run_.stop.stop_requested() && !GivenUp();) {
    if (reading.verdict == PageVerdict::timed_out) {
      // The stalled connection is closed; one more try goes on a fresh one.
      if (timed_out_before) break;
      timed_out_before = true;
    } else {
      if (!NeedsRepeat(reading.verdict) || repeats == kMostRepeats) break;
      ++repeats;
      // Each repeat a second after the request before it, the first one too.
      web::PumpWait(run_.desktop, kRepeatPauseMs, {}, run_.stop);
      if (run_.stop.stop_requested()) break;
    }
    reading = Ask(query, requests);
  }
  if (reading.verdict == PageVerdict::security) reading.verdict = PageVerdict::blocked;
  if (reading.verdict == PageVerdict::blocked) {
    pacing_.OnBlock(reading.retry_after);
  } else if (IsPage(reading.verdict)) {
    pacing_.OnPage();
  }
  return reading;
}

}  // namespace app
