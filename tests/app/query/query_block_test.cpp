// A run against an engine that blocks it: the block read from the way to the page, the
// cool-down and the fresh session, the halt after blocks in a row, pacing and the query
// template, all on the wire of the local TLS server and on the manual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>

#include "app/query/pace_memory.h"
#include "app/query/query_worker.h"
#include "app/settings/settings_file.h"
#include "query_fixture.h"
#include "support/connect_proxy.h"
#include "support/loopback_sockets.h"
#include "support/temp_folder.h"
#include "web/code_page_text.h"

namespace app::testing_support {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;
using ::testing::ElementsAre;

constexpr char kCaptcha[] =
    "/static/captcha/tuxing.html?ak=c27bbc89afca0463650ac9bde68ebe06&backurl=https%3A%2F%2Fwww."
    "baidu.com%2Fs%3Fwd%3Dx&ext=x&signature=1&timestamp=1";

ScriptedResponse Blocked() {
  return ScriptedResponse::Redirect(kCaptcha);
}

// One sleep of the worker on the clock, and what the engine had been asked before it.
struct Sleep {
  milliseconds span;
  std::size_t results;  // result requests so far
  std::size_t homes;    // home requests so far
  std::u16string title;
};

class QueryBlockTest : public QueryTest {
 protected:
  // Runs until the run is over, moving the clock over every sleep but a request's wait (which
  // a test ends itself through `on_sleep`) and noting each.
  bool RunToEnd(const std::function<bool(const Sleep&)>& on_sleep = {}) {
    return PumpUntil([&] {
      const std::optional<platform::os::Clock::Duration> span = clock.SleepSpan();
      if (span && *span != seconds(60)) {
        const Sleep sleep{std::chrono::duration_cast<milliseconds>(*span), Requests("/s").size(),
                          Requests("/").size(), list.title};
        sleeps.push_back(sleep);
        if (on_sleep && !on_sleep(sleep)) return true;
        clock.advance(*span);
      }
      return !controller->Running() && controller->WorkersAlive() == 0;
    });
  }

  // The sum of the sleeps while the run was in its nth session (from 1).
  milliseconds SleptInSession(std::size_t session) const {
    milliseconds total{0};
    for (const Sleep& sleep : sleeps) {
      if (sleep.homes == session) total += sleep.span;
    }
    return total;
  }

  std::vector<Sleep> sleeps;
};

// A redirect to the captcha pages is a block: the row says so at once, nothing goes out during
// the cool-down (whose countdown the title shows), the cookies are dropped, a fresh session
// starts from the home page and the same row is asked again and counted.
TEST_F(QueryBlockTest, ABlockCoolsDownStartsAFreshSessionAndAsksTheRowAgain) {
  AnswerResults([](const std::string& keyword, int nth) {
    if (keyword == "two" && nth == 0) return Blocked();
    ScriptedResponse page = ScriptedResponse::Text(CountPage(keyword == "two" ? "22" : "11"));
    page.header_lines = {"Set-Cookie: H_PS=" + keyword + "; path=/"};
    return page;
  });
  list.Import({"one", "two", "three"});
  OnStartClick(*controller);
  int connections_before_cool_down = 0;
  std::vector<std::string> rows_while_cooling;
  ASSERT_TRUE(RunToEnd([&](const Sleep& sleep) {
    if (sleep.homes == 1 && rows_while_cooling.empty()) {
      connections_before_cool_down = engine.ConnectionCount();
      for (const auto& row : list.rows) {
        rows_while_cooling.push_back(std::to_string(static_cast<int>(row.outcome)));
      }
    }
    return true;
  }));

  EXPECT_THAT(rows_while_cooling, ElementsAre("1", "6", "0")) << "blocked while cooling down";
  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(Requests("/").size(), 2u);
  EXPECT_TRUE(Requests("/static/captcha/tuxing.html").empty()) << "a block is never followed";
  // Home, one, two (blocked), then nothing until the cool-down is over, then home, two, three.
  const std::vector<RecordedRequest> all = engine.Requests();
  std::vector<std::string> order;
  for (const RecordedRequest& request : all) {
    order.push_back(request.Path() == "/" ? "home" : QueryParameter(request.Target(), "wd"));
  }
  EXPECT_THAT(order, ElementsAre("home", "one", "two", "home", "two", "three"));
  for (const Sleep& sleep : sleeps) {
    if (sleep.homes == 1) {
      EXPECT_EQ(sleep.results, 2u) << "nothing asked while cooling down";
    }
  }
  const milliseconds cool_down = SleptInSession(1);
  EXPECT_GE(cool_down, seconds(240));
  EXPECT_LE(cool_down, seconds(360));

  EXPECT_THAT(results[1].Header("Cookie").value_or(""), ::testing::HasSubstr("H_PS=one"));
  EXPECT_THAT(results[2].Header("Cookie").value_or(""),
              ::testing::Not(::testing::HasSubstr("H_PS")))
      << "the fresh session starts without the old cookies";
  EXPECT_LE(engine.ConnectionCount() - connections_before_cool_down, 1);

  EXPECT_EQ(list.rows[1].count, "22");
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::count_read);
  EXPECT_EQ(list.rows[2].count, "11");
  const auto countdown = [&](std::u16string_view left) {
    return std::find(list.titles.begin(), list.titles.end(),
                     std::u16string(u"Tarnel软件 — 冷却 ") + std::u16string(left) + u" — 1/3") !=
           list.titles.end();
  };
  EXPECT_TRUE(countdown(u"04:00"));
  EXPECT_TRUE(countdown(u"00:01"));
  EXPECT_FALSE(countdown(u"00:00"));
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(list.notice, u"");
}

