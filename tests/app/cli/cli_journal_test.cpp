// The command line's run over the journal seam: which rows a resumed run asks, what it keeps,
// what it records, and what it says, against the local engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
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

// Row indices in the journal count from 0, so kw3 is row 2 and is recorded as "baidu 2:300".
constexpr char kInput[] = "kw1\r\nkw2\r\nkw3\r\nkw4\r\n";
// The input's identity the run must pass to LatestRun; it has to be kept in step with kInput.
constexpr char kInputSha256[] = "e039bd31acc54de0e231e5099f9ea3ef78061f382331264465c14582fb2535db";

// Records each call the command line makes on the journal and stores nothing itself. Tests script
// what LatestRun returns through prior, then inspect the fields.
class FakeJournal final : public CliJournal {
 public:
  // Remembers the identity and the engine list asked for, so tests can check which engines a
  // resume looked up.
  std::optional<PriorRun> LatestRun(std::string_view sha256, const RunQuery& query) override {
    asked_for = std::string(sha256);
    asked_engines = query.engines;
    return prior;
  }
  void BeginRun(std::string_view sha256, const std::vector<std::string>& keywords,
                const RunQuery& query, bool continue_latest) override {
    // The tuple's last element is the continue flag, which is true only when the run carries on
    // the earlier one.
    begun = {std::string(sha256), keywords.size(), continue_latest};
    begun_query = query;
  }
  // "engine index:count", with " xN" when the result took N > 1 requests.
  void RecordRow(const std::string& engine, int index, const JournalRow& row) override {
    // Rows may arrive concurrently, so appends are locked. The two-engine test sorts recorded
    // before comparing because the order is not fixed.
    const std::lock_guard lock(mutex);
    std::string line = engine + " " + std::to_string(index) + ":" + row.count;
    if (row.attempts != 1) line += " x" + std::to_string(row.attempts);
    recorded.push_back(std::move(line));
  }
  void FinishRun() override { finished = true; }

  std::optional<PriorRun> prior;
  std::string asked_for;
  std::vector<std::string> asked_engines;
  std::mutex mutex;
  // Empty until BeginRun is called, so ASSERT_TRUE(journal.begun) shows a run was started at all.
  std::optional<std::tuple<std::string, std::size_t, bool>> begun;
  RunQuery begun_query;
  std::vector<std::string> recorded;
  bool finished = false;
};

class CliJournalTest : public testing_support::QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // A folder per process keeps test processes running in parallel from sharing input and output
    // files.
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

  // Runs the command line in this process with --input and --output fixed to the temporary files
  // and the test's flags appended. It returns the exit status and puts everything written to
  // stderr into said.
  int Run(std::vector<std::string> flags, std::string& said) {
    const std::string input = (dir_ / "in.txt").string();
    const std::string output = (dir_ / "out.jsonl").string();
    std::vector<std::string> args = {"shoulu", "--input", input, "--output", output};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<const char*> argv;
    // argv points into args, which has to outlive the call.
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
  // An unfinished earlier run of one engine: row 0 has count 11, row 1 timed out, and rows 2 and 3
  // have nothing.
  static CliJournal::PriorRun Unfinished() {
    CliJournal::PriorRun prior;
    prior.engines["baidu"][0] = {.count = "11", .outcome = RowOutcome::count_read};
    prior.engines["baidu"][1] = {.count = "", .outcome = RowOutcome::timed_out};
    return prior;
  }

  FakeJournal journal;
  std::filesystem::path dir_;
};

