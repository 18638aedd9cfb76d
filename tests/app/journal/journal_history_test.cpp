/*
 * Checks the history a journal keeps of every count it records: points outlive the pruning of
 * their runs, old points are thinned to one a week, an older journal's results become points when
 * it is opened, and a file without history is refused. Each test writes through Journal, or
 * straight into SQLite with Exec, and then reads back through JournalHistory::Open and
 * ForEachPoint by way of the fixture's Points helper. A JournalHistory is opened anew for each
 * read, so it sees what the Journal has committed by then. Notices from the Journal are collected
 * so each test can require that none was raised.
 */
#include "app/journal/journal_history.h"

#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/journal/journal.h"
#include "support/temp_folder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A point as the tests compare it: "engine template count/outcome run time".
std::string Said(const HistoryPoint& point) {
  // The outcome is printed as its number and an empty template leaves two spaces, e.g. "baidu
  // 31/1 1 1700000000001" for a count_read point of run 1 with no template.
  return point.engine + " " + point.query_template + " " + point.count + "/" +
         std::to_string(static_cast<int>(point.outcome)) + " " + std::to_string(point.run_id) +
         " " + std::to_string(point.answered_unix_ms);
}

// Opens its own connection for each call; a failed statement is reported with SQLite's message and
// the connection is still closed.
void Exec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

class JournalHistoryTest : public ::testing::Test {
 protected:
  // The journal file every test opens, under the fixture's temporary folder.
  fs::path Path() const { return folder.path() / "shoulu" / "journal.sqlite3"; }

  // Notices go into `notices`, so a test can require the journal to have raised none.
  std::unique_ptr<Journal> OpenJournal() {
    return Journal::Open(
        {.path = Path(), .on_notice = [this](const JournalNotice& n) { notices.push_back(n); }});
  }

  // Opens a fresh JournalHistory for every query and collects the points in the order ForEachPoint
  // gives them; an open or read failure fails the test with its error and yields whatever was
  // collected by then.
  std::vector<HistoryPoint> Points(const HistoryFilter& filter) {
    std::string error;
    const auto history = JournalHistory::Open(Path(), error);
    EXPECT_TRUE(history) << error;
    std::vector<HistoryPoint> points;
    if (history) {
      EXPECT_TRUE(history->ForEachPoint(
          filter, [&points](const HistoryPoint& p) { points.push_back(p); }, error))
          << error;
    }
    return points;
  }

  test_support::TempFolder folder;
  std::vector<JournalNotice> notices;
};

// Runs beyond the 20 kept lose their rows, never their points: each keyword keeps every count
// it had, per engine, and the previous counted result passes over a failed one.
TEST_F(JournalHistoryTest, PointsOfEveryRunOutliveThePruningOfItsRows) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const std::vector<std::string> keywords = {"a", "b"};
  const JournalQuery query{.query_template = "{keyword}", .engines = "baidu,sogou"};
  // 25 runs of the keywords a and b; each run records a on baidu and sogou and b on baidu, three
  // points per run and 75 in all.
  for (int n = 0; n < 25; ++n) {
    const auto run = journal->RecordRun(keywords, "k.txt", "sha", query);
    ASSERT_TRUE(run);
    // Run 24, where n is 23, is blocked on baidu and has no count.
    const bool blocked = n == 23;
    ASSERT_TRUE(journal->RecordRowResult(*run, 1, blocked ? "" : std::to_string(100 + n),
                                         blocked ? RowOutcome::blocked : RowOutcome::count_read, 1,
                                         "baidu"));
    ASSERT_TRUE(journal->RecordRowResult(*run, 1, "7", RowOutcome::count_read, 1, "sogou"));
    ASSERT_TRUE(journal->RecordRowResult(*run, 2, "0", RowOutcome::zero_results, 1, "baidu"));
  }
  // Only the newest 20 runs keep their rows, so runs 1 to 5 are gone and run 5 can no longer be
  // loaded.
  EXPECT_EQ(journal->Runs().size(), 20u);
  EXPECT_FALSE(journal->LoadRun(5));

  const std::vector<HistoryPoint> a = Points({.keyword = "a", .engines = {"baidu"}});
  // Every one of the 25 runs still has its point for a on baidu, in run order, with times that
  // never go back.
  ASSERT_EQ(a.size(), 25u);
  for (int n = 0; n < 25; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(a[n].run_id, n + 1);
    EXPECT_EQ(a[n].count, n == 23 ? "" : std::to_string(100 + n));
    EXPECT_EQ(a[n].query_template, "{keyword}");
    if (n > 0) {
      EXPECT_LE(a[n - 1].answered_unix_ms, a[n].answered_unix_ms);
    }
  }
  // a has a point per run on both engines, 50; b was never asked on sogou; all points together are
  // 25 × 3 = 75.
  EXPECT_EQ(Points({.keyword = "a"}).size(), 50u);
  EXPECT_EQ(Points({.keyword = "b", .engines = {"sogou"}}).size(), 0u);
  EXPECT_EQ(Points({}).size(), 75u);
  // A template filter must match exactly: no point was recorded under site:{keyword}.
  EXPECT_EQ(Points({.keyword = "a", .query_template = "site:{keyword}"}).size(), 0u);

  std::string error;
  const auto history = JournalHistory::Open(Path(), error);
  ASSERT_TRUE(history) << error;
  // Before run 25 the newest point is run 24's, blocked with no count, so the count comes from run
  // 23: 100 + 22 = 122.
  EXPECT_EQ(history->PreviousCount("a", "{keyword}", "baidu", 25), 122)
      << "run 24's block is no count";
  // Without a run bound the newest counted point is run 25's: 100 + 24 = 124.
  EXPECT_EQ(history->PreviousCount("a", "{keyword}", "baidu"), 124);
  // b's results are zero_results with count "0", and a zero counts as a previous count.
  EXPECT_EQ(history->PreviousCount("b", "{keyword}", "baidu", 25), 0);
  EXPECT_EQ(history->PreviousCount("a", "site:{keyword}", "baidu"), std::nullopt);
  // No point at all for the template or the keyword gives no count, not zero.
  EXPECT_EQ(history->PreviousCount("c", "{keyword}", "baidu"), std::nullopt);
  EXPECT_THAT(notices, IsEmpty());
}