// The blocks in a row: a redirect, a security check that stays for eleven requests, another
// redirect. The cool-downs double; the third block halts the run, and the rows after it are
// never asked.
TEST_F(QueryBlockTest, ThreeBlocksInARowHaltTheRun) {
  AnswerResults([](const std::string& keyword, int nth) {
    if (keyword != "one") return ScriptedResponse::Text(CountPage("5"));
    if (nth == 0 || nth == 12) return Blocked();
    return ScriptedResponse::Text(SecurityPage());
  });
  list.Import({"one", "two", "three"});
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(AskedKeywords(), ::testing::Each(std::string("one")));
  EXPECT_EQ(AskedKeywords().size(), 13u) << "1 + 11 + 1";
  EXPECT_EQ(Requests("/").size(), 3u);
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::blocked);
  EXPECT_EQ(list.rows[0].count, "");
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::not_queried);
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::not_queried);
  EXPECT_EQ(list.title, u"Tarnel软件 — 连续 3 次被拦截，查询已暂停");
  EXPECT_EQ(list.notice, list.title);
  EXPECT_TRUE(list.start_enabled);
  EXPECT_NE(said.find("连续 3 次被拦截，查询已暂停"), std::string::npos) << said;

  // The second session's sleeps: nine repeat pauses of 1 s, then its cool-down.
  const milliseconds first = SleptInSession(1);
  const milliseconds second = SleptInSession(2) - seconds(9);
  EXPECT_GE(first, seconds(240));
  EXPECT_LE(first, seconds(360));
  EXPECT_GE(second, seconds(480));
  EXPECT_LE(second, seconds(720));

  // The halt's title stays until the next run starts.
  AnswerResults([](const std::string&, int) { return ScriptedResponse::Text(CountPage("5")); });
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(list.notice, u"");
  EXPECT_EQ(list.rows[2].count, "5");
}

// Each cool-down doubles up to four times the first, within its jitter, as many as the
// settings allow before the halt; a cool-down of 2 s is taken as given.
TEST_F(QueryBlockTest, CoolDownsDoubleUpToFourTimesTheFirst) {
  WriteSettings("[query]\ncooldown = 2\nmax_blocks = 5\n");
  AnswerResults([](const std::string&, int) { return Blocked(); });
  list.Import({"one"});
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Requests("/s").size(), 5u);
  EXPECT_EQ(list.title, u"Tarnel软件 — 连续 5 次被拦截，查询已暂停");
  const double factors[] = {1, 2, 4, 4};
  for (std::size_t session = 1; session <= 4; ++session) {
    const double slept = std::chrono::duration<double>(SleptInSession(session)).count();
    EXPECT_GE(slept, 2 * factors[session - 1] * 0.8) << session;
    EXPECT_LE(slept, 2 * factors[session - 1] * 1.2) << session;
  }
}

