// The typed fetch performed on the calling thread: the same answers as the handed-over one, its
// time-out kept on the desktop's clock, a stop that ends it at once, and a connection ended
// midway never used again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/cookie_store.h"
#include "platform/net/internet_session.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "support/http_test_server.h"
#include "web/timed_http_request.h"

namespace web {
namespace {

namespace os = platform::os;
using Failure = TimedHttpResponse::Failure;
using test_support::HttpTestServer;
using test_support::ScriptedResponse;
using ::testing::ElementsAre;

ScriptedResponse Silent() {
  ScriptedResponse silent;
  silent.never_answer = true;
  return silent;
}

// Fetches on a thread of its own, on the fixture's manual clock.
class Caller {
 public:
  Caller(const os::Clock& clock, std::string url, TimedHttpRequestOptions options)
      : thread_([this, &clock, url = std::move(url), options = std::move(options)] {
          response_ = TimedHttpFetchOnThisThread(clock, url, options);
          done_.store(true);
        }) {}
  bool done() const { return done_.load(); }
  TimedHttpResponse Join() {
    thread_.join();
    return response_;
  }

 private:
  TimedHttpResponse response_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class FetchOnThisThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::net::CookieStore::Process().Clear();
    ASSERT_TRUE(server.Running());
    server.On("/page", ScriptedResponse::Text("page"));
    server.On("/silent", Silent());
  }

  // Until `requests` have reached the server and `waiting` callers sleep on the clock.
  void WaitUntilWaiting(std::size_t requests, std::size_t waiting) {
    while (server.RequestCount() < requests || clock.listener_count() < waiting) {
      std::this_thread::yield();
    }
  }

  // Moves the clock, then waits until a caller still waiting has looked at the new time and
  // gone back to sleep; with none left, until they have all returned.
  void Advance(std::chrono::milliseconds by, const std::vector<const Caller*>& callers) {
    clock.advance(by);
    for (;;) {
      bool all_done = true;
      for (const Caller* caller : callers) all_done = all_done && caller->done();
      if (all_done || clock.idle_at() == clock.now()) return;
      std::this_thread::yield();
    }
  }

  os::ManualClock clock;
  HttpTestServer server;
};

// Whatever ends the transfer midway, it ends with that kind and nothing else of the answer, and
// the connection the transfer used goes with it, although it had served a page before.
TEST_F(FetchOnThisThreadTest, ATimeOutOrAStopEndsTheTransferAndItsConnection) {
  struct Case {
    const char* name;
    bool by_stop;
    Failure failure;
  };
  for (const Case c :
       {Case{"time-out", false, Failure::kTimedOut}, Case{"stop", true, Failure::kStopped}}) {
    SCOPED_TRACE(c.name);
    const std::size_t before = server.RequestCount();
    ASSERT_EQ(TimedHttpFetchOnThisThread(clock, server.Url("/page")).body, "page");
    std::stop_source stop;
    Caller caller(clock, server.Url("/silent"), {.timeoutSeconds = 5, .stop = stop.get_token()});
    WaitUntilWaiting(before + 2, 1);
    Advance(std::chrono::milliseconds(4999), {&caller});
    EXPECT_FALSE(caller.done()) << "ended before its time";
    if (c.by_stop) {
      stop.request_stop();  // the clock stays where it is: only the stop can end it
    } else {
      clock.advance(std::chrono::milliseconds(1));
    }
    const TimedHttpResponse ended = caller.Join();
    EXPECT_EQ(ended.failure, c.failure);
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(ended.body.empty());
    EXPECT_TRUE(ended.raw_headers.empty());
    ASSERT_EQ(TimedHttpFetchOnThisThread(clock, server.Url("/page")).body, "page");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 3);
    const int first = requests[before].connection;
    const int silent = requests[before + 1].connection;
    const int next = requests[before + 2].connection;
    EXPECT_EQ(silent, first) << "a kept-alive connection serves the next request";
    EXPECT_NE(next, silent) << "the connection of an ended transfer was used again";
  }
}

// Each caller keeps its own deadline on the one clock: the nearer ends alone.
TEST_F(FetchOnThisThreadTest, TwoCallersEndEachAtItsOwnDeadline) {
  Caller soon(clock, server.Url("/silent"), {.timeoutSeconds = 2});
  Caller later(clock, server.Url("/silent"), {.timeoutSeconds = 5});
  WaitUntilWaiting(2, 2);
  Advance(std::chrono::seconds(2), {&later});
  EXPECT_EQ(soon.Join().failure, Failure::kTimedOut);
  EXPECT_FALSE(later.done());
  Advance(std::chrono::milliseconds(2999), {&later});
  EXPECT_FALSE(later.done());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(later.Join().failure, Failure::kTimedOut);
}

// The answers are those of the fetch that hands the request to a request thread; only the
// redirect check is asked on the caller's own thread.
TEST_F(FetchOnThisThreadTest, AnswersAsTheHandedOverFetchDoes) {
  server.On("/a", ScriptedResponse::Redirect("/b"));
  server.On("/b", ScriptedResponse::Redirect("/c?x=1"));
  ScriptedResponse page = ScriptedResponse::Text("\xE4\xB8\xAD");
  page.header_lines = {"Set-Cookie: s=1; path=/"};
  server.On("/c", page);
  auto gone = std::make_unique<HttpTestServer>();
  const std::string refused = gone->Url("/");
  gone.reset();
  HttpTestServer untrusted(HttpTestServer::Options{.tls = true});
  const auto stop_at_c = [](std::string_view to) {
    return to.find("/c") == std::string_view::npos;
  };
  struct Case {
    std::string url;
    TimedHttpRequestOptions options;
    std::function<bool(std::string_view)> check;
  };
  const Case cases[] = {
      {server.Url("/a"), {}, {}},
      {server.Url("/a"), {}, stop_at_c},
      {server.Url("/a"), {.noRedirect = true}, {}},
      {server.Url("/c"), {.method = 1, .body = ByteBlock{'x'}}, {}},
      {refused, {}, {}},
      {untrusted.Url("/"), {}, {}},
      {server.Url("/silent"), {.timeoutSeconds = 0}, {}},
      {"", {}, {}},
  };
  os::SteadyClock steady;
  os::headless::HeadlessDisplay display;
  os::Desktop desktop{display, steady};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const TimedHttpResponse handed = TimedHttpFetch(desktop, c.url, c.options, c.check);
    std::optional<std::thread::id> checked_on;
    const TimedHttpResponse here =
        TimedHttpFetchOnThisThread(clock, c.url, c.options, [&](std::string_view to) {
          checked_on = std::this_thread::get_id();
          return !c.check || c.check(to);
        });
    EXPECT_EQ(here.failure, handed.failure);
    EXPECT_EQ(here.status, handed.status);
    EXPECT_EQ(here.final_url, handed.final_url);
    EXPECT_EQ(here.redirects, handed.redirects);
    EXPECT_EQ(here.raw_headers.substr(0, 15), handed.raw_headers.substr(0, 15));
    EXPECT_EQ(here.body, handed.body);
    if (checked_on) {
      EXPECT_EQ(*checked_on, std::this_thread::get_id());
    }
  }
  const TimedHttpResponse followed = TimedHttpFetchOnThisThread(clock, server.Url("/a"));
  EXPECT_EQ(followed.status, 200);
  EXPECT_THAT(followed.redirects, ElementsAre(server.Url("/b"), server.Url("/c?x=1")));
  EXPECT_EQ(followed.body, "\xE4\xB8\xAD");
}

}  // namespace
}  // namespace web