// A series keeps its newest 1,000 points; of those before, the newest of each week. Another
// series is left alone.
TEST_F(JournalHistoryTest, OldPointsAreThinnedToOneAWeek) {
  // Opening once creates the history table that the raw inserts below write into.
  ASSERT_TRUE(OpenJournal());
  constexpr std::int64_t kDay = 86'400'000;
  constexpr std::int64_t kStart = 1'700'000'000'000;
  constexpr int kPoints = 1200;
  std::string sql = "BEGIN;";
  // 1,200 baidu points one day apart, run ids 1 to 1,200 and counts 0 to 1,199, all written in one
  // transaction.
  for (int n = 0; n < kPoints; ++n) {
    sql += "INSERT INTO history VALUES(CAST('kw' AS BLOB), CAST('{keyword}' AS BLOB), 'baidu', " +
           std::to_string(kStart + n * kDay) + ", " + std::to_string(n + 1) + ", CAST('" +
           std::to_string(n) + "' AS BLOB), 1);";
  }
  // Three bing points on the same first three days, a series of its own.
  for (int n = 0; n < 3; ++n) {
    sql += "INSERT INTO history VALUES(CAST('kw' AS BLOB), CAST('{keyword}' AS BLOB), 'bing', " +
           std::to_string(kStart + n * kDay) + ", 1, CAST('5' AS BLOB), 1);";
  }
  Exec(Path(), sql + "COMMIT;");

  // What should stay: every one of the newest 1,000 days, and before them the last day of
  // each week that had one.
  std::map<std::int64_t, std::int64_t> newest_of_week;
  // Only the first 200 days fall before the newest 1,000; keying each by its week number since the
  // epoch lets a later day of the same week overwrite an earlier one.
  for (int n = 0; n < kPoints - 1000; ++n) {
    const std::int64_t at = kStart + n * kDay;
    // kStart lies 5.93 days into week 2810, so days n = 0 and 1 share that week and only day 1 is
    // expected; day 2 starts week 2811.
    newest_of_week[at / (7 * kDay)] = at;
  }
  std::set<std::int64_t> expected;
  for (const auto& [week, at] : newest_of_week) expected.insert(at);
  // All of the newest 1,000 days are expected unchanged.
  for (int n = kPoints - 1000; n < kPoints; ++n) expected.insert(kStart + n * kDay);

  std::set<std::int64_t> kept;
  for (const HistoryPoint& p : Points({.keyword = "kw", .engines = {"baidu"}})) {
    kept.insert(p.answered_unix_ms);
  }
  EXPECT_EQ(kept, expected);
  // Here the 200 days run from week 2810 to week 2839, 30 weeks, so exactly 1,030 points remain.
  EXPECT_LE(kept.size(), 1000u + 30u) << "200 days lie in at most 30 weeks";
  // Thinning is per series: the three bing points, far fewer than 1,000, all stay.
  EXPECT_EQ(Points({.keyword = "kw", .engines = {"bing"}}).size(), 3u);
}