TEST_F(CliJournalTest, AResumedRunAsksOnlyRowsWithoutAResultAndKeepsTheOthers) {
  journal.prior = Unfinished();
  std::string said;
  // Without --retry-failed, row 1's timeout stays a failure, so the run exits kExitSomeFailed
  // although rows 2 and 3 succeed.
  EXPECT_EQ(Run({"--resume", "--progress", "none"}, said), kExitSomeFailed);
  EXPECT_EQ(said, "");
  EXPECT_EQ(journal.asked_for, kInputSha256);
  // Only rows 2 and 3 lack any outcome; row 0's count and row 1's timeout are kept unchanged.
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw3", "kw4"));
  EXPECT_EQ(journal.begun, std::tuple(std::string(kInputSha256), std::size_t{4}, true));
  EXPECT_THAT(journal.asked_engines, ElementsAre("baidu"));
  EXPECT_THAT(journal.recorded, ElementsAre("baidu 2:300", "baidu 3:400"));
  EXPECT_TRUE(journal.finished);
  // Kept rows have a null http_status because no request was made for them this run, and row 1
  // keeps its timeout with a null count.
  EXPECT_EQ(Output(),
            "{\"id\":1,\"keyword\":\"kw1\",\"count\":11,\"status\":\"成功\",\"http_status\":null,"
            "\"reason\":null}\n"
            "{\"id\":2,\"keyword\":\"kw2\",\"count\":null,\"status\":\"超时\",\"http_status\":null,"
            "\"reason\":null}\n"
            "{\"id\":3,\"keyword\":\"kw3\",\"count\":300,\"status\":\"成功\",\"http_status\":200,"
            "\"reason\":null}\n"
            "{\"id\":4,\"keyword\":\"kw4\",\"count\":400,\"status\":\"成功\",\"http_status\":200,"
            "\"reason\":null}\n");
}

TEST_F(CliJournalTest, RetryFailedAsksTheFailedRowsAgain) {
  journal.prior = Unfinished();
  std::string said;
  // Shard 1/2 owns rows 1 and 3. With --retry-failed, row 1's timeout is asked again and row 3 was
  // never asked, so both go out, and the output holds only this shard's rows.
  EXPECT_EQ(Run({"--resume", "--retry-failed", "--shard", "1/2", "--quiet"}, said), kExitAllPages);
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw2", "kw4"));
  EXPECT_EQ(Output(),
            "{\"id\":2,\"keyword\":\"kw2\",\"count\":200,\"status\":\"成功\",\"http_status\":200,"
            "\"reason\":null}\n"
            "{\"id\":4,\"keyword\":\"kw4\",\"count\":400,\"status\":\"成功\",\"http_status\":200,"
            "\"reason\":null}\n");
}

