#include "app/query/engine_session.h"

#include "app/query/query_worker.h"
#include "app/search/baidu_engine.h"
#include "web/pump_wait.h"

namespace app {
namespace {

bool NeedsRepeat(PageVerdict verdict) {
  return verdict == PageVerdict::security || verdict == PageVerdict::no_page;
}

// No answer from the engine at all: the egress's way out is broken, not the page.
bool IsConnectionFailure(WebResponse::Failure failure) {
  return failure == WebResponse::Failure::connect || failure == WebResponse::Failure::tls ||
         failure == WebResponse::Failure::other;
}

}  // namespace

EngineSession::EngineSession(const QueryRun& run, std::string proxy, int give_up_after_failures)
    : run_(run),
      transport_(run.desktop, std::move(proxy), run.stop),
      engine_(run.options.make_engine ? run.options.make_engine(run.environment.home)
                                      : std::make_unique<BaiduEngine>(run.environment.home)),
      pacing_(run.options.settings, run.options.uniform),
      give_up_after_failures_(give_up_after_failures) {}

void EngineSession::Count(const WebResponse& response) {
  if (IsConnectionFailure(response.failure)) {
    ++failures_in_row_;
  } else if (response.failure != WebResponse::Failure::stopped) {
    failures_in_row_ = 0;
  }
}

// An engine without a home page starts every session from its result pages alone; its egress
// is then tried by the first row rather than here.
bool EngineSession::Prepare() {
  const std::string address = engine_->HomeAddress();
  if (address.empty()) {
    engine_->PrepareSession(WebResponse{});
    return true;
  }
  const WebResponse home = transport_.FetchHome(address, engine_->RequestHeaders());
  Count(home);
  engine_->PrepareSession(home);
  return home.status != 0;
}

bool EngineSession::Probe(const std::string& query) {
  const std::string home = engine_->HomeAddress();
  if (home.empty()) {
    int requests = 0;
    Ask(query, requests);
  } else {
    const WebResponse response = transport_.FetchHome(home, engine_->RequestHeaders());
    Count(response);
    if (response.status != 0) engine_->PrepareSession(response);
  }
  return failures_in_row_ == 0;
}

PageReading EngineSession::Ask(const std::string& query, int& requests) {
  ++requests;
  const WebResponse response = transport_.FetchResult(
      engine_->ResultAddress(query), engine_->FollowCheck(), engine_->RequestHeaders());
  Count(response);
  return engine_->Classify(response);
}

PageReading EngineSession::AskWithRepeats(const std::string& query, int& requests) {
  const auto given_up = [&] {
    return give_up_after_failures_ > 0 && failures_in_row_ >= give_up_after_failures_;
  };
  PageReading reading = Ask(query, requests);
  for (int repeats = 0;
       NeedsRepeat(reading.verdict) && !run_.stop.stop_requested() && !given_up();) {
    reading = Ask(query, requests);
    if (++repeats == kMostRepeats) break;
    if (NeedsRepeat(reading.verdict) && !given_up()) {
      web::PumpWait(run_.desktop, kRepeatPauseMs, {}, run_.stop);
    }
  }
  if (reading.verdict == PageVerdict::security) reading.verdict = PageVerdict::blocked;
  if (reading.verdict == PageVerdict::blocked) {
    pacing_.OnBlock();
  } else if (IsPage(reading.verdict)) {
    pacing_.OnPage();
  }
  return reading;
}

}  // namespace app