// A cool-down far beyond what the clock can hold, handed to a run directly, waits the longest a
// run takes (a day, the first): the countdown says so, nothing is asked meanwhile, and the row
// is asked again once it is over.
TEST_F(QueryBlockTest, AHugeCoolDownWaitsTheLongestARunTakes) {
  AnswerResults([](const std::string&, int nth) {
    return nth == 0 ? Blocked() : ScriptedResponse::Text(CountPage("5"));
  });
  list.Import({"one"});
  controller->Start(
      QueryRunOptions{.settings = {.cooldown_s = 12e9}, .uniform = [] { return 0.5; }});
  std::u16string first_title;
  ASSERT_TRUE(RunToEnd([&](const Sleep& sleep) {
    first_title = sleep.title;
    return false;
  }));
  EXPECT_EQ(first_title, u"Tarnel软件 — 冷却 1440:00 — 0/1");
  clock.advance(std::chrono::hours(23) + std::chrono::minutes(59));
  ASSERT_TRUE(PumpUntil([&] {
    return (list.title == u"Tarnel软件 — 冷却 01:00 — 0/1" && clock.SleepSpan().has_value()) ||
           !controller->Running();
  }));
  EXPECT_EQ(list.title, u"Tarnel软件 — 冷却 01:00 — 0/1");
  EXPECT_EQ(Requests("/s").size(), 1u) << "nothing asked during the cool-down";
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Requests("/s").size(), 2u);
  EXPECT_EQ(list.rows[0].count, "5");
}

// A stop during a cool-down ends the run at once: nothing more goes on the wire, however long
// the clock then runs.
TEST_F(QueryBlockTest, AStopDuringACoolDownEndsItAtOnce) {
  AnswerResults([](const std::string&, int) { return Blocked(); });
  list.Import({"one", "two"});
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd([&](const Sleep&) {
    OnStopClick(*controller);
    return false;
  }));
  ASSERT_TRUE(PumpUntilIdle());
  const std::size_t requests = engine.RequestCount();
  clock.advance(seconds(3600));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(engine.RequestCount(), requests);
  EXPECT_EQ(requests, 2u) << "the home page and the blocked row";
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(list.notice, u"");
}

// The run's way out is a proxy on a port that refuses connections: nothing answers at all, as
// when the network is down, until a proxy listens there again.
class QueryOutageTest : public QueryBlockTest {
 protected:
  void SetUp() override {
    QueryBlockTest::SetUp();
    port = test_support::RefusedLoopbackPort();
    ASSERT_NE(port, 0);
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("https_proxy");
    proxy.reset();
    QueryBlockTest::TearDown();
  }
  // The network comes back.
  void Reconnect() {
    proxy = std::make_unique<test_support::ConnectProxy>(
        test_support::ConnectProxyOptions{.port = port});
    ASSERT_TRUE(proxy->Running());
  }
  // Starts a run that tells the length of every wait it counts down.
  void Start() {
    controller->Start(QueryRunOptions{.settings = ReadQuerySettings(),
                                      .on_cool_down = [this](milliseconds length) {
                                        std::lock_guard lock(waits_mutex);
                                        waits.push_back(length);
                                      }});
  }
  std::vector<milliseconds> Waits() {
    std::lock_guard lock(waits_mutex);
    return waits;
  }

  std::uint16_t port = 0;
  std::unique_ptr<test_support::ConnectProxy> proxy;
  std::mutex waits_mutex;
  std::vector<milliseconds> waits;
};

