#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <random>

#include "app/window/main_window.h"
#include "platform/os/message.h"
#include "query_fixture.h"
#include "web/timed_http_request.h"

namespace app::testing_support {
namespace {

using test_support::RecordedRequest;
using test_support::ScriptedResponse;

ScriptedResponse Silent() {
  ScriptedResponse silent;
  silent.never_answer = true;
  return silent;
}

std::size_t ThreadsOfTheProcess() {
  std::size_t count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

using QueryStopTest = QueryTest;

// Where a person may press stop, and how the test brings the run there.
enum class StopPoint { kHomeRequest, kResultRequest, kPause, kBetweenRows };

class QueryStopAt : public QueryStopTest, public ::testing::WithParamInterface<StopPoint> {};

// Stop wherever the run is: the start button is enabled at once, the old worker ends by itself
// without time moving, no cell changes afterwards, and the next start begins with a fresh home
// request even before the old worker has ended.
TEST_P(QueryStopAt, StopEndsTheRunAtOnceAndTheNextStartBeginsAfresh) {
  const StopPoint point = GetParam();
  if (point == StopPoint::kHomeRequest) engine.On("/", Silent());
  AnswerResults([point](const std::string& keyword, int) {
    if (point == StopPoint::kResultRequest) return Silent();
    if (point == StopPoint::kPause) return ScriptedResponse::Text(SecurityPage());
    // Between rows: the window shows row 1 while the worker already asks for row 2.
    if (point == StopPoint::kBetweenRows && keyword == "two") return Silent();
    return ScriptedResponse::Text(CountPage(keyword == "one" ? "11" : "22"));
  });
  list.Import({"one", "two"});
  OnStartClick(*controller);
  ASSERT_FALSE(list.start_enabled);
  ASSERT_TRUE(PumpUntil([&] {
    switch (point) {
      case StopPoint::kHomeRequest:
        return engine.RequestCount() == 1;
      case StopPoint::kResultRequest:
        return Requests("/s").size() == 1;
      case StopPoint::kPause:
        return clock.SleepsFor(std::chrono::seconds(1));
      case StopPoint::kBetweenRows:
        return !list.rows[0].count.empty() && Requests("/s").size() == 2;
    }
    return false;
  }));
  OnStopClick(*controller);
  EXPECT_TRUE(list.start_enabled);
  EXPECT_FALSE(controller->Running());
  EXPECT_EQ(list.title, u"Tarnel软件");
  const std::vector<FakeKeywordList::Row> rows_at_stop = list.rows;
  const std::vector<std::string> calls_at_stop = list.calls;
  const std::size_t requests_at_stop = engine.RequestCount();

  // The old worker ends on its own; then even the time a request or pause would take passes.
  ASSERT_TRUE(PumpUntil([&] { return controller->WorkersAlive() == 0; }));
  clock.advance(std::chrono::seconds(61));
  EXPECT_TRUE(PumpUntil([] { return web::BusyRequestThreads() == 0; }));
  EXPECT_EQ(list.calls, calls_at_stop);
  for (std::size_t i = 0; i < rows_at_stop.size(); ++i) {
    EXPECT_EQ(list.rows[i].count, rows_at_stop[i].count);
    EXPECT_EQ(list.rows[i].outcome, rows_at_stop[i].outcome);
  }
  EXPECT_EQ(engine.RequestCount(), requests_at_stop) << "no request after the stop";
  if (point == StopPoint::kBetweenRows) {
    EXPECT_EQ(list.rows[0].count, "11");
    EXPECT_EQ(list.rows[1].outcome, RowOutcome::not_queried);
  }

  list.after_step = nullptr;
  const std::size_t homes_before = Requests("/").size();
  OnStartClick(*controller);
  EXPECT_TRUE(PumpUntil([&] { return Requests("/").size() == homes_before + 1; }));
  OnStopClick(*controller);
}

INSTANTIATE_TEST_SUITE_P(Points, QueryStopAt,
                         ::testing::Values(StopPoint::kHomeRequest, StopPoint::kResultRequest,
                                           StopPoint::kPause, StopPoint::kBetweenRows));

// The worker has its page, has queued the row's result and waits for the window to end the run
// when the person stops: the result reaches the window after the stop and changes nothing.
TEST_F(QueryStopTest, AWriteThatReachesTheWindowAfterTheStopChangesNothing) {
  std::mutex mutex;
  std::condition_variable opened;
  bool gate_open = false;
  AnswerResults([&](const std::string& keyword, int) {
    std::unique_lock lock(mutex);
    opened.wait_for(lock, std::chrono::seconds(20), [&] { return gate_open; });
    return ScriptedResponse::Text(CountPage(keyword == "one" ? "1" : "2"));
  });
  list.Import({"one"});
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntil([&] { return Requests("/s").size() == 1; }));
  {
    std::lock_guard lock(mutex);
    gate_open = true;
  }
  opened.notify_all();
  // Not handling messages now: the row's result and the run's end wait for this thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((desktop.queue_status() & platform::os::QS_SENDMESSAGE) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_NE(desktop.queue_status() & platform::os::QS_SENDMESSAGE, 0u);
  ASSERT_NE(desktop.queue_status() & platform::os::QS_POSTMESSAGE, 0u);
  const std::vector<std::string> calls_at_stop = list.calls;
  OnStopClick(*controller);
  ASSERT_TRUE(PumpUntil([&] { return controller->WorkersAlive() == 0; }));
  EXPECT_EQ(list.rows[0].count, "");
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::not_queried);
  EXPECT_EQ(list.calls.size(), calls_at_stop.size() + 1) << "only the stop's own button call";
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(Requests("/s").size(), 1u);
}

// A start right after a stop, with nothing handled in between, begins a new run with its own
// home request, and that run's rows are written.
TEST_F(QueryStopTest, AStartRightAfterAStopBeginsANewRun) {
  engine.On("/", Silent());
  list.Import({"one"});
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntil([&] { return Requests("/").size() == 1; }));
  engine.On("/", ScriptedResponse::Text("home"));
  OnStopClick(*controller);
  OnStartClick(*controller);
  EXPECT_FALSE(list.start_enabled);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Requests("/").size(), 2u);
  EXPECT_EQ(list.rows[0].count, "1");
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::count_read);
  EXPECT_TRUE(list.start_enabled);
}

