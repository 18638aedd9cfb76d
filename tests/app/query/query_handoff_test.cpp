// How a run's results reach the window: queued by the worker, taken by the window at most once
// a frame, on a headless screen that shows a picture every 16 ms and a clock moved by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/query/query_run_window.h"
#include "fake_keyword_list.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "watched_clock.h"
#include "web/code_page_text.h"
#include "web/pump_wait.h"

namespace app::testing_support {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;

constexpr milliseconds kFrame{16};

platform::os::headless::HeadlessOptions PacedScreen() {
  platform::os::headless::HeadlessOptions options;
  options.frame_interval = kFrame;
  return options;
}

class QueryHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ledger->current_run = 1;
    ledger->engines_running = 1;
    list.Import({"a", "b", "c", "d"});
    list.calls.clear();
  }

  // Queues from a thread of its own, as the worker does; returns once every row is queued, the
  // window's thread having handled nothing meanwhile.
  void QueueFromWorker(const std::vector<int>& rows) {
    std::thread worker([&] {
      for (const int row : rows) {
        const std::string keyword = list.rows[static_cast<std::size_t>(row - 1)].keyword;
        EXPECT_TRUE(window.QueueRow(row, RunProgress{.done = row, .total = 4},
                                    QueryRunWindow::RowResult{.keyword = keyword,
                                                              .count = std::to_string(row * 11),
                                                              .outcome = RowOutcome::count_read}));
      }
    });
    worker.join();
  }
  void Pump() { web::DispatchPendingMessages(desktop); }
  void Advance(milliseconds by) {
    clock.advance(by);
    Pump();
  }
  std::vector<std::string> Counts() const {
    std::vector<std::string> counts;
    for (const auto& row : list.rows) counts.push_back(row.count);
    return counts;
  }
  std::vector<std::string> CallsSince(std::size_t from) const {
    return {list.calls.begin() + static_cast<std::ptrdiff_t>(from), list.calls.end()};
  }

  WatchedClock clock;
  platform::os::headless::HeadlessDisplay display{PacedScreen()};
  platform::os::Desktop desktop{display, clock};
  FakeKeywordList list{desktop};
  std::shared_ptr<QueryRunLedger> ledger = std::make_shared<QueryRunLedger>();
  QueryRunWindow window{list, ledger, 1, &desktop};
};

// The first row is taken at once; rows that come within the same frame wait for its end and are
// then taken together: one step for all of them, the last one made visible, one title.
TEST_F(QueryHandoffTest, RowsOfOneFrameAreTakenInOneStep) {
  const int steps_before = list.steps;
  QueueFromWorker({1});
  EXPECT_THAT(Counts(), ElementsAre("", "", "", "")) << "the worker did not wait for the window";
  Pump();
  EXPECT_THAT(list.calls, ElementsAre("SetCount 1 11 1", "EnsureVisible 1"));
  EXPECT_EQ(list.title, u"Tarnel软件 — 1/4");
  EXPECT_EQ(list.steps, steps_before + 1);

  QueueFromWorker({2, 3, 4});
  Pump();
  Advance(kFrame - milliseconds(1));
  EXPECT_THAT(Counts(), ElementsAre("11", "", "", "")) << "within the frame of row 1";
  const std::size_t titles_before = list.titles.size();
  Advance(milliseconds(1));
  EXPECT_THAT(Counts(), ElementsAre("11", "22", "33", "44"));
  EXPECT_THAT(CallsSince(2), ElementsAre("SetCount 2 22 1", "SetCount 3 33 1", "SetCount 4 44 1",
                                         "EnsureVisible 4"));
  EXPECT_THAT(std::vector(list.titles.begin() + static_cast<std::ptrdiff_t>(titles_before),
                          list.titles.end()),
              ElementsAre(u"Tarnel软件 — 4/4"));
  EXPECT_EQ(list.steps, steps_before + 2) << "one wake-up for the three rows";
}

// A stop (the run no longer the current one) right after rows were queued: none of them is
// written or shown, whether the window was to take them at once or at the frame's end, and the
// run's end changes nothing either.
TEST_F(QueryHandoffTest, AStopRightAfterRowsWereQueuedWritesNoneOfThem) {
  for (const bool frame_waiting : {false, true}) {
    SCOPED_TRACE(frame_waiting);
    SetUp();
    window = QueryRunWindow{list, ledger, 1, &desktop};
    // A fresh run's first row is taken at once; after it, rows wait for the frame's end.
    if (frame_waiting) {
      QueueFromWorker({1});
      Pump();
    }
    const std::vector<std::string> counts = Counts();
    const std::vector<std::string> calls = list.calls;
    const std::vector<std::u16string> titles = list.titles;
    QueueFromWorker({2, 3});
    ledger->current_run = 0;
    Pump();
    Advance(kFrame);
    window.Finish();
    EXPECT_EQ(Counts(), counts);
    EXPECT_EQ(list.calls, calls);
    EXPECT_EQ(list.titles, titles);
  }
}

// An import between a row's result and the window taking it: the replaced row gets no count and
// is not scrolled to; a row still holding its keyword is written. The run's keywords move on.
TEST_F(QueryHandoffTest, AnImportBeforeTheWindowTakesARowLeavesTheNewRowAlone) {
  const std::uint64_t version = window.KeywordsVersion();
  QueueFromWorker({1, 2});
  list.Import({"x", "b", "c"});
  Pump();
  EXPECT_THAT(Counts(), ElementsAre("", "22", ""));
  EXPECT_THAT(list.calls, ElementsAre("Import", "SetCount 2 22 1", "EnsureVisible 2"));
  EXPECT_NE(window.KeywordsVersion(), version);
}