// After three rows without any answer the run stops asking and waits, the countdown in the
// title; one request at the end of each wait finds whether the network is back, and the waits
// double. Once it answers, the rows asked during the outage are asked again, from the first.
TEST_F(QueryOutageTest, AnOutageIsWaitedOutAndItsRowsAskedAgain) {
  list.Import({"a", "b", "c", "d", "e"});
  Start();
  std::vector<std::string> outcomes_while_waiting;
  ASSERT_TRUE(RunToEnd([&](const Sleep& sleep) {
    if (sleep.title == u"Tarnel软件 — 网络中断，等待 01:00 — 0/5" && !proxy) {
      for (const auto& row : list.rows) {
        outcomes_while_waiting.push_back(std::to_string(static_cast<int>(row.outcome)));
      }
      Reconnect();
    }
    return true;
  }));
  EXPECT_THAT(outcomes_while_waiting, ElementsAre("5", "5", "5", "0", "0"));
  EXPECT_THAT(Waits(), ElementsAre(seconds(30), seconds(60)));
  EXPECT_TRUE(std::find(list.titles.begin(), list.titles.end(),
                        u"Tarnel软件 — 网络中断，等待 00:30 — 0/5") != list.titles.end());
  // One request at the end of the wait that found the network: the home page, a fresh session.
  EXPECT_EQ(Requests("/").size(), 1u);
  EXPECT_THAT(AskedKeywords(), ElementsAre("a", "b", "c", "d", "e"));
  for (const auto& row : list.rows) EXPECT_EQ(row.outcome, RowOutcome::count_read);
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(list.notice, u"");
}

// An outage that lasts halts the run as blocks do, after as many waits as max_blocks: each wait
// twice the last, five minutes at most. The rows never asked stay 未查询.
TEST_F(QueryOutageTest, ALastingOutageHaltsTheRunAfterTheMostWaits) {
  WriteSettings("[query]\nmax_blocks = 5\n");
  list.Import({"a", "b", "c", "d"});
  ::testing::internal::CaptureStderr();
  Start();
  ASSERT_TRUE(RunToEnd());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(Waits(),
              ElementsAre(seconds(30), seconds(60), seconds(120), seconds(240), seconds(300)));
  EXPECT_EQ(list.title, u"Tarnel软件 — 网络中断，查询已暂停");
  EXPECT_NE(said.find("网络中断，查询已暂停"), std::string::npos) << said;
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::no_page);
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::no_page);
  EXPECT_EQ(list.rows[3].outcome, RowOutcome::not_queried);
  EXPECT_EQ(engine.RequestCount(), 0u);
}

// A row that gets an answer ends a row of unanswered ones: two rows without an answer, one
// with, two more without, and the run goes on to its end without a wait.
TEST_F(QueryOutageTest, AnAnsweredRowEndsARowOfUnansweredOnes) {
  WriteSettings("[query]\ndelay = 2\n");
  list.Import({"a", "b", "c", "d", "e"});
  Start();
  int pauses_between_rows = 0;
  ASSERT_TRUE(RunToEnd([&](const Sleep& sleep) {
    if (sleep.span != seconds(2)) return true;
    // Back for the third row, gone again for the fourth.
    if (++pauses_between_rows == 2) Reconnect();
    if (pauses_between_rows == 3) proxy.reset();
    return true;
  }));
  EXPECT_THAT(Waits(), ::testing::IsEmpty());
  EXPECT_THAT(AskedKeywords(), ElementsAre("c"));
  const RowOutcome expected[] = {RowOutcome::no_page, RowOutcome::no_page, RowOutcome::count_read,
                                 RowOutcome::no_page, RowOutcome::no_page};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list.rows[i].outcome, expected[i]) << i;
}

// A delay range draws each pause within it; the first request has none.
TEST_F(QueryBlockTest, PausesAreDrawnFromTheDelayRange) {
  WriteSettings("[query]\ndelay = 3-7\n");
  list.Import({"a", "b", "c", "d", "e", "f"});
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(sleeps.size(), 5u);
  for (std::size_t i = 0; i < sleeps.size(); ++i) {
    EXPECT_EQ(sleeps[i].results, i + 1) << "one pause between each two requests";
    EXPECT_GE(sleeps[i].span, seconds(3));
    EXPECT_LE(sleeps[i].span, seconds(7));
  }
  EXPECT_TRUE(std::any_of(sleeps.begin(), sleeps.end(), [&](const Sleep& s) {
    return s.span != sleeps[0].span;
  })) << "drawn for each request";
}

