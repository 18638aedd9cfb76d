#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "web/byte_block.h"

namespace platform::net {
class CookieStore;
}
namespace platform::os {
class Clock;
class Desktop;
}  // namespace platform::os

namespace web {

// The seven entries one request carries to its thread and back, as bytes.
struct RequestBlock {
  enum Entry : std::size_t {
    kUrlOrBody = 0,            // url; then the response body
    kVerbOrCookies = 1,        // "GET" or "POST"; then the cookies the response set, "a=1;b=2;"
    kProxy = 2,                // empty: direct
    kHeaders = 3,              // extra request header lines ending in CR LF
    kBody = 4,                 // request body bytes
    kCookiesOrRawHeaders = 5,  // cookies to send; then the raw response headers
    kRedirectFlag = 6,         // "假" follows redirects, anything else does not
  };
  std::array<std::string, 7> entries;
  std::string& operator[](Entry entry) { return entries[entry]; }
  const std::string& operator[](Entry entry) const { return entries[entry]; }
};

// The notice a timed-out request answers instead of a page, in code page 936.
std::string TimeoutNotice();

// The optional parameters of TimedHttpRequest, in their order; each is given or not. Outputs
// are variables of the caller (null: not asked for).
struct TimedHttpRequestOptions {
  std::optional<int> method{};  // 1 POST, anything else GET
  // A proxy address, or a list of "http=…" and "https=…" entries (platform::net::ProxyList),
  // for the request and its redirects; an unusable one fails the request, never goes direct.
  std::optional<std::string> proxy{};
  std::optional<std::string> headers{};
  std::optional<ByteBlock> body{};
  std::optional<std::string> cookies{};
  std::optional<int> timeoutSeconds{};     // not given: 60; 0 (or below) times out at once
  std::string* returnedHeaders = nullptr;  // out
  std::optional<int> conversion{};         // 1 UTF-8 → 936; 2 950 → simplified 936
  std::string* returnedCookies = nullptr;  // out
  std::optional<bool> noRedirect{};
  // Ends the wait at once like a time-out, but with an empty result; the request is abandoned.
  std::stop_token stop{};
  // Where the request and its redirects keep the cookies they send and receive; none: the jar
  // of the proxy (or of the process, direct).
  std::shared_ptr<platform::net::CookieStore> cookie_store{};
};

// One request on a thread of its own, waited for with a time-out while the calling thread's
// messages of `desktop` are dispatched. An abandoned request keeps its own copy of the block
// alive, is told to stop, and its late result is dropped. `url` gains "http://" in front when
// it has no scheme.
ByteBlock TimedHttpRequest(platform::os::Desktop& desktop, std::string& url,
                           const TimedHttpRequestOptions& options = {});

// A response as it came, for a caller that judges it itself: a time-out is a failure kind
// here, never a notice standing in for the page.
struct TimedHttpResponse {
  enum class Failure { kNone, kTimedOut, kConnect, kTls, kTooLarge, kStopped, kOther };
  int status = 0;  // 0 without a response
  std::string final_url;
  std::vector<std::string> redirects;  // every redirect's target in order
  std::string raw_headers;             // the final response's status line and header lines
  std::string body;                    // as received; `conversion` is not applied
  Failure failure = Failure::kNone;
  // Why it failed, in a few words ("connection refused", "reset", "timed out", ...); empty
  // when it did not.
  std::string failure_reason;
};

// TimedHttpRequest's request, answered typed. `follow_redirect`, when given, is asked before
// each redirect is followed; false makes that redirect the final response.
TimedHttpResponse TimedHttpFetch(platform::os::Desktop& desktop, std::string url,
                                 const TimedHttpRequestOptions& options = {},
                                 std::function<bool(std::string_view)> follow_redirect = {});

// TimedHttpFetch for a thread with no window to keep answering (a query run's worker): the
// request runs on the calling thread itself, with no hand-over to a request thread and back.
// The time-out is kept on `clock`, the stop ends the request at once, and a request ended by
// either fails with that kind and closes its connection. `follow_redirect` is asked on the
// calling thread.
TimedHttpResponse TimedHttpFetchOnThisThread(
    const platform::os::Clock& clock, std::string url, const TimedHttpRequestOptions& options = {},
    std::function<bool(std::string_view)> follow_redirect = {});

// Performs the block's request and writes entries 1, 2 and 6 back; TimedHttpRequest runs it on
// one of the process's request threads, the one that served the caller last when it is idle. A
// stop request ends the transfer at once.
void WinInetRequestThread(RequestBlock& block, std::stop_token stop = {});

// Request threads alive: those running a request (abandoned ones included) and at most four
// that wait for the next request.
std::size_t LiveRequestThreads();
// Requests started whose thread has not finished them, abandoned ones included.
std::size_t BusyRequestThreads();

}  // namespace web
