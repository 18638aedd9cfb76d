// A run over some rows of the list only, and the results it hands to a sink besides the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "query_fixture.h"
#include "web/code_page_text.h"

namespace app::testing_support {
namespace {

using test_support::ScriptedResponse;
using ::testing::ElementsAre;

// Every result told, with the thread that told it.
class RecordingSink : public RowResultSink {
 public:
  struct Told {
    int row;
    std::string count;
    RowOutcome outcome;
    std::thread::id thread;
    friend bool operator==(const Told& a, const Told& b) {
      return a.row == b.row && a.count == b.count && a.outcome == b.outcome;
    }
  };
  void RowFinished(int row, std::string_view count, RowOutcome outcome, int, std::string_view,
                   const RowAnswer&) override {
    std::lock_guard lock(mutex_);
    told_.push_back({row, std::string(count), outcome, std::this_thread::get_id()});
  }
  std::vector<Told> told() const {
    std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Told> told_;
};

class QueryRowsTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // The count is the keyword's length, so each row's result names its row.
    AnswerResults([](const std::string& keyword, int) {
      if (keyword == "gone") return ScriptedResponse::Text("<html>no count</html>");
      return ScriptedResponse::Text(CountPage(std::to_string(keyword.size())));
    });
    controller->SetRowResultSink(sink);
  }
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(QueryRowsTest, OnlyTheGivenRowsAreAskedInTheGivenOrder) {
  list.Import({"a", "bb", "ccc", "dddd", "eeeee"});
  controller->StartRows({4, 2, 5});
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_THAT(AskedKeywords(), ElementsAre("dddd", "bb", "eeeee"));
  std::vector<std::string> counts;
  for (const auto& row : list.rows) counts.push_back(row.count);
  EXPECT_THAT(counts, ElementsAre("", "2", "", "4", "5"));
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::not_queried);
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::not_queried);
  // The progress counts the run's rows, not the list's.
  EXPECT_THAT(list.titles, ElementsAre(u"Tarnel软件 — 0/3", u"Tarnel软件 — 1/3",
                                       u"Tarnel软件 — 2/3", u"Tarnel软件 — 3/3", u"Tarnel软件"));
  EXPECT_THAT(sink->told(), ElementsAre(RecordingSink::Told{4, "4", RowOutcome::count_read, {}},
                                        RecordingSink::Told{2, "2", RowOutcome::count_read, {}},
                                        RecordingSink::Told{5, "5", RowOutcome::count_read, {}}));
  for (const auto& told : sink->told()) EXPECT_NE(told.thread, std::this_thread::get_id());
}

TEST_F(QueryRowsTest, AFullRunTellsTheSinkEveryRowAndNoRowSetStartsNothing) {
  list.Import({"a", "gone"});
  controller->StartRows({});
  EXPECT_FALSE(controller->Running());
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_THAT(sink->told(),
              ElementsAre(RecordingSink::Told{1, "1", RowOutcome::count_read, {}},
                          RecordingSink::Told{2, "", RowOutcome::no_count_marker, {}}));
}

// Rows past the list's end (an import shortened it) are passed over; a result the window did
// not keep is not told either.
TEST_F(QueryRowsTest, RowsNoLongerInTheListAreSkipped) {
  list.Import({"a", "bb"});
  controller->StartRows({7, 2, 0});
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_THAT(AskedKeywords(), ElementsAre("bb"));
  EXPECT_THAT(sink->told(), ElementsAre(RecordingSink::Told{2, "2", RowOutcome::count_read, {}}));
}

}  // namespace
}  // namespace app::testing_support
