/*
 * Exercises TimedHttpRequest, TimedHttpFetch and the request routine against a local
 * HttpTestServer, on a headless Desktop driven either by a steady clock or by a manual one. Each
 * test scripts the server's answer per path, makes one or more requests, then checks the page or
 * typed response that comes back together with what the server recorded: request line, header
 * lines and body. The process cookie store is cleared before each steady-clock test so cookies
 * never leak from one test into the next. The manual-clock fixture moves time only after a request
 * has reached the server and the caller is waiting on the clock, which lets time-outs be hit to
 * the millisecond. Tests about abandoned requests poll BusyRequestThreads and LiveRequestThreads
 * to prove stopped requests release their threads.
 */
#include "web/timed_http_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/net/cookie_store.h"
#include "platform/net/internet_session.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/thread.h"
#include "platform/os/waitable.h"
#include "platform/os/window_styles.h"
#include "platform/text/code_page.h"
#include "support/http_test_server.h"
#include "web/code_page_text.h"

namespace web {
namespace {

namespace net = platform::net;
namespace os = platform::os;
using test_support::HttpTestServer;
using test_support::PatternBody;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;
using ::testing::ElementsAre;

// Answer calls the lambda at once on a default response, so a lambda may capture locals by
// reference, such as a pad string that changes each loop pass.
template <typename Change>
ScriptedResponse Answer(Change change) {
  ScriptedResponse response;
  change(response);
  return response;
}

// A response the server never sends, so the request can only end by its time-out or by a stop.
ScriptedResponse Silent() {
  return Answer([](ScriptedResponse& r) { r.never_answer = true; });
}

// Abandoned requests finish by themselves once told to stop; this waits (at most 20 s) for all.
bool AllRequestsFinish() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 2 ms; the final count is checked again after the loop, so a count reaching zero
  // right at the deadline still passes.
  while (BusyRequestThreads() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return BusyRequestThreads() == 0;
}

// Copies every byte, zero bytes included, so raw pages holding zeros compare whole.
std::string AsString(const ByteBlock& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The Accept value expected when the caller's header text names none and gives no User-Agent of
// its own.
constexpr char kDefaultAccept[] =
    "image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";

class TimedHttpRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // The store is process-wide, so cookies set by an earlier test would otherwise be sent here;
    // the ASSERT stops the test when the server did not start.
    net::CookieStore::Process().Clear();
    ASSERT_TRUE(server.Running());
  }

  // The url is taken by value because TimedHttpRequest may rewrite the string it is given, as the
  // first test shows.
  std::string Fetch(std::string url, const TimedHttpRequestOptions& options = {}) {
    return AsString(TimedHttpRequest(desktop, url, options));
  }

