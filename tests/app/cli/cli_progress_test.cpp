#include "app/cli/cli_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/cli/cli_run_list.h"
#include "app/keywords/export_jsonl.h"

namespace app::cli {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

// A report writing into memory, on a clock the test moves.
struct Captured {
  explicit Captured(ProgressView view, int total)
      : file(open_memstream(&data, &size)),
        report(view, total, file, [this] { return steady_clock::time_point(now); }) {}
  ~Captured() {
    std::fclose(file);
    std::free(data);
  }
  std::string Text() {
    std::fflush(file);
    return std::string(data, size);
  }
  char* data = nullptr;
  std::size_t size = 0;
  steady_clock::duration now = seconds(100);
  std::FILE* file;
  ProgressReport report;
};

RowDone Row(int id, const char* count, RowOutcome outcome) {
  return RowDone{
      .row = {.id = std::to_string(id), .keyword = "kw", .count = count, .outcome = outcome}};
}

TEST(CliProgress, ViewFollowsModeQuietAndTerminal) {
  EXPECT_EQ(ResolveProgressView(ProgressMode::automatic, false, true), ProgressView::bar);
  EXPECT_EQ(ResolveProgressView(ProgressMode::automatic, false, false), ProgressView::summary);
  EXPECT_EQ(ResolveProgressView(ProgressMode::jsonl, false, true), ProgressView::jsonl);
  EXPECT_EQ(ResolveProgressView(ProgressMode::bar, true, true), ProgressView::none);
  EXPECT_EQ(ResolveProgressView(ProgressMode::none, false, true), ProgressView::none);
}

TEST(CliProgress, JsonEventsOneALineInTheirOrder) {
  Captured out(ProgressView::jsonl, 3);
  out.report.Handle(Row(1, "5", RowOutcome::count_read));
  out.report.Handle(CooldownStarted{.length = std::chrono::milliseconds(1500)});
  out.report.Handle(CooldownEnded{});
  out.report.Handle(Row(2, "", RowOutcome::timed_out));
  out.report.Handle(Halted{.reason = "blocked \"3\" times"});
  out.report.Handle(Finished{.exit_status = kExitHalted});
  EXPECT_EQ(out.Text(),
            "{\"event\":\"row\",\"done\":1,\"total\":3,\"id\":1,\"keyword\":\"kw\",\"count\":5,"
            "\"status\":\"成功\",\"http_status\":null,\"reason\":null}\n"
            "{\"event\":\"cooldown_started\",\"seconds\":1.500}\n"
            "{\"event\":\"cooldown_ended\"}\n"
            "{\"event\":\"row\",\"done\":2,\"total\":3,\"id\":2,\"keyword\":\"kw\",\"count\":null,"
            "\"status\":\"超时\",\"http_status\":null,\"reason\":null}\n"
            "{\"event\":\"halted\",\"reason\":\"blocked \\\"3\\\" times\"}\n"
            "{\"event\":\"finished\",\"done\":2,\"total\":3,\"counts\":{\"成功\":1,\"超时\":1},"
            "\"failures\":{},\"exit\":3}\n");
}

// A true zero is a number and not a failure; an engine that cannot read its pages says so as
// an event of its own, and in words on a run that shows no events.
TEST(CliProgress, AZeroAndALayoutChange) {
  Captured json(ProgressView::jsonl, 2);
  json.report.Handle(Row(1, "0", RowOutcome::zero_results));
  json.report.Handle(LayoutChanged{.engine = "sogou", .reason = "搜狗页面无法识别，已暂停"});
  json.report.Handle(Finished{.exit_status = kExitSomeFailed});
  EXPECT_EQ(json.Text(),
            "{\"event\":\"row\",\"done\":1,\"total\":2,\"id\":1,\"keyword\":\"kw\",\"count\":0,"
            "\"status\":\"零结果\",\"http_status\":null,\"reason\":null}\n"
            "{\"event\":\"layout_changed\",\"engine\":\"sogou\",\"reason\":\"搜狗页面无法识别，"
            "已暂停\"}\n"
            "{\"event\":\"finished\",\"done\":1,\"total\":2,\"counts\":{\"零结果\":1},"
            "\"failures\":{},\"exit\":2}\n");
  Captured quiet(ProgressView::none, 2);
  quiet.report.Handle(LayoutChanged{.engine = "sogou", .reason = "搜狗页面无法识别，已暂停"});
  EXPECT_EQ(quiet.Text().rfind("shoulu: 搜狗页面无法识别，已暂停: ", 0), 0u) << quiet.Text();
}

TEST(CliProgress, BarShowsRateTimeLeftCountsAndCooldown) {
  Captured out(ProgressView::bar, 10);
  out.now += seconds(2);
  out.report.Handle(Row(1, "5", RowOutcome::count_read));
  out.report.Handle(Row(2, "", RowOutcome::no_page));
  out.now += seconds(1);  // redraws wait a little
  out.report.Handle(Row(3, "7", RowOutcome::count_read));
  out.report.Handle(CooldownStarted{.length = seconds(90)});
  out.now += seconds(30);
  out.report.Tick();
  const std::string text = out.Text();
  const std::string last = text.substr(text.rfind('\r'));
  // 3 rows in 33 s; the 7 left take 77 s at that rate.
  EXPECT_EQ(last, "\r\x1b[K3/10  30% 0.1/s 1:17 left  成功 2 · 无响应 1  cool-down 1:00");
  // Rows that come within a tenth of a second are drawn once: 1/10, then 3/10 three times.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 4) << text;
  EXPECT_EQ(text.find("2/10"), std::string::npos);
  out.report.EndBar();
  EXPECT_TRUE(out.Text().ends_with(" 1:00\n")) << "the bar's line is ended";
  out.report.Handle(Finished{.exit_status = kExitSomeFailed});
  EXPECT_TRUE(out.Text().ends_with(" 1:00\nshoulu: 3 of 10 rows in 33.0 s: 成功 2, 无响应 1\n"));
}

// An automatic pace: each egress's own event, and on the bar the paces of every egress summed,
// each egress counted once with its latest pace.
TEST(CliProgress, ThePaceOfEachEgressAsAnEventAndSummedOnTheBar) {
  Captured json(ProgressView::jsonl, 3);
  json.report.Handle(PaceChanged{.engine = "baidu", .egress = "direct", .rows_per_minute = 42});
  EXPECT_EQ(json.Text(),
            "{\"event\":\"pace\",\"engine\":\"baidu\",\"egress\":\"direct\","
            "\"rows_per_minute\":42}\n");

  Captured bar(ProgressView::bar, 10);
  bar.report.Handle(PaceChanged{.engine = "baidu", .egress = "direct", .rows_per_minute = 30});
  bar.report.Handle(
      PaceChanged{.engine = "baidu", .egress = "10.0.0.2:8080", .rows_per_minute = 30});
  bar.report.Handle(PaceChanged{.engine = "baidu", .egress = "direct", .rows_per_minute = 42});
  bar.now += seconds(2);
  bar.report.Handle(Row(1, "5", RowOutcome::count_read));
  const std::string text = bar.Text();
  EXPECT_TRUE(text.ends_with("成功 1  pace 72 rows/min")) << text;
}

TEST(CliProgress, SummaryIsOneLineAtTheEnd) {
  Captured out(ProgressView::summary, 2);
  out.report.Handle(Row(1, "5", RowOutcome::count_read));
  EXPECT_EQ(out.Text(), "");
  out.now += seconds(4);
  out.report.Handle(Finished{.exit_status = kExitInterrupted});
  EXPECT_EQ(out.Text(), "shoulu: 1 of 2 rows in 4.0 s: 成功 1 (interrupted)\n");
}

// A row blocked on one egress and asked again on another is told twice; it counts once, with
// its latest outcome.
TEST(CliProgress, APlaceToldAgainReplacesItsOutcome) {
  Captured out(ProgressView::summary, 2);
  RowDone blocked = Row(1, "", RowOutcome::blocked);
  blocked.place = 0;
  RowDone counted = Row(1, "5", RowOutcome::count_read);
  counted.place = 0;
  RowDone second = Row(2, "", RowOutcome::blocked);
  second.place = 1;
  out.report.Handle(blocked);
  out.report.Handle(counted);
  out.report.Handle(second);
  out.report.Handle(second);
  EXPECT_EQ(out.report.done(), 2);
  out.report.Handle(Finished{.exit_status = kExitHalted});
  EXPECT_EQ(out.Text(), "shoulu: 2 of 2 rows in 0.0 s: 成功 1, 被拦截 1 (halted)\n");
}

// The summary counts why the failed results failed: the transfer's reason, or the HTTP status
// of an error answer; a place told again counts its latest reason only.
TEST(CliProgress, TheSummaryCountsWhyResultsFailed) {
  Captured out(ProgressView::summary, 4);
  const auto told = [&](int place, RowOutcome outcome, RowAnswer answer) {
    RowDone done = Row(place + 1, "", outcome);
    done.row.answer = std::move(answer);
    done.place = place;
    out.report.Handle(done);
  };
  told(0, RowOutcome::no_page, {.reason = "connection refused"});
  told(1, RowOutcome::no_page, {.reason = "connection refused"});
  told(1, RowOutcome::timed_out, {.reason = "timed out"});
  told(2, RowOutcome::server_error, {.http_status = 503});
  told(3, RowOutcome::count_read, {.http_status = 200});
  out.report.Handle(Finished{.exit_status = kExitSomeFailed});
  EXPECT_EQ(out.Text(),
            "shoulu: 4 of 4 rows in 0.0 s: 成功 1, 超时 1, 无响应 1, 服务器错误 1; failures: "
            "HTTP 503 1, connection refused 1, timed out 1\n");
}

// With several engines a step is one engine's result of a row, and the summary says so.
TEST(CliProgress, SeveralEnginesCountResults) {
  Captured out(ProgressView::summary, 4);
  out.report.SetStepName("results");
  for (int place = 0; place < 4; ++place) {
    RowDone done = Row(place / 2 + 1, "5", RowOutcome::count_read);
    done.place = place;
    out.report.Handle(done);
  }
  out.report.Handle(Finished{.exit_status = 0});
  EXPECT_EQ(out.Text(), "shoulu: 4 of 4 results in 0.0 s: 成功 4\n");
}

TEST(CliJsonl, NumbersNullAndEscapedText) {
  EXPECT_EQ(
      JsonlLine(
          {.id = "7", .keyword = "a\"b\\c\td", .count = "0", .outcome = RowOutcome::count_read}),
      "{\"id\":7,\"keyword\":\"a\\\"b\\\\c\\u0009d\",\"count\":0,\"status\":\"成功\",\"http_"
      "status\":null,\"reason\":null}\n");
  // Not an exact number: a string; none: null.
  EXPECT_EQ(
      JsonlLine({.id = "8", .keyword = "", .count = "0123", .outcome = RowOutcome::count_read}),
      "{\"id\":8,\"keyword\":\"\",\"count\":\"0123\",\"status\":\"成功\",\"http_status\":null,"
      "\"reason\":null}\n");
  EXPECT_EQ(
      JsonlLine(
          {.id = "9", .keyword = "\xB4\xCA", .count = "", .outcome = RowOutcome::no_count_marker}),
      "{\"id\":9,\"keyword\":\"词\",\"count\":null,\"status\":\"无收录量标记\",\"http_status\":"
      "null,\"reason\":null}\n");
  // What the engine answered: its HTTP status, and why no page came.
  EXPECT_EQ(
      JsonlLine({.id = "10", .outcome = RowOutcome::server_error, .answer = {.http_status = 503}}),
      "{\"id\":10,\"keyword\":\"\",\"count\":null,\"status\":\"服务器错误\","
      "\"http_status\":503,\"reason\":null}\n");
  EXPECT_EQ(JsonlLine({.id = "11", .outcome = RowOutcome::no_page, .answer = {.reason = "reset"}}),
            "{\"id\":11,\"keyword\":\"\",\"count\":null,\"status\":\"无响应\","
            "\"http_status\":null,\"reason\":\"reset\"}\n");
}

TEST(CliKeywordList, AStepQueuedByAStepRunsRightAfterIt) {
  std::vector<std::string> order;
  CliKeywordList list({"a", "b"}, [&](int row, std::string_view count, RowOutcome) {
    order.push_back("row " + std::to_string(row) + " " + std::string(count));
  });
  list.OnWindowThread([&] {
    list.PostToWindowThread([&] { order.push_back("queued"); });
    list.SetCount(2, "9", RowOutcome::count_read);
    list.SetCount(3, "x", RowOutcome::count_read);  // no such row
    order.push_back("step");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"row 1 9", "step", "queued"}));
  EXPECT_EQ(list.GetKeyword(2), "b");
  EXPECT_EQ(list.GetKeyword(3), "");
}

}  // namespace
}  // namespace app::cli