// An import while a row's request is out: the run writes only rows that still exist and still
// hold the keyword it asked for; a row's count and outcome change together or not at all.
TEST_F(QueryStopTest, AnImportDuringARunIsNeverWrittenOver) {
  struct Case {
    std::vector<std::string> imported;
    std::vector<std::string> counts;  // after the run
    std::vector<RowOutcome> outcomes;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {{"x"}, {""}, {RowOutcome::not_queried}, {"a", "b"}},
      {{"x", "y", "z"},
       {"", "", "26"},
       {RowOutcome::not_queried, RowOutcome::not_queried, RowOutcome::count_read},
       {"a", "b", "z"}},
      {{"a", "b", "c"},
       {"", "2", "3"},
       {RowOutcome::not_queried, RowOutcome::count_read, RowOutcome::count_read},
       {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imported.size());
    std::mutex mutex;
    std::condition_variable opened;
    bool gate_open = false;
    AnswerResults([&](const std::string& keyword, int) {
      if (keyword == "b") {
        std::unique_lock lock(mutex);
        opened.wait_for(lock, std::chrono::seconds(20), [&] { return gate_open; });
      }
      const std::string count = keyword == "z"   ? "26"
                                : keyword == "b" ? "2"
                                : keyword == "c" ? "3"
                                                 : "1";
      return ScriptedResponse::Text(CountPage(count));
    });
    const std::size_t asked_before = AskedKeywords().size();
    list.Import({"a", "b", "c"});
    OnStartClick(*controller);
    ASSERT_TRUE(PumpUntil([&] { return AskedKeywords().size() == asked_before + 2; }));
    list.Import(c.imported);
    {
      std::lock_guard lock(mutex);
      gate_open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(PumpUntilIdle());
    const std::vector<std::string> all = AskedKeywords();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(asked_before),
                                       all.end()),
              c.asked);
    ASSERT_EQ(list.rows.size(), c.counts.size());
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      EXPECT_EQ(list.rows[i].count, c.counts[i]) << i;
      EXPECT_EQ(list.rows[i].outcome, c.outcomes[i]) << i;
    }
  }
}

