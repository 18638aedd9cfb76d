#pragma once

#include <memory>
#include <optional>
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
  // `proxy` is the egress's proxy (empty: direct); `egress` its name as a person reads it, which
  // an automatic pace is learned under (none: made from the proxy). `give_up_after_failures`,
  // when above 0, ends a row's repeats once that many requests in a row failed to connect.
  EngineSession(const QueryRun& run, std::string proxy, int give_up_after_failures = 0,
                std::optional<std::string> egress = std::nullopt);

  // Starts a fresh session from the home page, asked again as a row's page is when no answer
  // comes. False when it still could not be reached (the session then holds the engine's
  // defaults; home_failure() says why).
  bool Prepare();
  // The first page, then repeats while it is empty, an HTTP error or the security check, each a
  // pause after the request before it, ten at most. The security check still there after them
  // is a block; a block ends the repeats at once. A request that timed out is tried once more at
  // once, on a fresh connection. The session's pacing hears of the block (with the wait the
  // engine asked for) or the page.
  PageReading AskWithRepeats(const std::string& query, int& requests);
  // Forgets the session's cookies, so the next one starts without them.
  void DropCookies() { transport_.DropCookies(); }
  // One request, never repeated, to learn whether the engine answers at all: its home page,
  // which then starts a fresh session, or for an engine without one the page of `query`.
  bool Probe(const std::string& query);

  RunPacing& pacing() { return pacing_; }
  // Requests in a row (home pages included) that got no answer from the engine at all.
  int failures_in_row() const { return failures_in_row_; }
  // Why the latest Prepare could not reach the home page ("connection refused", "HTTP 503");
  // empty when it could.
  const std::string& home_failure() const { return home_failure_; }
  // The answer the latest row's reading came from, for a hook that keeps pages.
  const WebResponse& last_answer() const { return last_answer_; }

 private:
  PageReading Ask(const std::string& query, int& requests);
  void Count(const WebResponse& response);
  bool GivenUp() const;

  const QueryRun& run_;
  RunTransport transport_;
  std::unique_ptr<SearchEngine> engine_;
  RunPacing pacing_;
  int give_up_after_failures_;
  int failures_in_row_ = 0;
  std::string home_failure_;
  WebResponse last_answer_;
};

}  // namespace app