TEST_F(CliJournalTest, WithoutResumeANewRunStartsAndSaysResumeWouldContinue) {
  journal.prior = Unfinished();
  std::string said;
  EXPECT_EQ(Run({"--progress", "none"}, said), kExitAllPages);
  // Without --resume every row is asked afresh and the continue flag is false, but the unfinished
  // earlier run is still pointed out.
  EXPECT_THAT(said, HasSubstr("--resume would continue it"));
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw1", "kw2", "kw3", "kw4"));
  ASSERT_TRUE(journal.begun);
  EXPECT_FALSE(std::get<2>(*journal.begun));

  // A finished earlier run is nothing to continue.
  journal.prior->engines["baidu"][1] = {.count = "22", .outcome = RowOutcome::count_read};
  journal.prior->engines["baidu"][2] = {.count = "33", .outcome = RowOutcome::no_count_marker};
  journal.prior->engines["baidu"][3] = {.count = "44", .outcome = RowOutcome::count_read};
  EXPECT_EQ(Run({"--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, Not(HasSubstr("--resume")));
}

// A shard's notice and resume look at its own rows only: rows 1 and 3 (shard 0/2) are done,
// so the run of shard 0 is finished though rows 2 and 4 never were asked.
TEST_F(CliJournalTest, AShardLooksAtItsOwnRowsOnly) {
  journal.prior.emplace();
  journal.prior->engines["baidu"][0] = {.count = "11", .outcome = RowOutcome::count_read};
  journal.prior->engines["baidu"][2] = {.count = "33", .outcome = RowOutcome::count_read};
  std::string said;
  EXPECT_EQ(Run({"--shard", "0/2", "--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, Not(HasSubstr("unfinished")));
  // The shard reaches the journal inside the RunQuery handed to BeginRun.
  EXPECT_EQ(journal.begun_query.shard.index, 0);
  EXPECT_EQ(journal.begun_query.shard.count, 2);
  EXPECT_EQ(Run({"--shard", "1/2", "--progress", "none"}, said), kExitAllPages);
  EXPECT_THAT(said, HasSubstr("unfinished"));
}

// A run recorded with another template or other engines is not continued: the message names
// what differs, and every row is asked; what was not recorded continues as before.
TEST_F(CliJournalTest, ResumeContinuesOnlyTheSameQuery) {
  struct Case {
    std::optional<std::string> query_template;
    std::optional<std::vector<std::string>> engines;
    const char* said;  // empty: continued
  };
  // std::nullopt stands for a field the earlier run never recorded, which continues. Only a
  // recorded value that differs from this run's ({keyword} and the single engine) stops the run
  // from continuing.
  const Case cases[] = {
      {"site:{keyword}", std::nullopt, "--template site:{keyword}, not {keyword}"},
      {std::nullopt, std::vector<std::string>{"baidu", "sogou"},
       "--engines baidu,sogou, not baidu"},
      {"{keyword}", std::vector<std::string>{"baidu"}, ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    journal.prior = Unfinished();
    journal.prior->query_template = c.query_template;
    journal.prior->engine_names = c.engines;
    // AskedKeywords accumulates across the loop's runs, so only the entries after before belong to
    // this case.
    const std::size_t before = AskedKeywords().size();
    std::string said;
    Run({"--resume", "--progress", "none"}, said);
    ASSERT_TRUE(journal.begun);
    const std::vector<std::string> all = AskedKeywords();
    const std::vector<std::string> asked(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
    // An empty expected message marks a case that continues.
    if (*c.said == '\0') {
      EXPECT_THAT(asked, ElementsAre("kw3", "kw4")) << said;
      EXPECT_TRUE(std::get<2>(*journal.begun));
      EXPECT_EQ(said, "");
    } else {
      EXPECT_THAT(asked, ElementsAre("kw1", "kw2", "kw3", "kw4")) << said;
      EXPECT_FALSE(std::get<2>(*journal.begun));
      EXPECT_THAT(said, HasSubstr(c.said));
      EXPECT_THAT(said, HasSubstr("every row is asked"));
    }
    // The new run always records its own template, whatever the earlier run had.
    EXPECT_EQ(journal.begun_query.query_template, "{keyword}");
  }
}

TEST_F(CliJournalTest, ResumeWithoutAnEarlierRunAsksEveryRow) {
  std::string said;
  EXPECT_EQ(Run({"--resume", "--progress", "none"}, said), kExitAllPages);
  // With nothing to continue, --resume does not fail: it asks every row, says why, and exits with
  // kExitAllPages.
  EXPECT_THAT(said, HasSubstr("no earlier run"));
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw1", "kw2", "kw3", "kw4"));
}

// With two engines each keeps its own results: a resumed run asks each engine the rows it
// lacks (a row both lack once, of both), records each result under its engine with the
// requests it took, and writes both engines' columns.
TEST_F(CliJournalTest, AResumedRunOfTwoEnginesAsksEachTheRowsItLacks) {
  // The second engine is defined by a file beside the settings file. Its query points at the
  // fixture's local engine, whose /web path always answers with count 9.
  const std::filesystem::path engines =
      std::filesystem::path(SettingsPath()).parent_path() / "engines";
  std::filesystem::create_directories(engines);
  std::ofstream(engines / "sogou.ini")
      << "[engine]\nname = sogou\ntitle = 搜狗\nquery = " << engine.BaseUrl()
      << "/web?query={query}\ncount_before = 找到约\ncount_after = 条\n";
  engine.On("/web", test_support::ScriptedResponse::Text("<p>找到约9条</p>"));
  // kw2 is a security page once, then a count: two requests.
  AnswerResults([](const std::string& keyword, int nth) {
    // The test nth < 1 singles out the first answer for kw2; every later request for it gets the
    // count.
    if (keyword == "kw2" && nth < 1) {
      return test_support::ScriptedResponse::Text(testing_support::SecurityPage());
    }
    return test_support::ScriptedResponse::Text(
        testing_support::CountPage(keyword.substr(2) + "00"));
  });
  // The first engine has rows 0 and 2 and the second rows 0 and 1. So the first lacks rows 1 and 3
  // and the second rows 2 and 3: row 3 is asked of both, row 2 only of the second.
  journal.prior.emplace();
  journal.prior->engines["baidu"][0] = {.count = "11", .outcome = RowOutcome::count_read};
  journal.prior->engines["baidu"][2] = {.count = "33", .outcome = RowOutcome::count_read};
  journal.prior->engines["sogou"][0] = {.count = "5", .outcome = RowOutcome::count_read};
  journal.prior->engines["sogou"][1] = {.count = "6", .outcome = RowOutcome::count_read};
  std::string said;
  EXPECT_EQ(Run({"--resume", "--engines", "baidu,sogou", "--progress", "none"}, said),
            kExitAllPages)
      << said;
  EXPECT_THAT(journal.asked_engines, ElementsAre("baidu", "sogou"));
  // These are the first engine's requests; kw2 appears twice because its security page made that
  // engine ask again.
  EXPECT_THAT(AskedKeywords(), ElementsAre("kw2", "kw2", "kw4"));
  std::vector<std::string> sogou_asked;
  for (const test_support::RecordedRequest& request : Requests("/web")) {
    sogou_asked.push_back(request.QueryParameter("query").value_or("?"));
  }
  EXPECT_THAT(sogou_asked, ElementsAre("kw3", "kw4"));
  std::vector<std::string> recorded = journal.recorded;
  std::sort(recorded.begin(), recorded.end());
  // Only the first engine's row 1 took two requests, so it alone carries " x2".
  EXPECT_THAT(recorded, ElementsAre("baidu 1:200 x2", "baidu 3:400", "sogou 2:9", "sogou 3:9"));
  // Each row mixes kept and new results per engine: kept ones have a null http_status and new ones
  // 200. Row 3, for example, has a kept 33 for the first engine beside a fresh 9 for the second.
  EXPECT_EQ(Output(),
            "{\"id\":1,\"keyword\":\"kw1\",\"counts\":{\"baidu\":11,\"sogou\":5},"
            "\"statuses\":{\"baidu\":\"成功\",\"sogou\":\"成功\"},"
            "\"http_statuses\":{\"baidu\":null,\"sogou\":null},"
            "\"reasons\":{\"baidu\":null,\"sogou\":null}}\n"
            "{\"id\":2,\"keyword\":\"kw2\",\"counts\":{\"baidu\":200,\"sogou\":6},"
            "\"statuses\":{\"baidu\":\"成功\",\"sogou\":\"成功\"},"
            "\"http_statuses\":{\"baidu\":200,\"sogou\":null},"
            "\"reasons\":{\"baidu\":null,\"sogou\":null}}\n"
            "{\"id\":3,\"keyword\":\"kw3\",\"counts\":{\"baidu\":33,\"sogou\":9},"
            "\"statuses\":{\"baidu\":\"成功\",\"sogou\":\"成功\"},"
            "\"http_statuses\":{\"baidu\":null,\"sogou\":200},"
            "\"reasons\":{\"baidu\":null,\"sogou\":null}}\n"
            "{\"id\":4,\"keyword\":\"kw4\",\"counts\":{\"baidu\":400,\"sogou\":9},"
            "\"statuses\":{\"baidu\":\"成功\",\"sogou\":\"成功\"},"
            "\"http_statuses\":{\"baidu\":200,\"sogou\":200},"
            "\"reasons\":{\"baidu\":null,\"sogou\":null}}\n");
}

}  // namespace
}  // namespace app::cli