// A journal as the program wrote it before it kept history (its tables at step 4): its results
// become the first points, a run without a recorded template under the empty one, and every
// result recorded from then on is a point too.
TEST_F(JournalHistoryTest, AnOlderJournalsResultsBecomeItsHistory) {
  // The folder must exist before SQLite can create the file in it.
  fs::create_directories(Path().parent_path());
  // Version 4 tables: one result per run, row and engine; run 1 has no template, engines or shard,
  // run 2 has a template, two engines and a shard.
  Exec(Path(), R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE runs(id INTEGER PRIMARY KEY, imported_unix_ms INTEGER NOT NULL,
  source_name BLOB NOT NULL, source_sha256 TEXT NOT NULL, row_count INTEGER NOT NULL,
  query_template BLOB, engines TEXT, shard TEXT);
CREATE INDEX runs_by_source ON runs(source_sha256, id);
CREATE TABLE rows(run_id INTEGER NOT NULL, row INTEGER NOT NULL, keyword BLOB NOT NULL,
  PRIMARY KEY (run_id, row)) WITHOUT ROWID;
CREATE TABLE results(run_id INTEGER NOT NULL, row INTEGER NOT NULL, engine TEXT NOT NULL,
  count BLOB NOT NULL DEFAULT x'', outcome INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0, answered_unix_ms INTEGER, http_status INTEGER,
  reason TEXT, PRIMARY KEY (run_id, row, engine)) WITHOUT ROWID;
INSERT INTO runs VALUES(1, 1700000000000, CAST('k.txt' AS BLOB), 'x', 2, NULL, NULL, NULL);
INSERT INTO runs VALUES(2, 1700000100000, CAST('k.txt' AS BLOB), 'x', 2,
                        CAST('site:{keyword}' AS BLOB), 'baidu,sogou', '0/1');
INSERT INTO rows VALUES(1, 1, CAST('one' AS BLOB)), (1, 2, CAST('two' AS BLOB)),
                       (2, 1, CAST('one' AS BLOB)), (2, 2, CAST('two' AS BLOB));
INSERT INTO results VALUES(1, 1, 'baidu', CAST('31' AS BLOB), 1, 1, 1700000000001, 200, NULL);
INSERT INTO results VALUES(1, 2, 'baidu', x'', 0, 0, NULL, NULL, NULL);
INSERT INTO results VALUES(2, 1, 'baidu', CAST('40' AS BLOB), 1, 1, 1700000100001, 200, NULL);
INSERT INTO results VALUES(2, 1, 'sogou', x'', 6, 4, 1700000100002, 429, NULL);
INSERT INTO results VALUES(2, 2, 'sogou', CAST('0' AS BLOB), 8, 1, 1700000100003, 200, NULL);
PRAGMA user_version=4;
)sql");
  // Opening with Journal brings the file up to date and turns its answered results into points.
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  std::vector<std::string> said;
  // Run 1's row 2 was never answered, with outcome 0 and no time, and gives no point: four of the
  // five results remain.
  for (const HistoryPoint& p : Points({})) said.push_back(p.keyword + ": " + Said(p));
  // Run 1's NULL template shows as an empty one; the failed sogou result keeps its empty count and
  // its outcome 6.
  EXPECT_THAT(said, ElementsAre("one: baidu  31/1 1 1700000000001",
                                "one: baidu site:{keyword} 40/1 2 1700000100001",
                                "one: sogou site:{keyword} /6 2 1700000100002",
                                "two: sogou site:{keyword} 0/8 2 1700000100003"));
  // A result recorded after the update becomes a point at once, under the template of its run, run
  // 2.
  ASSERT_TRUE(journal->RecordRowResult(2, 2, "12", RowOutcome::count_read, 1, "baidu"));
  const std::vector<HistoryPoint> two = Points({.keyword = "two", .engines = {"baidu"}});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].count, "12");
  EXPECT_EQ(two[0].query_template, "site:{keyword}");
  EXPECT_THAT(notices, IsEmpty());
}

// A file no shoulu that keeps history has opened is said to have none.
TEST_F(JournalHistoryTest, AFileWithoutHistoryIsSaidToHaveNone) {
  fs::create_directories(Path().parent_path());
  // A version 4 file with a runs table but no history table.
  Exec(Path(), "CREATE TABLE runs(id INTEGER PRIMARY KEY); PRAGMA user_version=4;");
  std::string error;
  EXPECT_FALSE(JournalHistory::Open(Path(), error));
  EXPECT_EQ(error, "it keeps no history yet (version 4)");
  // A missing file is refused too, with some error set.
  EXPECT_FALSE(JournalHistory::Open(folder.path() / "none.sqlite3", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace app