  os::SteadyClock clock;
  os::headless::HeadlessDisplay display;
  // Desktop holds the display and clock declared above it, so this member order is also the
  // construction order it needs.
  os::Desktop desktop{display, clock};
  HttpTestServer server;
};

TEST_F(TimedHttpRequestTest, AnAddressWithoutSchemeGetsHttpInTheCallersVariableToo) {
  server.On("/p", ScriptedResponse::Text("page"));
  std::string url = "127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1";
  EXPECT_EQ(AsString(TimedHttpRequest(desktop, url)), "page");
  // The missing scheme is written back into the caller's own variable, while the request line
  // keeps the path and query unchanged.
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1");
  EXPECT_EQ(server.Requests().at(0).request_line, "GET /p?q=1 HTTP/1.1");

  // Empty and all-space addresses give an empty page, leave the variable as it was and never reach
  // the server, so the count stays at one.
  for (std::string blank : {"", "   "}) {
    const std::string before = blank;
    EXPECT_TRUE(TimedHttpRequest(desktop, blank).empty());
    EXPECT_EQ(blank, before);
  }
  EXPECT_EQ(server.RequestCount(), 1u);
}

// The header text is completed before it is sent: a default Accept, a Referer, a language.
TEST_F(TimedHttpRequestTest, CompletesTheHeadersTheCallerLeftOut) {
  // A nullopt field means that header must be absent; referer_is_url means the Referer must equal
  // the requested URL.
  struct Case {
    std::string headers;
    std::optional<std::string> agent;
    std::optional<std::string> accept;
    bool referer_is_url;
    std::optional<std::string> referer;
    std::optional<std::string> language;
  };
  // In order: nothing given gets every default; a caller's User-Agent and language are kept and no
  // default Accept is added; the RefererNo marker drops the Referer; a given Accept wins; a given
  // Referer is sent as written.
  const Case cases[] = {
      {"", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", kDefaultAccept, true, {}, "zh-cn"},
      {"User-Agent: Own/2\r\nAccept-Language: en\r\n", "Own/2", {}, true, {}, "en"},
      {"RefererNo",
       "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
       kDefaultAccept,
       false,
       {},
       "zh-cn"},
      {"X-A: 1\r\nRefererNo\r\nAccept: text/html\r\n",
       "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
       "text/html",
       false,
       {},
       "zh-cn"},
      {"Referer: http://r.test/\r\n", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
       kDefaultAccept, false, "http://r.test/", "zh-cn"},
  };
  server.On("/h", ScriptedResponse::Text("h"));
  const std::string url = server.Url("/h");
  for (const Case& c : cases) {
    EXPECT_EQ(Fetch(url, {.headers = c.headers}), "h") << c.headers;
    const RecordedRequest sent = server.Requests().back();
    EXPECT_EQ(sent.Header("User-Agent"), c.agent) << c.headers;
    EXPECT_EQ(sent.Header("Accept"), c.accept) << c.headers;
    EXPECT_EQ(sent.Header("Referer"), c.referer_is_url ? url : c.referer) << c.headers;
    EXPECT_EQ(sent.Header("Accept-Language"), c.language) << c.headers;
    // The RefererNo marker only steers the request and must never appear on the wire.
    for (const std::string& line : sent.header_lines) {
      EXPECT_EQ(line.find("RefererNo"), std::string::npos) << line;
    }
  }
}

// Given cookies are the only ones sent: the last header line, so the end of the head follows
// it; the store's cookies for the host stay back.
TEST_F(TimedHttpRequestTest, GivenCookiesGoOutAloneAsTheLastLine) {
  // The store holds b=2 for the host, which must stay back while the caller gives its own cookies.
  ASSERT_TRUE(net::InternetSetCookie("http://127.0.0.1/", "b", "2"));
  server.On("/c", ScriptedResponse::Text("c"));
  Fetch(server.Url("/c"), {.cookies = "a=1"});
  Fetch(server.Url("/c"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header_lines.back(), "Cookie: a=1");
  // Exactly one Cookie line, so b=2 was not merged into the given cookies.
  EXPECT_EQ(std::count_if(requests[0].header_lines.begin(), requests[0].header_lines.end(),
                          [](const std::string& line) { return line.starts_with("Cookie"); }),
            1);
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_EQ(requests[1].Header("Cookie"), "b=2") << "without given cookies the store's go out";
}

TEST_F(TimedHttpRequestTest, ReturnsTheCookiesTheResponseSetAndStoresThemForTheHost) {
  server.On("/set", Answer([](ScriptedResponse& r) {
              r.header_lines = {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2"};
            }));
  server.On("/next", ScriptedResponse::Text("next"));
  // A value other than empty shows the variable is overwritten rather than appended to.
  std::string cookies = "untouched";
  Fetch(server.Url("/set"), {.returnedCookies = &cookies});
  EXPECT_EQ(cookies, "a=1;;");
  // Both Set-Cookie values are kept in the store for the host and are sent on the next request.
  EXPECT_EQ(net::InternetGetCookie("http://127.0.0.1/"), "a=1; b=2");
  Fetch(server.Url("/next"));
  EXPECT_EQ(server.Requests().at(1).Header("Cookie"), "a=1; b=2");
}

// A cookie a deep page sets without a Path is kept once, for its own directory, and goes out
// once there; a request that carried the caller's cookies has its answer's cookies kept for
// the host. Neither reaches the next request twice.
TEST_F(TimedHttpRequestTest, AResponseCookieIsStoredOnceAndSentOnce) {
  server.On("/a/b/page", Answer([](ScriptedResponse& r) { r.header_lines = {"Set-Cookie: d=1"}; }));
  server.On("/a/b/given",
            Answer([](ScriptedResponse& r) { r.header_lines = {"Set-Cookie: g=2"}; }));
  server.SetFallback([](const RecordedRequest&) { return ScriptedResponse::Text("x"); });
  // Trace: d=1 comes without a Path from /a/b/page, so it holds for /a/b; /a/b/next sends it,
  // /elsewhere sends nothing, the given c=3 goes out alone, and its answer's g=2 is stored, so
  // /a/b/last sends each of d=1 and g=2 once.
  Fetch(server.Url("/a/b/page"));
  Fetch(server.Url("/a/b/next"));
  Fetch(server.Url("/elsewhere"));
  Fetch(server.Url("/a/b/given"), {.cookies = "c=3"});
  Fetch(server.Url("/a/b/last"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].Header("Cookie"), "d=1");
  EXPECT_EQ(requests[2].Header("Cookie"), std::nullopt) << "d=1 belongs to /a/b";
  EXPECT_EQ(requests[3].Header("Cookie"), "c=3");
  EXPECT_EQ(requests[4].Header("Cookie"), "d=1; g=2");
}

TEST_F(TimedHttpRequestTest, TimeOutZeroAnswersTheNoticeAtOnce) {
  server.On("/silent", Silent());
  std::string headers = "untouched";
  std::string cookies = "untouched";
  std::string url = server.Url("/silent");
  // A zero time-out answers with the notice before any reply and leaves both output strings alone,
  // even with conversion asked for.
  const ByteBlock result = TimedHttpRequest(desktop, url,
                                            {.timeoutSeconds = 0,
                                             .returnedHeaders = &headers,
                                             .conversion = 1,
                                             .returnedCookies = &cookies});
  EXPECT_EQ(AsString(result), TimeoutNotice());
  // The notice is the GBK encoding of a fixed Chinese text.
  EXPECT_EQ(TimeoutNotice(),
            Utf8ToGbk("超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时"
                      "返回＂的值设置长一些。"));
  EXPECT_EQ(headers, "untouched");
  EXPECT_EQ(cookies, "untouched");
}

TEST_F(TimedHttpRequestTest, ConvertsPagesToCodePage936) {
  const std::string utf8_page = "<p>中文网页</p>";
  // Code page 950 gives the page in Big5 bytes; an empty result would mean the conversion itself
  // failed.
  const std::string big5_page = platform::text::FromUtf16(u"<p>體育新聞</p>", 950);
  ASSERT_FALSE(big5_page.empty());
  server.On("/utf8", ScriptedResponse::Text(utf8_page));
  server.On("/big5", ScriptedResponse::Text(big5_page));
  EXPECT_EQ(Fetch(server.Url("/utf8"), {.conversion = 1}), Utf8ToGbk("<p>中文网页</p>"));
  // Conversion 2 turns Big5 into GBK and also maps traditional characters to simplified ones, so
  // 體育新聞 arrives as 体育新闻.
  EXPECT_EQ(Fetch(server.Url("/big5"), {.conversion = 2}), Utf8ToGbk("<p>体育新闻</p>"));
  EXPECT_EQ(Fetch(server.Url("/utf8"), {.conversion = 3}), utf8_page) << "other values: raw";
  EXPECT_EQ(Fetch(server.Url("/big5")), big5_page);
}

// A page of many read chunks holding zero bytes: raw it comes back whole, converted it ends at
// its first zero as a text does.
TEST_F(TimedHttpRequestTest, RawPagesComeBackWholeAndConvertedOnesEndAtTheirFirstZero) {
  // A 9000-byte body with zeros at 4500 and 7000 and a three-byte UTF-8 character at 100, so
  // conversion changes the length.
  std::string page = PatternBody(9000);
  page[4500] = '\0';
  page[7000] = '\0';
  page.replace(100, 3, "\xE4\xB8\xAD");  // 中
  server.On("/zeros", ScriptedResponse::Text(page));
  EXPECT_EQ(Fetch(server.Url("/zeros")), page);
  EXPECT_EQ(Fetch(server.Url("/zeros"), {.conversion = 1}), Utf8ToGbk(page.substr(0, 4500)));
  // Worked size: the 4500 bytes before the first zero, with the three-byte 中 turned into two GBK
  // bytes, give 4499.
  EXPECT_EQ(Fetch(server.Url("/zeros"), {.conversion = 1}).size(), 4499u);
}

TEST_F(TimedHttpRequestTest, TheRequestRoutineWritesBodyCookiesAndHeadersIntoTheBlock) {
  const std::string page = PatternBody(5000);
  server.On("/block", Answer([&](ScriptedResponse& r) {
              r.header_lines = {"Set-Cookie: k=v; path=/"};
              r.body = page;
            }));
  // Slots serve both ways: the URL and verb go in, and the body, returned cookies and raw headers
  // come out in the same slots; the redirect flag is given as the GBK text 假.
  RequestBlock block;
  block[RequestBlock::kUrlOrBody] = server.Url("/block");
  block[RequestBlock::kVerbOrCookies] = "GET";
  block[RequestBlock::kRedirectFlag] = Utf8ToGbk("假");
  // Runs the routine on this thread, with no timed wait around it.
  WinInetRequestThread(block);
  EXPECT_EQ(block[RequestBlock::kUrlOrBody], page);
  EXPECT_EQ(block[RequestBlock::kVerbOrCookies], "k=v;");
  EXPECT_TRUE(block[RequestBlock::kCookiesOrRawHeaders].starts_with("HTTP/1.1 200"))
      << block[RequestBlock::kCookiesOrRawHeaders];
  EXPECT_NE(block[RequestBlock::kCookiesOrRawHeaders].find("Set-Cookie: k=v; path=/\r\n"),
            std::string::npos);
}

// The raw headers are read into 2,048 characters; when they and their end do not fit, the
// caller sees the blank buffer, and the page still arrives.
TEST_F(TimedHttpRequestTest, HeadersLongerThanTheBufferComeBackBlank) {
  // The padding makes the whole raw head exactly total characters: 2047 fits the 2048-character
  // buffer with its end, while 2048 and 2500 do not and come back as 2048 spaces.
  const std::string fixed = "HTTP/1.1 200 OK\r\nX-Pad: \r\nContent-Length: 4\r\n\r\n";
  for (const std::size_t total : {std::size_t{2047}, std::size_t{2048}, std::size_t{2500}}) {
    const std::string pad(total - fixed.size(), 'p');
    server.On("/long", Answer([&](ScriptedResponse& r) {
                r.header_lines = {"X-Pad: " + pad};
                r.body = "body";
              }));
    std::string headers;
    EXPECT_EQ(Fetch(server.Url("/long"), {.returnedHeaders = &headers}), "body") << total;
    if (total < 2048) {
      EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nX-Pad: " + pad + "\r\nContent-Length: 4\r\n\r\n");
    } else {
      EXPECT_EQ(headers, std::string(2048, ' ')) << total;
    }
  }
}

TEST_F(TimedHttpRequestTest, PostsTheBodyWithItsFormHeaders) {
  server.On("/form", ScriptedResponse::Text("done"));
  // Method 1 posts with a form Content-Type and Content-Length 3; a caller's Content-Type replaces
  // the default; method 2 sends a GET without the body.
  const ByteBlock body{'k', '=', 'v'};
  EXPECT_EQ(Fetch(server.Url("/form"), {.method = 1, .body = body}), "done");
  EXPECT_EQ(Fetch(server.Url("/form"),
                  {.method = 1, .headers = "content-type: text/plain\r\n", .body = body}),
            "done");
  EXPECT_EQ(Fetch(server.Url("/form"), {.method = 2, .body = body}), "done");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Method(), "POST");
  EXPECT_EQ(requests[0].body, "k=v");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("Content-Length"), "3");
  EXPECT_EQ(requests[1].Header("Content-Type"), "text/plain");
  EXPECT_EQ(requests[2].Method(), "GET");
  EXPECT_TRUE(requests[2].body.empty()) << "only a POST carries the body";
}

TEST_F(TimedHttpRequestTest, FollowsRedirectsUnlessTheCallerSaysNot) {
  server.On("/from", ScriptedResponse::Redirect("/to"));
  server.On("/to", ScriptedResponse::Text("arrived"));
  std::string headers;
  // A followed redirect returns the final page and the final response's headers.
  EXPECT_EQ(Fetch(server.Url("/from"), {.returnedHeaders = &headers}), "arrived");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
  // With noRedirect the 302 itself comes back: an empty page and its Location header; three
  // requests in all, two for the followed run and one for this.
  EXPECT_EQ(Fetch(server.Url("/from"), {.returnedHeaders = &headers, .noRedirect = true}), "");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 Found\r\nLocation: /to\r\n")) << headers;
  EXPECT_EQ(server.RequestCount(), 3u);
}

// A secure address keeps the port it names.
TEST_F(TimedHttpRequestTest, ReachesASecureServerOnItsOwnPort) {
  // The test server's authority is added to the trusted set so its certificate passes.
  HttpTestServer secure(HttpTestServer::Options{.tls = true});
  ASSERT_TRUE(net::AddTrustedAuthority(secure.AuthorityPem()));
  secure.On("/s", ScriptedResponse::Text("secure page"));
  EXPECT_EQ(Fetch(secure.Url("/s?x=1")), "secure page");
  EXPECT_EQ(secure.Requests().at(0).request_line, "GET /s?x=1 HTTP/1.1");
}

TEST_F(TimedHttpRequestTest, FailuresGiveAnEmptyPage) {
  struct Case {
    std::string url;
    std::string headers;  // what the caller gets back as the raw headers
  };
  // Creating and destroying a server yields a port where nothing listens.
  auto gone = std::make_unique<HttpTestServer>();
  const std::string refused = gone->Url("/");
  gone.reset();  // nothing listens on its port any more
  // A refused send still fills the headers with 2048 spaces, while failing to open a connection
  // leaves them empty; cookies come back empty in every case.
  const Case cases[] = {
      {"http://bad host/x", ""},          // no connection can be opened
      {"http:///x", ""},                  // no host at all
      {refused, std::string(2048, ' ')},  // sending fails
  };
  for (const Case& c : cases) {
    std::string headers = "untouched";
    std::string cookies = "untouched";
    EXPECT_EQ(Fetch(c.url, {.returnedHeaders = &headers, .returnedCookies = &cookies}), "")
        << c.url;
    EXPECT_EQ(headers, c.headers) << c.url;
    EXPECT_EQ(cookies, "") << c.url;
  }
}

// The typed answer: the way to the page, the page untouched, and why a request failed.
TEST_F(TimedHttpRequestTest, TheTypedFetchTellsTheWayToThePageAndWhyItFailed) {
  using Failure = TimedHttpResponse::Failure;
  server.On("/a", ScriptedResponse::Redirect("/b"));
  server.On("/b", ScriptedResponse::Redirect("/c?x=1"));
  server.On("/c", ScriptedResponse::Text("\xE4\xB8\xAD"));
  // Two redirects are followed: redirects lists each target as an absolute URL in order, and the
  // body stays raw UTF-8.
  TimedHttpResponse followed = TimedHttpFetch(desktop, server.Url("/a"));
  EXPECT_EQ(followed.failure, Failure::kNone);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.final_url, server.Url("/c?x=1"));
  EXPECT_THAT(followed.redirects, ElementsAre(server.Url("/b"), server.Url("/c?x=1")));
  EXPECT_EQ(followed.body, "\xE4\xB8\xAD") << "never converted";

  std::vector<std::string> asked;
  // The callback sees each target and refuses the one to /c, so the fetch stops at /b with status
  // 302 while still listing both targets.
  const TimedHttpResponse held =
      TimedHttpFetch(desktop, server.Url("/a"), {}, [&](std::string_view to) {
        asked.emplace_back(to);
        return to.find("/c") == std::string_view::npos;
      });
  EXPECT_EQ(held.status, 302);
  EXPECT_EQ(held.final_url, server.Url("/b"));
  EXPECT_THAT(held.redirects, ElementsAre(server.Url("/b"), server.Url("/c?x=1")));
  EXPECT_THAT(asked, ElementsAre(server.Url("/b"), server.Url("/c?x=1")));
  // Three requests from the first fetch plus /a and /b here make five.
  EXPECT_EQ(server.RequestCount(), 5u) << "the held redirect is not followed";

  auto gone = std::make_unique<HttpTestServer>();
  const std::string refused = gone->Url("/");
  gone.reset();
  HttpTestServer untrusted(HttpTestServer::Options{.tls = true});
  ScriptedResponse silent;
  silent.never_answer = true;
  server.On("/silent", silent);
  struct Case {
    std::string url;
    TimedHttpRequestOptions options;
    Failure failure;
  };
  // Each failure kind comes with status 0 and an empty body; an empty address gives kOther.
  const Case cases[] = {
      {refused, {}, Failure::kConnect},
      {untrusted.Url("/"), {}, Failure::kTls},
      {server.Url("/silent"), {.timeoutSeconds = 0}, Failure::kTimedOut},
      {"", {}, Failure::kOther},
  };
  for (const Case& c : cases) {
    const TimedHttpResponse failed = TimedHttpFetch(desktop, c.url, c.options);
    EXPECT_EQ(failed.failure, c.failure) << c.url;
    EXPECT_EQ(failed.status, 0) << c.url;
    EXPECT_TRUE(failed.body.empty()) << c.url;
  }
}

// A caller's requests one after another all run on one request thread, although others are
// idle: the thread that served it stays warm and no request waits for a cold one to wake.
TEST_F(TimedHttpRequestTest, ACallersRequestsKeepToOneRequestThread) {
  server.On("/silent", Silent());
  server.On("/a", ScriptedResponse::Redirect("/b"));
  server.On("/b", ScriptedResponse::Text("page"));
  // Three abandoned requests leave three more request threads idle.
  std::stop_source stop;
  std::vector<std::thread> others;
  // Three stopped fetches leave request threads idle, so the check below has other threads it
  // could wrongly use.
  for (int i = 0; i < 3; ++i) {
    others.emplace_back(
        [&] { TimedHttpFetch(desktop, server.Url("/silent"), {.stop = stop.get_token()}); });
  }
  while (server.RequestCount() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop.request_stop();
  for (std::thread& other : others) other.join();
  ASSERT_TRUE(AllRequestsFinish());

  // The redirect check runs on the thread that performs the request.
  std::set<std::thread::id> request_threads;
  // Thirty fetches, each with one redirect; a single thread id in the set means every callback ran
  // on the same request thread, never on the test's thread.
  for (int i = 0; i < 30; ++i) {
    const TimedHttpResponse response =
        TimedHttpFetch(desktop, server.Url("/a"), {}, [&](std::string_view) {
          request_threads.insert(std::this_thread::get_id());
          return true;
        });
    ASSERT_EQ(response.body, "page");
  }
  EXPECT_EQ(request_threads.size(), 1u);
  EXPECT_FALSE(request_threads.contains(std::this_thread::get_id()));
}

// On a manual clock: the caller's messages are handled during the wait, which ends exactly
// when the time-out has passed.
class TimedHttpRequestClockTest : public testing::Test {
 protected:
  // A message number above WM_USER, kept apart from system messages.
  static constexpr std::uint32_t kPing = os::WM_USER + 7;

  // The window procedure marks pinged on kPing and leaves every other message to the default
  // procedure.
  TimedHttpRequestClockTest() {
    desktop.register_class(os::WindowClass{
        .name = "timed_request_test",
        .procedure = [this](os::Window w, std::uint32_t m, os::WPARAM wp,
                            os::LPARAM lp) -> os::LRESULT {
          if (m == kPing) {
            pinged.set();
            return 0;
          }
          return desktop.def_window_proc(w, m, wp, lp);
        },
    });
    server.On("/silent", Silent());
  }

  // True once the caller's thread has handled a ping, false when it ended first.
  bool PingHandledBefore(os::Window window, const os::Thread& thread) {
    if (!desktop.post_message(window, kPing, 0, 0)) return false;
    const os::Waitable* handles[] = {&pinged, &thread.handle()};
    // WAIT_OBJECT_0 names the first handle, pinged; the thread ending first gives another result
    // and so false.
    return desktop.wait_for_objects(handles, os::INFINITE) == os::WAIT_OBJECT_0;
  }

  void WaitUntilInTheWait(std::size_t requests) {
    // Clock time only counts once the request reached the server and the caller is listening on
    // the clock; advancing earlier could let the time-out be missed or hit early.
    while (server.RequestCount() < requests || clock.listener_count() < 1) {
      std::this_thread::yield();
    }
  }

  os::ManualClock clock;
  os::headless::HeadlessDisplay display;
  os::Desktop desktop{display, clock};
  HttpTestServer server;
  os::Event pinged;
};

TEST_F(TimedHttpRequestClockTest, DispatchesMessagesUntilTheTimeOutHasPassed) {
  os::Window window;
  // Set once the window exists, so pings are never posted to a window not yet created.
  os::Event ready{os::Event::Options{.manual_reset = true}};
  std::atomic<bool> returned{false};
  std::string page;
  std::string headers = "untouched";
  os::Thread caller([&] {
    window = desktop.create_window(os::CreateWindowParams{
        .class_name = "timed_request_test", .style = os::WS_POPUP, .size = os::Size{10, 10}});
    ready.set();
    std::string url = server.Url("/silent");
    page = AsString(
        TimedHttpRequest(desktop, url, {.timeoutSeconds = 5, .returnedHeaders = &headers}));
    returned.store(true);
    desktop.destroy_window(window);
  });
  const os::Waitable* handles[] = {&ready};
  desktop.wait_for_objects(handles, os::INFINITE);
  WaitUntilInTheWait(1);
  EXPECT_TRUE(PingHandledBefore(window, caller));
  // 4999 ms is one short of the 5 s time-out: the caller still dispatches messages and has not
  // returned; the next millisecond ends the wait.
  clock.advance(std::chrono::milliseconds(4999));
  EXPECT_TRUE(PingHandledBefore(window, caller));
  EXPECT_FALSE(returned.load());
  clock.advance(std::chrono::milliseconds(1));
  caller.join();
  EXPECT_EQ(page, TimeoutNotice());
  EXPECT_EQ(headers, "untouched");
}

TEST_F(TimedHttpRequestClockTest, AStopEndsTheWaitAtOnceWithAnEmptyPage) {
  std::stop_source stop;
  std::string page = "unset";
  os::Thread caller([&] {
    std::string url = server.Url("/silent");
    page = AsString(TimedHttpRequest(desktop, url, {.stop = stop.get_token()}));
  });
  WaitUntilInTheWait(1);
  stop.request_stop();
  caller.join();  // the clock never moves: only the stop can end the wait
  EXPECT_EQ(page, "");
  EXPECT_TRUE(AllRequestsFinish());
}

// Every abandoned request is told to stop, so a run of time-outs leaves no threads behind
// although the server never answers any of them.
TEST_F(TimedHttpRequestClockTest, ARunOfTimeOutsDoesNotPileUpRequestThreads) {
  // 200 runs of a one-second time-out against a server that never answers.
  constexpr int kRuns = 200;
  ASSERT_TRUE(AllRequestsFinish());
  std::atomic<int> notices{0};
  os::Thread caller([&] {
    for (int i = 0; i < kRuns; ++i) {
      std::string url = server.Url("/silent");
      if (AsString(TimedHttpRequest(desktop, url, {.timeoutSeconds = 1})) == TimeoutNotice()) {
        notices.fetch_add(1);
      }
    }
  });
  std::size_t most_alive = 0;
  for (int i = 1; i <= kRuns; ++i) {
    WaitUntilInTheWait(static_cast<std::size_t>(i));  // the request is on the wire
    most_alive = std::max(most_alive, LiveRequestThreads());
    // Advance by exactly the time-out, then wait for that run's notice, so the runs never overlap.
    clock.advance(std::chrono::seconds(1));
    while (notices.load() < i) std::this_thread::yield();
  }
  caller.join();
  EXPECT_EQ(notices.load(), kRuns);
  EXPECT_TRUE(AllRequestsFinish()) << BusyRequestThreads() << " still busy";
  // Afterwards at most four threads stay alive waiting for further requests.
  EXPECT_LE(LiveRequestThreads(), 4u) << "only a few threads stay to wait for the next request";
  // The peak of live threads is recorded for inspection, not asserted.
  RecordProperty("most_request_threads_alive", static_cast<int>(most_alive));
}

}  // namespace
}  // namespace web
