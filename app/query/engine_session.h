#pragma once

#include <memory>
#include <string>

#include "app/query/run_pacing.h"
#include "app/query/run_transport.h"
#include "app/search/search_engine.h"

namespace app {

struct QueryRun;

// One session with the engine through one egress: its transport (own cookies, own kept-alive
// connection), its engine state from the home page, and its pacing and cool-downs. Lives on
// the thread that asks through it.
class EngineSession {
 public:
  // `proxy` is the egress's proxy (empty: direct). `give_up_after_failures`, when above 0,
  // ends a row's repeats once that many requests in a row failed to connect.
  EngineSession(const QueryRun& run, std::string proxy, int give_up_after_failures = 0);

  // Starts a fresh session from the home page. False when it could not be reached (the session
  // then holds the engine's defaults).
  bool Prepare();
  // The first page, then repeats while it is empty or the security check: the first repeat at
  // once, each later one after a pause, ten at most. The security check still there after them
  // is a block; a block ends the repeats at once. The session's pacing hears of the block or the
  // page.
  PageReading AskWithRepeats(const std::string& query, int& requests);
  // Forgets the session's cookies, so the next one starts without them.
  void DropCookies() { transport_.DropCookies(); }
  // One request, never repeated, to learn whether the engine answers at all: its home page,
  // which then starts a fresh session, or for an engine without one the page of `query`.
  bool Probe(const std::string& query);

  RunPacing& pacing() { return pacing_; }
  // Requests in a row (home pages included) that got no answer from the engine at all.
  int failures_in_row() const { return failures_in_row_; }

 private:
  PageReading Ask(const std::string& query, int& requests);
  void Count(const WebResponse& response);

  const QueryRun& run_;
  RunTransport transport_;
  std::unique_ptr<SearchEngine> engine_;
  RunPacing pacing_;
  int give_up_after_failures_;
  int failures_in_row_ = 0;
};

}  // namespace app
