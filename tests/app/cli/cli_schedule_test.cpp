/*
 * Tests the scheduling pieces: ParseEvery reads an --every period, CalendarOf and CronTimesOf turn
 * it into a timer calendar expression and a crontab time lined up on a given local moment,
 * ClaimDatedOutput picks an unused dated output name, and RunScheduled starts a program with the
 * run flags plus a claimed output and raises an alert on a drop. For RunScheduled, the fixture
 * writes shell scripts into a temporary folder placed first on PATH, one started as the run and
 * one named notify-send, each recording its arguments in a file the test reads back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_schedule_every.h"
#include "app/cli/cli_schedule_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace app::cli {
namespace {

using test_support::ScopedEnvironment;
using test_support::TempFolder;
using ::testing::HasSubstr;

// Monday 2026-12-14 07:25, local time.
std::tm Monday0725() {
  // Fields are filled by hand rather than through mktime, so tm_wday has to be set to agree; the
  // weekly case reads it as Mon.
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 14;
  local.tm_wday = 1;
  local.tm_hour = 7;
  local.tm_min = 25;
  return local;
}

// Only periods that fit the calendar evenly are taken: minutes dividing 60, hours dividing 24, one
// to 31 days, or one week, so 7h, 45m, 32d and 2w are refused. Equal periods keep one spelling
// (60m is 1h, 24h is 1d, 7d is 1w), and stray text, a sign, a fraction or a blank is refused with
// an error starting "--every <text>:".
TEST(ScheduleEvery, TakesPeriodsThatFitTheCalendarInOneSpelling) {
  struct Case {
    const char* text;
    const char* taken;  // nullptr: refused
  };
  const Case cases[] = {
      {"1d", "1d"},     {"12h", "12h"},    {"1w", "1w"},    {"30m", "30m"},   {"15m", "15m"},
      {"1m", "1m"},     {"3d", "3d"},      {"31d", "31d"},  {"60m", "1h"},    {"24h", "1d"},
      {"7d", "1w"},     {"8h", "8h"},      {"7h", nullptr}, {"45m", nullptr}, {"32d", nullptr},
      {"2w", nullptr},  {"0d", nullptr},   {"d", nullptr},  {"1", nullptr},   {"1x", nullptr},
      {"-1d", nullptr}, {"1.5h", nullptr}, {"", nullptr},   {" 1d", nullptr},
  };
  for (const Case& c : cases) {
    const EveryParsed parsed = ParseEvery(c.text);
    if (c.taken == nullptr) {
      EXPECT_FALSE(parsed.every) << c.text;
      EXPECT_THAT(parsed.error, HasSubstr(std::string("--every ") + c.text + ":")) << c.text;
    } else {
      ASSERT_TRUE(parsed.every) << c.text << ": " << parsed.error;
      EXPECT_EQ(parsed.every->Text(), c.taken);
    }
  }
}

// Runs line up on the anchor's hour and minute: 12h from 07:25 gives 07:25 and 19:25, written as
// hour 7 stepping 12; 6h starts at 7 mod 6 = 1, giving 01/6 and 1-23/6; 10m starts at 25 mod 10 =
// 5. 3d starts on day 14 mod 3 = 2, so days 2, 5, and so on up to 31, and 1w uses the anchor's
// weekday.
TEST(ScheduleEvery, TimerAndCrontabStartTheSameRunsLinedUpOnTheMomentAdded) {
  const std::tm anchor = Monday0725();
  struct Case {
    const char* every;
    const char* calendar;
    const char* cron;
  };
  const Case cases[] = {
      {"1d", "*-*-* 07:25:00", "25 7 * * *"},
      {"12h", "*-*-* 07/12:25:00", "25 7-23/12 * * *"},
      {"6h", "*-*-* 01/6:25:00", "25 1-23/6 * * *"},
      {"1h", "*-*-* 00/1:25:00", "25 * * * *"},
      {"30m", "*-*-* *:25/30:00", "25-59/30 * * * *"},
      {"10m", "*-*-* *:05/10:00", "5-59/10 * * * *"},
      {"1m", "*-*-* *:00/1:00", "* * * * *"},
      {"1w", "Mon *-*-* 07:25:00", "25 7 * * 1"},
      {"3d", "*-*-02/3 07:25:00", "25 7 2-31/3 * *"},
  };
  for (const Case& c : cases) {
    // Dereferenced without a check because every period here is one the test above shows is taken.
    const Every every = *ParseEvery(c.every).every;
    EXPECT_EQ(CalendarOf(every, anchor), c.calendar) << c.every;
    EXPECT_EQ(CronTimesOf(every, anchor), c.cron) << c.every;
  }
}

// An existing name is never reused: later claims get -2 and -3, so each claim must also create its
// file for the third call to find the second taken. The earlier file keeps its text, another
// extension starts again without a suffix, and a missing folder gives no name.
TEST(ScheduleRun, DatedOutputNeverTakesTheNameOfAnEarlierFile) {
  TempFolder folder;
  const std::string first = folder / "daily-2026-12-14T0725.csv";
  std::ofstream(first) << "earlier";
  const auto second = ClaimDatedOutput(folder.path(), "daily", "csv", Monday0725());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename(), "daily-2026-12-14T0725-2.csv");
  const auto third = ClaimDatedOutput(folder.path(), "daily", "csv", Monday0725());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->filename(), "daily-2026-12-14T0725-3.csv");
  std::ifstream kept(first);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "earlier");
  EXPECT_EQ(ClaimDatedOutput(folder.path(), "daily", "xlsx", Monday0725())->filename(),
            "daily-2026-12-14T0725.xlsx");
  EXPECT_FALSE(ClaimDatedOutput(folder.path() / "missing", "daily", "csv", Monday0725()));
}

// The script is made executable so it can be started directly or found on PATH.
void WriteProgram(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  ::chmod(path.c_str(), 0755);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A stand-in for the run (what it was given goes to a file, it says `said` on standard error
// and exits with `status`) and a stand-in notify-send that records its arguments, first on PATH.
class ScheduledRunTest : public ::testing::Test {
 protected:
  // The script writes each argument on its own line to run-args, prints said to standard error and
  // exits with status; with writes_output it walks to its last argument, the output path, and
  // writes "rows" there. said is put in single quotes, so it must hold none.
  void StandInRun(int status, const std::string& said, bool writes_output) {
    WriteProgram(folder_ / "run",
                 "printf '%s\\n' \"$@\" >\"" + (folder_ / "run-args") + "\"\n" +
                     (writes_output ? "for last; do :; done; echo rows >\"$last\"\n" : "") +
                     "printf '%s\\n' '" + said + "' >&2\nexit " + std::to_string(status) + "\n");
  }
  // The program receives these flags and then, as the first test shows, --output with a dated csv
  // path in out.
  int Run() {
    std::filesystem::create_directory(folder_ / "out");
    return RunScheduled({.name = "daily",
                         .output_folder = folder_ / "out",
                         .format = "csv",
                         .run_flags = {"--input", "/k/关键词 1.txt", "--alert-drop", "50"},
                         .program = folder_ / "run"},
                        {});
  }
  std::vector<std::filesystem::path> Outputs() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out")) {
      found.push_back(entry.path());
    }
    return found;
  }

  TempFolder folder_;
  // The temporary folder goes first on PATH so the notify-send written in SetUp is found before
  // any other.
  ScopedEnvironment path_{"PATH", (folder_.path().string() + ":" + std::getenv("PATH")).c_str()};
  // A set bus address is what lets RunScheduled try notify-send, as the test that unsets it shows.
  ScopedEnvironment bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"};
  // SetUp runs after the members are built, so the folder already exists when the script is
  // written.
  void SetUp() override {
    WriteProgram(folder_ / "notify-send",
                 "printf '%s\\n' \"$@\" >\"" + (folder_ / "notify-args") + "\"\n");
  }
};

// kExitDropAlert from the run becomes a notification titled with the schedule's name whose body
// holds the run's message without its "shoulu: " prefix; the run's text is still passed on to
// standard error.
TEST_F(ScheduledRunTest, DropsBeyondTheAlertLevelAreANotificationNamingTheKeyword) {
  StandInRun(kExitDropAlert, "shoulu: 词一: 832 → 3 (−99.6%)", true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), kExitDropAlert);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // What the run said is passed on for the log, too.
  EXPECT_THAT(said, HasSubstr("词一: 832 → 3"));
  const std::string notified = ReadAll(folder_ / "notify-args");
  EXPECT_THAT(notified, HasSubstr("shoulu daily: 收录量下降"));
  EXPECT_THAT(notified, HasSubstr("\n词一: 832 → 3 (−99.6%)\n"));
  // The run got its flags in order and a dated file in the folder, which it wrote.
  const std::vector<std::filesystem::path> outputs = Outputs();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_THAT(outputs[0].filename().string(),
              ::testing::MatchesRegex("daily-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{4}\\.csv"));
  // The flags keep their order and text, spaces included, with --output and the claimed path added
  // last.
  EXPECT_EQ(ReadAll(folder_ / "run-args"),
            "--input\n/k/关键词 1.txt\n--alert-drop\n50\n--output\n" + outputs[0].string() + "\n");
  EXPECT_EQ(ReadAll(outputs[0]), "rows\n");
}

TEST_F(ScheduledRunTest, WithoutASessionBusTheAlertIsOneLineOnStandardError) {
  // With the bus unset notify-send is not started, so no notify-args file appears and the alert is
  // a single line on standard error.
  ScopedEnvironment no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  StandInRun(kExitDropAlert, "shoulu: 词二: 1,200 → 100 (−91.7%)", true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), kExitDropAlert);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("shoulu: schedule daily: counts fell beyond the alert level: 词二: "
                              "1,200 → 100 (−91.7%)\n"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "notify-args"));
}

TEST_F(ScheduledRunTest, ANotifierThatFailsFallsBackToStandardError) {
  // A notifier that exits 1 leads to the standard-error line instead, and the run's status is
  // still returned.
  WriteProgram(folder_ / "notify-send", "exit 1\n");
  StandInRun(kExitDropAlert, "shoulu: 词三: 50 → 1 (−98%)", true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), kExitDropAlert);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("counts fell beyond the alert level: 词三: 50 → 1"));
}

// Other statuses come back as given and raise no alert. Runs ending 0 and 2 write their file; the
// run ending 64 writes nothing and its claimed file does not remain, so two files are left and
// neither is empty.
TEST_F(ScheduledRunTest, OtherStatusesAlertNobodyAndARefusedRunLeavesNoEmptyFile) {
  for (const int status : {0, 2, 64}) {
    StandInRun(status, "shoulu: something said", status != 64);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), status);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("something said")) << status;
    EXPECT_THAT(said, ::testing::Not(HasSubstr("alert level"))) << status;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "notify-args")) << status;
    for (const auto& output : Outputs()) EXPECT_FALSE(std::filesystem::is_empty(output)) << status;
  }
  EXPECT_EQ(Outputs().size(), 2u);
}

}  // namespace
}  // namespace app::cli
