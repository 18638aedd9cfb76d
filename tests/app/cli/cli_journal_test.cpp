// The command line's run over the journal seam: which rows a resumed run asks, what it keeps,
// what it records, and what it says, against the local engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/cli_journal.h"
#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"
#include "app/query/query_fixture.h"

namespace app::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kInput[] = "kw1\r\nkw2\r\nkw3\r\nkw4\r\n";
constexpr char kInputSha256[] = "e039bd31acc54de0e231e5099f9ea3ef78061f382331264465c14582fb2535db";

class FakeJournal final : public CliJournal {
 public:
  std::optional<PriorRun> LatestRun(std::string_view sha256) override {
    asked_for = std::string(sha256);
    return prior;
  }
  void BeginRun(std::string_view sha256, const std::vector<std::string>& keywords,
                bool continue_latest) override {
    begun = {std::string(sha256), keywords.size(), continue_latest};
  }
  void RecordRow(int index, const JournalRow& row) override {
    recorded.push_back(std::to_string(index) + ":" + row.count);
  }
  void FinishRun() override { finished = true; }

  std::optional<PriorRun> prior;
  std::string asked_for;
  std::optional<std::tuple<std::string, std::size_t, bool>> begun;
  std::vector<std::string> recorded;
  bool finished = false;
};

class CliJournalTest : public testing_support::QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("shoulu-cli-journal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "in.txt", std::ios::binary) << kInput;
    // Each keyword's count is its number times a hundred.
    AnswerResults([](const std::string& keyword, int) {
      return test_support::ScriptedResponse::Text(
          testing_support::CountPage(keyword.substr(2) + "00"));
    });
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    QueryTest::TearDown();
  }

  int Run(std::vector<std::string> flags, std::string& said) {
    const std::string input = (dir_ / "in.txt").string();
    const std::string output = (dir_ / "out.jsonl").string();
    std::vector<std::string> args = {"shoulu", "--input", input, "--output", output};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    ::testing::internal::CaptureStderr();
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), &journal);
    said = ::testing::internal::GetCapturedStderr();
    return status;
  }
  std::string Output() const {
    std::ifstream in(dir_ / "out.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static CliJournal::PriorRun Unfinished() {
    CliJournal::PriorRun prior;
    prior.rows[0] = {.count = "11", .outcome = RowOutcome::count_read};
    prior.rows[1] = {.count = "", .outcome = RowOutcome::timed_out};
    return prior;
  }

  FakeJournal journal;
  std::filesystem::path dir_;
};

TEST_F(CliJournalTest, AResumedRunAsksOnlyRowsWithoutAResultAndKeepsTheOthers) {
  journal.prior = Unfinished();
  std::string said;
  EXPECT_EQ(Run({"--resume", "--progress", "none"}, said), kExitSomeFailed);
  EXPECT_EQ(said, "");
  EXPECT_EQ(journal.asked_for, kInputSha256);
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw3", "kw4"));
  EXPECT_EQ(journal.begun, std::tuple(std::string(kInputSha256), std::size_t{4}, true));
  EXPECT_THAT(journal.recorded, ElementsAre("2:300", "3:400"));
  EXPECT_TRUE(journal.finished);
  EXPECT_EQ(Output(),
            "{\"id\":1,\"keyword\":\"kw1\",\"count\":11,\"status\":\"成功\"}\n"
            "{\"id\":2,\"keyword\":\"kw2\",\"count\":null,\"status\":\"超时\"}\n"
            "{\"id\":3,\"keyword\":\"kw3\",\"count\":300,\"status\":\"成功\"}\n"
            "{\"id\":4,\"keyword\":\"kw4\",\"count\":400,\"status\":\"成功\"}\n");
}

TEST_F(CliJournalTest, RetryFailedAsksTheFailedRowsAgain) {
  journal.prior = Unfinished();
  std::string said;
  EXPECT_EQ(Run({"--resume", "--retry-failed", "--shard", "1/2", "--quiet"}, said), kExitAllPages);
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw2", "kw4"));
  EXPECT_EQ(Output(),
            "{\"id\":2,\"keyword\":\"kw2\",\"count\":200,\"status\":\"成功\"}\n"
            "{\"id\":4,\"keyword\":\"kw4\",\"count\":400,\"status\":\"成功\"}\n");
}

TEST_F(CliJournalTest, WithoutResumeANewRunStartsAndSaysResumeWouldContinue) {
  journal.prior = Unfinished();
  std::string said;
  EXPECT_EQ(Run({"--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, HasSubstr("--resume would continue it"));
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw1", "kw2", "kw3", "kw4"));
  ASSERT_TRUE(journal.begun);
  EXPECT_FALSE(std::get<2>(*journal.begun));

  // A finished earlier run is nothing to continue.
  journal.prior->finished = true;
  EXPECT_EQ(Run({"--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, Not(HasSubstr("--resume")));
}

TEST_F(CliJournalTest, ResumeWithoutAnEarlierRunAsksEveryRow) {
  std::string said;
  EXPECT_EQ(Run({"--resume", "--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, HasSubstr("no earlier run"));
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw1", "kw2", "kw3", "kw4"));
}

}  // namespace
}  // namespace app::cli
