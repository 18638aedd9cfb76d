// Reading a run's kept pages again with today's engine: the rows whose page reads otherwise
// change in the journal, a row asked again since keeps its newer result, and what is missing or
// unreadable is counted and said.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/journal/journal.h"
#include "app/pages/reparse_run.h"
#include "support/temp_folder.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An engine of this test: counts between "找到" and "条", no results said by "没有结果".
EngineDescription Engine(std::string count_before) {
  return EngineDescription{.name = "probe",
                           .title = "探针",
                           .query = "https://probe.test/s?q={query}",
                           .count_before = {std::move(count_before)},
                           .count_after = "条",
                           .zero_markers = {"没有结果"}};
}

class ReparseRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal_ = Journal::Open({.path = temp_.path() / "journal.sqlite3"});
    ASSERT_TRUE(journal_);
    const std::vector<std::string> keywords = {"a", "b", "c", "d", "e"};
    run_ = *journal_->RecordRun(keywords, "k.txt", std::string(64, '0'),
                                {.engines = std::string("probe")});
  }

  // Row `row` answered `body`, read then as `outcome` (and `count`), its page kept.
  void Asked(int row, const std::string& body, RowOutcome outcome, const std::string& count = "") {
    journal_->RecordRowResult(run_, row, count, outcome, 1, "probe", {.http_status = 200});
    const KeptPage page{.run = run_,
                        .row = row,
                        .engine = "probe",
                        .http_status = 200,
                        .outcome = outcome,
                        .count = count,
                        .body = body};
    ASSERT_EQ(WriteKeptPage(folder(), page).error, "");
  }

  std::vector<std::pair<std::string, RowOutcome>> Results() {
    std::vector<std::pair<std::string, RowOutcome>> results;
    const std::vector<std::string> engines = {"probe"};
    // Held here: a loop over a member of the answer would outlive the answer itself.
    const auto loaded = journal_->LoadRun(run_, engines);
    if (!loaded) return results;
    for (const JournalRow& row : loaded->rows) {
      results.emplace_back(row.count, row.outcome);
    }
    return results;
  }

  ReparseCount Reparse(const std::vector<EngineDescription>& engines) {
    return ReparseRun(*journal_, run_,
                      {.folder = folder(),
                       .engines = engines,
                       .report = [this](const std::string& line) { said_.push_back(line); }});
  }

  std::filesystem::path folder() const { return temp_.path() / "pages"; }

  test_support::TempFolder temp_;
  std::unique_ptr<Journal> journal_;
  std::int64_t run_ = 0;
  std::vector<std::string> said_;
};

TEST_F(ReparseRunTest, AMendedEngineReadsTheKeptPagesIntoCounts) {
  Asked(1, "<p>共找到 12 条</p>", RowOutcome::no_count_marker);
  Asked(2, "<p>共找到 1,234 条</p>", RowOutcome::no_count_marker);
  Asked(3, "<p>没有结果</p>", RowOutcome::zero_results, "0");
  Asked(4, "<p>找到约 7 条</p>", RowOutcome::count_read, "7");
  // Row 5 was never asked.

  // The engine file as it was: nothing reads otherwise.
  ReparseCount count = Reparse({Engine("找到约")});
  EXPECT_EQ(count.rows_changed, 0);
  EXPECT_EQ(count.pages_read, 4);
  EXPECT_EQ(count.pages_missing, 0);

  count = Reparse({Engine("共找到")});
  EXPECT_EQ(count.error, "");
  EXPECT_EQ(count.rows_changed, 3);
  EXPECT_THAT(Results(),
              ElementsAre(std::pair<std::string, RowOutcome>{"12", RowOutcome::count_read},
                          std::pair<std::string, RowOutcome>{"1234", RowOutcome::count_read},
                          std::pair<std::string, RowOutcome>{"0", RowOutcome::zero_results},
                          std::pair<std::string, RowOutcome>{"", RowOutcome::no_count_marker},
                          std::pair<std::string, RowOutcome>{"", RowOutcome::not_queried}));
  // The pages now record what their rows hold: read again, nothing changes.
  EXPECT_EQ(ReadKeptPageFile(folder() / KeptPageFileName(run_, 1, "probe")).page->count, "12");
  EXPECT_EQ(Reparse({Engine("共找到")}).rows_changed, 0);
  EXPECT_THAT(said_, ::testing::IsEmpty());
}