// The run's end and a notice take what is queued first, so the rows, the title and the label
// reach their final state, in order, however recently the last frame was shown; the frame's end
// then finds nothing left.
TEST_F(QueryHandoffTest, TheEndAndANoticeComeAfterTheRowsQueuedBeforeThem) {
  QueueFromWorker({1});
  Pump();
  QueueFromWorker({2, 3});
  Pump();
  EXPECT_TRUE(window.ShowNotice(u"冷却 00:05", RunProgress{.done = 3, .total = 4}));
  EXPECT_THAT(Counts(), ElementsAre("11", "22", "33", ""));
  EXPECT_THAT(list.titles, ElementsAre(u"Tarnel软件 — 1/4", u"Tarnel软件 — 3/4",
                                       u"Tarnel软件 — 冷却 00:05 — 3/4"));
  EXPECT_EQ(list.notice, list.title);

  EXPECT_TRUE(window.ShowNotice({}, RunProgress{.done = 3, .total = 4}));
  QueueFromWorker({4});
  Pump();
  window.Finish();
  EXPECT_THAT(Counts(), ElementsAre("11", "22", "33", "44"));
  EXPECT_THAT(CallsSince(list.calls.size() - 4),
              ElementsAre("SetCount 4 44 1", "EnsureVisible 4", "EnsureVisible 4", "Start 1"));
  EXPECT_EQ(list.title, u"Tarnel软件");
  EXPECT_EQ(list.notice, u"");
  EXPECT_EQ(ledger->current_run, 0u);

  const std::vector<std::string> calls = list.calls;
  const std::vector<std::u16string> titles = list.titles;
  Advance(kFrame);
  EXPECT_EQ(list.calls, calls);
  EXPECT_EQ(list.titles, titles);
}

// The worker reads the keywords of its rows in one step, and again only after the list's
// keywords changed: a row asked for after an import is asked with the keyword it holds then.
TEST_F(QueryHandoffTest, KeywordsAreReadInOneStepAndAgainOnlyAfterAChange) {
  const std::vector<int> rows = {1, 2, 3, 9};
  RunKeywords keywords(window, rows);
  using RowRead = QueryRunWindow::RowRead;
  struct Read {
    RowRead read;
    std::string keyword;
    bool operator==(const Read&) const = default;
  };
  const auto read_all = [&] {
    std::vector<Read> all;
    for (std::size_t at = 0; at < rows.size(); ++at) {
      std::string keyword;
      const RowRead read = keywords.Get(at, keyword);
      all.push_back({read, read == RowRead::kKeyword ? keyword : ""});
    }
    return all;
  };
  int steps = list.steps;
  EXPECT_THAT(read_all(), ElementsAre(Read{RowRead::kKeyword, "a"}, Read{RowRead::kKeyword, "b"},
                                      Read{RowRead::kKeyword, "c"}, Read{RowRead::kRowGone, ""}));
  EXPECT_EQ(list.steps, steps + 1);
  EXPECT_EQ(read_all()[1], (Read{RowRead::kKeyword, "b"}));
  EXPECT_EQ(list.steps, steps + 1);

  list.Import({"x", "y"});
  steps = list.steps;
  EXPECT_THAT(read_all(), ElementsAre(Read{RowRead::kKeyword, "x"}, Read{RowRead::kKeyword, "y"},
                                      Read{RowRead::kRowGone, ""}, Read{RowRead::kRowGone, ""}));
  EXPECT_EQ(list.steps, steps + 1);

  ledger->current_run = 0;
  list.Import({"z"});
  std::string keyword;
  EXPECT_EQ(keywords.Get(0, keyword), RowRead::kRunOver);
}

// A long run reads its keywords a block at a time, never all at once; a row asked again after
// the worker has gone past its block (a blocked row another egress repeats) is read again.
TEST_F(QueryHandoffTest, ALongRunReadsItsKeywordsABlockAtATime) {
  constexpr std::size_t kRows = RunKeywords::kBlockRows * 2 + 5;
  std::vector<std::string> imported;
  std::vector<int> rows;
  for (std::size_t i = 1; i <= kRows; ++i) {
    imported.push_back("k" + std::to_string(i));
    rows.push_back(static_cast<int>(i));
  }
  list.Import(imported);
  RunKeywords keywords(window, rows);
  const int steps = list.steps;
  std::string keyword;
  for (std::size_t at = 0; at < kRows; ++at) {
    ASSERT_EQ(keywords.Get(at, keyword), QueryRunWindow::RowRead::kKeyword);
    ASSERT_EQ(keyword, "k" + std::to_string(at + 1));
  }
  EXPECT_EQ(list.steps, steps + 3);
  ASSERT_EQ(keywords.Get(7, keyword), QueryRunWindow::RowRead::kKeyword);
  EXPECT_EQ(keyword, "k8");
  EXPECT_EQ(keywords.Get(kRows, keyword), QueryRunWindow::RowRead::kRowGone);
}

}  // namespace
}  // namespace app::testing_support