// An automatic delay starts at one request in two seconds and shortens the pause while pages
// come; the title shows the pace in rows a minute.
TEST_F(QueryBlockTest, AnAutomaticDelayShortensThePauseWhilePagesComeAndShowsThePace) {
  const test_support::TempFolder state;
  list.Import({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  controller->Start(
      QueryRunOptions{.settings = {.delay = {.automatic = true}},
                      .pace_memory = std::make_shared<PaceMemory>(state / "pace.ini")});
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(sleeps.size(), 9u);
  EXPECT_EQ(sleeps[0].span, seconds(2));
  for (std::size_t i = 1; i < sleeps.size(); ++i) {
    EXPECT_LT(sleeps[i].span, sleeps[i - 1].span) << "a faster pace with each page, pause " << i;
  }
  EXPECT_EQ(sleeps[0].title, u"Tarnel软件 — 每分钟 30 行 — 1/10");
  EXPECT_TRUE(std::any_of(sleeps.begin() + 1, sleeps.end(), [](const Sleep& sleep) {
    return sleep.title.find(u"每分钟 30 行") == std::u16string::npos &&
           sleep.title.find(u"每分钟 ") != std::u16string::npos;
  })) << "the pace shown again once it changed";
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    EXPECT_EQ(list.rows[i].outcome, RowOutcome::count_read) << i;
  }
}

// The template makes the query; the list and the per-row report keep the keyword.
TEST_F(QueryBlockTest, TheTemplateMakesTheQueryOnTheWire) {
  WriteSettings("[query]\ntemplate = site:{keyword}\n");
  std::vector<RowReport> reports;
  list.Import({"手机.cn"});
  controller->Start(
      QueryRunOptions{.settings = ReadQuerySettings(),
                      .on_row = [&](const RowReport& report) { reports.push_back(report); }});
  ASSERT_TRUE(RunToEnd());
  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), 1u);
  const std::string target = results[0].Target();
  EXPECT_NE(target.find("&wd=site%3A%E6%89%8B%E6%9C%BA.cn&"), std::string::npos) << target;
  EXPECT_EQ(list.rows[0].keyword, web::Utf8ToGbk("手机.cn"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].keyword, web::Utf8ToGbk("手机.cn"));
}

// A run over given rows asks for exactly those, in the order given, and reports each row's
// result with its attempts; rows beyond the list are skipped.
TEST_F(QueryBlockTest, AGivenRowSetIsAskedInItsOrderAndReported) {
  AnswerResults([](const std::string& keyword, int nth) {
    if (keyword == "c" && nth < 2) return ScriptedResponse::Text(SecurityPage());
    return ScriptedResponse::Text(CountPage(keyword == "a" ? "1" : "3"));
  });
  list.Import({"a", "b", "c", "d"});
  std::vector<RowReport> reports;
  controller->Start(
      QueryRunOptions{.rows = std::vector<int>{3, 1, 9},
                      .on_row = [&](const RowReport& report) { reports.push_back(report); }});
  ASSERT_TRUE(RunToEnd());
  EXPECT_THAT(AskedKeywords(), ElementsAre("c", "c", "c", "a"));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].row, 3);
  EXPECT_EQ(reports[0].count, "3");
  EXPECT_EQ(reports[0].outcome, RowOutcome::count_read);
  EXPECT_EQ(reports[0].attempts, 3);
  EXPECT_EQ(reports[1].row, 1);
  EXPECT_EQ(reports[1].attempts, 1);
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::not_queried);
  EXPECT_EQ(list.rows[3].outcome, RowOutcome::not_queried);
  EXPECT_THAT(list.titles, ElementsAre(u"Tarnel软件 — 0/3", u"Tarnel软件 — 1/3",
                                       u"Tarnel软件 — 2/3", u"Tarnel软件 — 3/3", u"Tarnel软件"));
}