// A row asked again after its page was kept holds a newer result than the page: it stays.
TEST_F(ReparseRunTest, ARowAskedAgainSinceItsPageKeepsItsNewerResult) {
  Asked(1, "<p>共找到 12 条</p>", RowOutcome::blocked);
  journal_->RecordRowResult(run_, 1, "40", RowOutcome::count_read, 1, "probe");
  Asked(2, "<p>共找到 5 条</p>", RowOutcome::no_count_marker);
  const ReparseCount count = Reparse({Engine("共找到")});
  EXPECT_EQ(count.rows_changed, 1);
  EXPECT_EQ(Results()[0], (std::pair<std::string, RowOutcome>{"40", RowOutcome::count_read}));
  EXPECT_EQ(Results()[1], (std::pair<std::string, RowOutcome>{"5", RowOutcome::count_read}));
}

TEST_F(ReparseRunTest, MissingAndUnreadablePagesAreCountedAndSaid) {
  Asked(1, "<p>共找到 1 条</p>", RowOutcome::no_count_marker);
  Asked(2, "<p>共找到 2 条</p>", RowOutcome::no_count_marker);
  Asked(3, "<p>共找到 3 条</p>", RowOutcome::no_count_marker);
  // Row 4's page went with the bound; row 2's file was cut short; row 3's is another run's.
  journal_->RecordRowResult(run_, 4, "", RowOutcome::zero_results, 1, "probe");
  const std::filesystem::path cut = folder() / KeptPageFileName(run_, 2, "probe");
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  const KeptPage other{.run = run_ + 1, .row = 3, .engine = "probe", .body = "x"};
  std::ofstream(folder() / KeptPageFileName(run_, 3, "probe"), std::ios::binary)
      << EncodeKeptPage(other);

  const ReparseCount count = Reparse({Engine("共找到")});
  EXPECT_EQ(count.rows_changed, 1);
  EXPECT_EQ(count.pages_missing, 3);  // rows 2, 3 and 4 have no page to read
  EXPECT_EQ(count.pages_skipped, 2);
  ASSERT_EQ(said_.size(), 2u);
  EXPECT_THAT(said_[0], HasSubstr(KeptPageFileName(run_, 2, "probe")));
  EXPECT_THAT(said_[0], HasSubstr("; skipped"));
  EXPECT_THAT(said_[1], HasSubstr("holds a page of run " + std::to_string(run_ + 1)));
}

TEST_F(ReparseRunTest, AnEngineWithoutAFileIsSaidOnceAndItsPagesLeft) {
  Asked(1, "<p>共找到 1 条</p>", RowOutcome::no_count_marker);
  Asked(2, "<p>共找到 2 条</p>", RowOutcome::no_count_marker);
  const ReparseCount count = Reparse({});
  EXPECT_EQ(count.rows_changed, 0);
  EXPECT_EQ(count.pages_skipped, 2);
  EXPECT_THAT(said_, ElementsAre(HasSubstr("engine probe has no engine file now")));
  EXPECT_EQ(Results()[0].second, RowOutcome::no_count_marker);
}

TEST_F(ReparseRunTest, ARunNotInTheJournalIsAnError) {
  const ReparseCount count = ReparseRun(*journal_, run_ + 5, {.folder = folder()});
  EXPECT_THAT(count.error, HasSubstr("is not in the journal"));
}

}  // namespace
}  // namespace app
