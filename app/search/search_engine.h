#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A response as the run received it, for an engine to judge.
struct WebResponse {
  enum class Failure { none, timed_out, connect, tls, too_large, stopped, other };
  int status = 0;               // 0 without a response
  std::string asked_address{};  // the address the request was made for
  std::string final_address{};
  std::vector<std::string> redirects{};  // every redirect's target in order
  std::string headers{};                 // the final response's header lines
  std::string body{};                    // as received
  std::string cookies{};                 // "name=value" items the session holds, ";"-joined
  Failure failure = Failure::none;
  std::string failure_reason{};  // "connection refused", "reset", "timed out", ...
};

// What an engine reads in a result response.
enum class PageVerdict {
  count,         // the announced count was read
  no_count,      // a page without a count
  zero,          // a page saying the engine has nothing for the query
  security,      // the engine's in-page security check
  blocked,       // the engine sent its verification service instead of a page
  timed_out,     // no answer in time
  no_page,       // nothing came back (or an empty page)
  server_error,  // an HTTP answer outside 2xx that is no block: never a page
  // A page's address asked for itself (a page's reading, read again for its items):
  indexed,      // one of the first items is the page
  not_indexed,  // other items, or the engine's no-results text
  unreadable,   // neither items nor a no-results text
};

struct PageReading {
  PageVerdict verdict = PageVerdict::no_page;
  std::string count{};  // code page 936; only for `count` ("0" for `zero`)
  // A block the engine said when to end (Retry-After): the cool-down lasts at least this long.
  std::optional<std::chrono::seconds> retry_after{};
  // The last answer's HTTP status (0: none came) and, when none came, why.
  int http_status = 0;
  std::string reason{};
  // `indexed`: the item's title and the address the engine showed (UTF-8).
  std::string title{};
  std::string shown_address{};
};

// One search engine: what the run needs to ask it and to understand its answers. The run does
// the fetching; an engine only builds addresses and reads responses, so it knows nothing of
// connections, proxies, time or stopping. Not shared between runs.
class SearchEngine {
 public:
  virtual ~SearchEngine() = default;

  // The page a session starts from; empty when a session needs none.
  virtual std::string HomeAddress() const = 0;
  // Starts a fresh session from the home page's response, forgetting the previous one. A home
  // page that could not be read leaves a session of defaults; the run goes on with it.
  virtual void PrepareSession(const WebResponse& home) = 0;
  // The result address of a query (code page 936), with fresh random parts every time.
  virtual std::string ResultAddress(std::string_view query) = 0;
  // Whether a redirect to an address may be followed; a sign of a block is never followed. The
  // check owns what it needs: a request that was given up may still ask it on its own thread
  // after the engine is gone.
  virtual std::function<bool(std::string_view address)> FollowCheck() const = 0;
  virtual PageReading Classify(const WebResponse& response) const = 0;
  // Header lines ("Name: value\r\n") the engine's requests carry beyond the program's own.
  virtual std::string RequestHeaders() const { return {}; }
};

}  // namespace app