// An HTTP error answer is never a page: a 503 is asked again as a missing page is and ends as
// a server error (a failed row, no cool-down); a 503 with Retry-After, and a 429, are blocks,
// whose cool-down lasts at least the wait the engine asked for.
TEST_F(QueryBlockTest, HttpErrorsAreServerErrorsOrBlocksThatWaitAsAsked) {
  AnswerResults([](const std::string& keyword, int nth) {
    if (keyword == "busy") return ScriptedResponse::Text(CountPage("5"), 503);
    if (keyword == "wait" && nth == 0) {
      ScriptedResponse wait = ScriptedResponse::Text("come back later", 503);
      wait.header_lines = {"Retry-After: 900"};
      return wait;
    }
    if (keyword == "slow" && nth == 0) return ScriptedResponse::Text("too many", 429);
    return ScriptedResponse::Text(CountPage("7"));
  });
  WriteSettings("[query]\ncooldown = 60\n");
  list.Import({"busy", "wait", "slow"});
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());

  const std::vector<std::string> asked = AskedKeywords();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "busy"), 11);
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::server_error);
  EXPECT_EQ(list.rows[0].count, "");
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::count_read);
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::count_read);
  EXPECT_EQ(Requests("/").size(), 3u) << "a fresh session after each block";
  // Ten repeats of the 503 a second apart, then the engine's 900 s rather than the 60 s.
  EXPECT_EQ(SleptInSession(1), seconds(10 + 900));
  // The raised pause before the next row, then the configured cool-down within its jitter.
  EXPECT_GE(SleptInSession(2), seconds(2 + 48));
  EXPECT_LE(SleptInSession(2), seconds(2 + 72));
}

// A run's home page and rows share one kept-alive connection; a request that timed out leaves its
// connection behind and is tried once more, at once, on a fresh one: a row that stalled once
// gets its count, one that stalls again is 超时.
TEST_F(QueryBlockTest, RowsShareOneConnectionAndATimedOutOneIsNotReused) {
  std::vector<std::string> keywords;
  for (int i = 0; i < 100; ++i) keywords.push_back("k" + std::to_string(i));
  list.Import(keywords);
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), 100u);
  EXPECT_TRUE(std::all_of(results.begin(), results.end(), [&](const RecordedRequest& r) {
    return r.connection == results[0].connection;
  }));
  EXPECT_EQ(engine.ConnectionCount(), 1) << "the home page and the rows share one";

  std::atomic<bool> silent_asked{false};
  AnswerResults([&](const std::string& keyword, int nth) {
    if (keyword != "silent" && (keyword != "stalls once" || nth > 0)) {
      return ScriptedResponse::Text(CountPage("1"));
    }
    silent_asked = true;
    ScriptedResponse silent;
    silent.never_answer = true;
    return silent;
  });
  list.Import({"before", "stalls once", "silent", "after"});
  OnStartClick(*controller);
  std::vector<milliseconds> other_sleeps;
  ASSERT_TRUE(PumpUntil([&] {
    if (silent_asked && clock.SleepsFor(seconds(60))) {
      silent_asked = false;
      clock.advance(seconds(60));
    } else if (const auto span = clock.SleepSpan(); span && *span != seconds(60)) {
      other_sleeps.push_back(std::chrono::duration_cast<milliseconds>(*span));
      clock.advance(*span);
    }
    return !controller->Running();
  }));
  const std::vector<RecordedRequest> second = Requests("/s");
  ASSERT_EQ(second.size(), 106u);
  // before, stalls once (twice), silent (twice), after
  EXPECT_EQ(second[100].connection, second[101].connection);
  EXPECT_NE(second[102].connection, second[101].connection);
  EXPECT_EQ(second[103].connection, second[102].connection);
  EXPECT_NE(second[104].connection, second[103].connection);
  EXPECT_NE(second[105].connection, second[104].connection);
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::count_read);
  EXPECT_EQ(list.rows[1].count, "1");
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::timed_out);
  EXPECT_EQ(list.rows[3].count, "1");
  EXPECT_TRUE(other_sleeps.empty()) << "a time-out is tried again at once";
}

}  // namespace
}  // namespace app::testing_support