// An import between a row's result and the window taking it: the new list is neither written
// nor scrolled to at the row, and the run goes on with the rows the import made.
TEST_F(QueryStopTest, ARowReplacedBeforeItIsShownIsNotScrolledTo) {
  list.Import({"a", "b"});
  OnStartClick(*controller);
  // Only the run's sent steps are handled: the row's result waits for this thread.
  constexpr std::uint32_t kNothing = platform::os::WM_USER + 999;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  platform::os::Message untaken;
  while ((desktop.queue_status() & platform::os::QS_POSTMESSAGE) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    desktop.peek_message(untaken, {}, kNothing, kNothing, platform::os::PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_NE(desktop.queue_status() & platform::os::QS_POSTMESSAGE, 0u);
  list.Import({"x", "b"});
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(std::count(list.calls.begin(), list.calls.end(), "EnsureVisible 1"), 0)
      << ::testing::PrintToString(list.calls);
  EXPECT_EQ(std::count(list.calls.begin(), list.calls.end(), "EnsureVisible 2"), 2)
      << "row 2, then the run's end";
  EXPECT_EQ(list.rows[0].count, "");
  EXPECT_EQ(list.rows[1].count, "1");
}

// A thousand starts and stops at random moments: every worker ends, nothing leaks (the
// sanitizer run checks), and only a handful of threads stay alive.
TEST_F(QueryStopTest, AThousandStartsAndStopsLeaveAHandfulOfThreads) {
  AnswerResults([](const std::string& keyword, int nth) {
    return ScriptedResponse::Text(nth % 3 == 2 ? SecurityPage() : CountPage(keyword));
  });
  list.Import({"1", "2", "3", "4", "5"});
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  const std::size_t threads_before = ThreadsOfTheProcess();

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pumps(0, 40);
  int stopped_before_any_result = 0;
  int stopped_after_a_count = 0;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const std::size_t results_before = Requests("/s").size();
    const std::size_t calls_before = list.calls.size();
    OnStartClick(*controller);
    const int rounds = pumps(random);
    for (int round = 0; round < rounds && controller->Running(); ++round) {
      PumpUntil([] { return true; });
      if (clock.SleepsFor(std::chrono::seconds(1))) clock.advance(std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    OnStopClick(*controller);
    ASSERT_TRUE(list.start_enabled);
    ASSERT_LE(controller->WorkersAlive(), 8u) << "stopped workers end by themselves";
    stopped_before_any_result += Requests("/s").size() == results_before;
    stopped_after_a_count += std::any_of(
        list.calls.begin() + static_cast<std::ptrdiff_t>(calls_before), list.calls.end(),
        [](const std::string& call) { return call.starts_with("SetCount"); });
  }
  ASSERT_TRUE(PumpUntil([&] { return controller->WorkersAlive() == 0; }));
  ASSERT_TRUE(PumpUntil([] { return web::BusyRequestThreads() == 0; }));
  EXPECT_LE(ThreadsOfTheProcess(), threads_before + 8);
  // The moments were spread: some stops came before any result request, some after a write.
  EXPECT_GT(stopped_before_any_result, 0);
  EXPECT_GT(stopped_after_a_count, 0);
}

// Closing the window during a run ends the process at once with 0, whatever the worker does.
TEST_F(QueryStopTest, ClosingTheWindowDuringARunEndsTheProcessWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AnswerResults([](const std::string&, int) { return Silent(); });
  list.Import({"one"});
  EXPECT_EXIT(
      {
        OnStartClick(*controller);
        PumpUntil([&] { return Requests("/s").size() == 1; });
        OnCloseRequest();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace app::testing_support
