/*
 * Tests the journal that records each import of a keyword list as a run of rows and each row's
 * answer per engine as a result. The tests check that every write is committed before its call
 * returns and survives a killed process, that runs come back byte for byte, are pruned to the
 * newest few and are found by file hash and shard, and that older files are brought up to date in
 * a single step. They also cover what the program must live through: a second instance, a file
 * that is no database, damaged pages, a file of a newer version, a read-only folder and a full
 * disk, each with exactly the notices expected. A RawReader opens a separate read-only SQLite
 * connection so a test sees only what was committed, and the tests for permissions and file size
 * limits run their body through RunUnprivileged, checking its result and what it wrote to stderr.
 */
#include "app/journal/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/export/run_unprivileged.h"
#include "support/temp_folder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are written before the
// next line runs.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The files of a folder whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

// A second, plain connection to the file: what it sees is committed.
class RawReader {
 public:
  // If opening fails, every later One gets no prepared statement and returns "<error>".
  explicit RawReader(const fs::path& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~RawReader() { sqlite3_close_v2(db_); }
  // The first column of the first row of `sql`, as text; "<none>" when there is no row.
  std::string One(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // "<error>" stays when the statement cannot be prepared or stepping fails; a NULL value reads
    // as "<null>".
    std::string value = "<error>";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      // Only the first row is stepped; the rest are dropped when the statement is finalized.
      const int code = sqlite3_step(stmt);
      if (code == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        value = text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
      } else if (code == SQLITE_DONE) {
        value = "<none>";
      }
    }
    sqlite3_finalize(stmt);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

class JournalTest : public ::testing::Test {
 protected:
  // Two folders deep under the temporary folder, so opening has to create both, as the permissions
  // test checks.
  fs::path Path() const { return folder.path() / "state" / "shoulu" / "journal.sqlite3"; }

  // keep_runs bounds how many runs keep their rows; 20 unless a test asks for fewer.
  std::unique_ptr<Journal> OpenJournal(int keep_runs = 20) {
    return Journal::Open({.path = Path(),
                          .on_notice = [this](const JournalNotice& n) { notices.push_back(n); },
                          .keep_runs = keep_runs});
  }

  TempFolder folder;
  std::vector<JournalNotice> notices;
};

TEST_F(JournalTest, EveryRowResultIsCommittedBeforeTheCallReturns) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const std::vector<std::string> keywords = {"one", "two", "three"};
  // RecordRun writes the keyword rows with no results yet, and the other connection sees them at
  // once.
  const auto run = journal->RecordRun(keywords, "words.txt", std::string(64, 'a'));
  ASSERT_TRUE(run);
  RawReader reader(Path());
  EXPECT_EQ(reader.One("SELECT count(*) FROM rows"), "3");
  EXPECT_EQ(reader.One("SELECT count(*) FROM results"), "0");

  // With no engine named the result is filed under baidu; the query reads
  // engine/count/outcome/attempts.
  ASSERT_TRUE(journal->RecordRowResult(*run, 2, "1234", RowOutcome::count_read, 1));
  EXPECT_EQ(reader.One("SELECT engine || '/' || count || '/' || outcome || '/' || attempts FROM "
                       "results WHERE row = 2"),
            "baidu/1234/1/1");
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "", RowOutcome::security_page, 11));
  // security_page is stored as 3, and the attempts as given.
  EXPECT_EQ(reader.One("SELECT outcome || '/' || attempts FROM results WHERE row = 1"), "3/11");
  // A row asked again keeps only its last result.
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "7", RowOutcome::count_read, 2));
  // One row with the new count and outcome: a result is keyed by run, row and engine, so a rewrite
  // replaces it.
  EXPECT_EQ(reader.One("SELECT count(*) || '/' || count || '/' || outcome FROM results "
                       "WHERE row = 1"),
            "1/7/1");

  // Row 4 is past the run's three rows, and run + 1 does not exist, so both writes are refused.
  EXPECT_FALSE(journal->RecordRowResult(*run, 4, "9", RowOutcome::count_read, 1));
  EXPECT_FALSE(journal->RecordRowResult(*run + 1, 1, "9", RowOutcome::count_read, 1));
  EXPECT_THAT(notices, IsEmpty());
  // The file is in write-ahead-log mode, which is what lets the reader see each commit while the
  // journal stays open.
  EXPECT_EQ(reader.One("PRAGMA journal_mode"), "wal");
}

// An import's run is written on the journal's own thread; whatever comes next waits for it, so
// results are never recorded into a run not yet there.
// Beside each result the journal keeps what the engine answered: the HTTP status (NULL when no
// answer came) and why no page came (NULL when nothing is said), and gives them back.
TEST_F(JournalTest, EachResultKeepsTheHttpStatusAndTheReasonOfAFailure) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const std::vector<std::string> keywords = {"one", "two", "three"};
  const auto run = journal->RecordRun(keywords, "words.txt", std::string(64, 'a'));
  ASSERT_TRUE(run);
  // http_status and reason are optional; an unset one is stored as NULL, which the query below
  // shows as '-'.
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "", RowOutcome::server_error, 11, "baidu",
                                       {.http_status = 503}));
  ASSERT_TRUE(journal->RecordRowResult(*run, 2, "", RowOutcome::no_page, 11, "baidu",
                                       {.reason = "connection refused"}));
  ASSERT_TRUE(journal->RecordRowResult(*run, 3, "5", RowOutcome::count_read, 1));
  RawReader reader(Path());
  EXPECT_EQ(reader.One("SELECT group_concat(ifnull(http_status, '-') || '/' || ifnull(reason, "
                       "'-'), ',') FROM (SELECT * FROM results ORDER BY row)"),
            "503/-,-/connection refused,-/-");
  const std::optional<JournalRun> loaded = journal->LoadRun(*run);
  ASSERT_TRUE(loaded);
  // What was stored comes back through LoadRun as the same RowAnswer, and a row with neither part
  // equals a default one.
  EXPECT_EQ(loaded->rows[0].answer, (RowAnswer{.http_status = 503}));
  EXPECT_EQ(loaded->rows[1].answer, (RowAnswer{.reason = "connection refused"}));
  EXPECT_EQ(loaded->rows[2].answer, RowAnswer{});
  // Rows 1 and 2 count as failed; row 3, which has a count, does not.
  EXPECT_THAT(journal->FailedRows(*run), ElementsAre(1, 2)) << "a server error is a failed row";
}

TEST_F(JournalTest, ARunWrittenLaterIsThereBeforeAnythingElseIsDone) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const fs::path file = folder.path() / "k.txt";
  // CRLF endings, so the hash checked below is of the file's raw bytes.
  WriteBytes(file, "one\r\ntwo\r\n");
  // RecordRunLater gives an id at once and writes the run later; the 50,000-row first run makes it
  // likely the second is still waiting when the next call comes.
  const auto first =
      journal->RecordRunLater(std::vector<std::string>(50'000, "one"), "k.txt", file);
  const auto second = journal->RecordRunLater({"one", "two"}, "k.txt", file);
  ASSERT_TRUE(first && second);
  EXPECT_LT(*first, *second);
  // Recording into the second run must wait for both runs to be written, or there would be no row
  // 2 to update.
  EXPECT_TRUE(journal->RecordRowResult(*second, 2, "9", RowOutcome::count_read, 1));
  // Runs are listed newest first.
  EXPECT_THAT(journal->Runs(), ElementsAre(*second, *first));
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  // The hash is taken from the file named, not from the keywords passed in.
  EXPECT_EQ(run->source_sha256, Sha256Hex("one\r\ntwo\r\n"));
  EXPECT_EQ(run->rows.at(1), (JournalRow{"two", "9", RowOutcome::count_read, 1}));
  // The large run was written in full as well.
  EXPECT_EQ(journal->LoadRun(*first)->rows.size(), 50'000u);
}

TEST_F(JournalTest, ARunKilledWhileWritingKeepsEveryRowCommittedBeforeTheKill) {
  constexpr int kRows = 100'000;
  int pipe_ends[2];
  // The child reports each committed row through a pipe, one int per row.
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Exit codes 2 to 5 tell which step of the child failed; the parent only requires that the child
  // was killed.
  if (child == 0) {
    ::close(pipe_ends[0]);
    // No notice callback in the child, so the parent's notices stay empty.
    auto journal = Journal::Open({.path = Path()});
    if (!journal) _exit(2);
    const auto run = journal->RecordRun(std::vector<std::string>(kRows, "keyword"), "k.txt", "0");
    if (!run) _exit(3);
    for (int row = 1; row <= kRows; ++row) {
      const std::string count = std::to_string(row * 10);
      if (!journal->RecordRowResult(*run, row, count, RowOutcome::count_read, 1)) _exit(4);
      // Told only once the result is committed.
      if (::write(pipe_ends[1], &row, sizeof row) != sizeof row) _exit(5);
    }
    _exit(0);
  }
  ::close(pipe_ends[1]);
  int last_told = 0;
  // The kill comes only once at least 500 rows are known to be committed; a short read fails the
  // test.
  while (last_told < 500) {
    ASSERT_EQ(::read(pipe_ends[0], &last_told, sizeof last_told),
              static_cast<ssize_t>(sizeof last_told));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // What the child committed before it was told it was killed may have gone on.
  int told;
  while (::read(pipe_ends[0], &told, sizeof told) == sizeof told) last_told = told;
  ::close(pipe_ends[0]);
  // A child that ended by itself would have finished every row, and the check of an interrupted
  // run would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill: " << status;

  // Reopening after the kill must find a readable file with every keyword row of the run.
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), static_cast<std::size_t>(kRows));
  // Every row the child reported is there with its count, row × 10.
  for (int row = 1; row <= last_told; ++row) {
    const JournalRow& got = run->rows[static_cast<std::size_t>(row - 1)];
    ASSERT_EQ(got.outcome, RowOutcome::count_read) << "row " << row;
    ASSERT_EQ(got.count, std::to_string(row * 10)) << "row " << row;
  }
  // The one in flight may or may not have made it; none after it was started.
  const std::vector<int> not_queried = journal->RowsNotQueried(run->id);
  // The kill came before the last row, so some rows remain unanswered.
  ASSERT_FALSE(not_queried.empty());
  // Row last_told + 1 may have been committed without being reported, so the first unanswered row
  // is at most last_told + 2.
  EXPECT_LE(not_queried.front(), last_told + 2);
  // The unanswered rows form one unbroken tail up to row 100,000, with no answered row among them.
  EXPECT_EQ(not_queried.size(), static_cast<std::size_t>(kRows - not_queried.front() + 1));
  EXPECT_THAT(notices, IsEmpty());
}

TEST_F(JournalTest, ARunIsRestoredRowByRowAsItWasRecorded) {
  // Code page 936 bytes that are no UTF-8, quotes, SQL, an empty and a long keyword.
  const std::string gbk_word = "\xB9\xD8\xBC\xFC\xB4\xCA";  // 关键词
  // One row of the run as recorded: its keyword, the count and outcome written for it, and the
  // attempts.
  struct Case {
    std::string keyword;
    std::string count;
    RowOutcome outcome;
    int attempts;
  };
  // Keywords whose bytes must come back exactly: quotes, SQL text, tabs and CRLF, an embedded NUL,
  // an empty word and one over 100,000 bytes; the last case is never written.
  const std::vector<Case> cases = {
      {gbk_word, "1234567", RowOutcome::count_read, 1},
      {"", "", RowOutcome::no_count_marker, 1},
      {"it's \"quoted\"", "", RowOutcome::security_page, 11},
      {"x'; DROP TABLE rows; --", "", RowOutcome::timed_out, 1},
      {"'); DELETE FROM runs; --", "", RowOutcome::no_page, 3},
      {std::string(100'000, 'k') + gbk_word, "0", RowOutcome::count_read, 2},
      {"a\tb\r\nc", "", RowOutcome::blocked, 4},
      {std::string("nul\0inside", 10), "12", RowOutcome::count_read, 1},
      {"never asked", "", RowOutcome::not_queried, 0},
  };
  std::vector<std::string> keywords;
  std::vector<JournalRow> expected;
  for (const Case& c : cases) keywords.push_back(c.keyword);
  // A run of 100,000 rows: the cases, then plain rows with every outcome in turn.
  for (int i = static_cast<int>(cases.size()); i < 100'000; ++i) {
    keywords.push_back(gbk_word + std::to_string(i));
  }
  {
    auto journal = OpenJournal();
    ASSERT_TRUE(journal);
    const auto run = journal->RecordRun(keywords, "\xB4\xCA.txt", std::string(64, 'f'));
    ASSERT_TRUE(run);
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      const Case c = i < cases.size()
                         ? cases[i]
                         : Case{keywords[i], std::to_string(i), static_cast<RowOutcome>(i % 7),
                                static_cast<int>(i % 5)};
      if (c.outcome != RowOutcome::not_queried) {
        ASSERT_TRUE(journal->RecordRowResult(*run, static_cast<int>(i + 1), c.count, c.outcome,
                                             c.attempts));
        expected.push_back({c.keyword, c.count, c.outcome, c.attempts});
      } else {
        expected.push_back({c.keyword, "", RowOutcome::not_queried, 0});
      }
    }
  }
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  // The source name's bytes come back as given, though they are no UTF-8.
  EXPECT_EQ(run->source_name, "\xB4\xCA.txt");
  EXPECT_EQ(run->source_sha256, std::string(64, 'f'));
  ASSERT_EQ(run->rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // ASSERT stops at the first row that differs instead of reporting thousands.
    ASSERT_EQ(run->rows[i], expected[i]) << "row " << i + 1;
  }
  RawReader reader(Path());
  // Only the one run was recorded.
  EXPECT_EQ(reader.One("SELECT count(*) FROM runs"), "1");
  EXPECT_THAT(notices, IsEmpty());
}

TEST_F(JournalTest, RowsStillToAskAndFailedRowsFollowTheOutcomes) {
  // Rows 1..8 end with each outcome in turn; row 9 is never asked.
  const std::vector<RowOutcome> outcomes = {
      RowOutcome::count_read,  RowOutcome::no_count_marker, RowOutcome::security_page,
      RowOutcome::timed_out,   RowOutcome::no_page,         RowOutcome::blocked,
      RowOutcome::not_queried, RowOutcome::zero_results,
  };
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  // Nine rows, so row 9 lies past the list of outcomes and is never asked.
  const auto run = journal->RecordRun(std::vector<std::string>(9, "w"), "w.txt", "1");
  ASSERT_TRUE(run);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i] != RowOutcome::not_queried) {
      // Only zero_results carries a count, "0"; every other outcome leaves it empty.
      const char* count = outcomes[i] == RowOutcome::zero_results ? "0" : "";
      journal->RecordRowResult(*run, static_cast<int>(i + 1), count, outcomes[i], 1);
    }
  }
  // Row 7 was skipped and row 9 never reached.
  EXPECT_THAT(journal->RowsNotQueried(*run), ElementsAre(7, 9));
  // A true zero is an answer, never a row to ask again.
  EXPECT_THAT(journal->FailedRows(*run), ElementsAre(3, 4, 5, 6));
  const auto loaded = journal->LoadRun(*run);
  ASSERT_TRUE(loaded);
  // Index 7 is row 8, the true zero.
  EXPECT_EQ(loaded->rows[7].outcome, RowOutcome::zero_results);
  EXPECT_EQ(loaded->rows[7].count, "0");
  // The free functions over loaded rows must agree with the journal's own queries.
  EXPECT_EQ(RowsNotQueried(loaded->rows), journal->RowsNotQueried(*run));
  EXPECT_EQ(FailedRows(loaded->rows), journal->FailedRows(*run));
  // A failed row asked again with success leaves the failed set.
  journal->RecordRowResult(*run, 4, "5", RowOutcome::count_read, 1);
  // Row 4 now has a count, so only 3, 5 and 6 stay failed.
  EXPECT_THAT(journal->FailedRows(*run), ElementsAre(3, 5, 6));
}

// Each engine's result of a row is its own: writing one never touches another's, and each
// engine has its own rows still to ask and failed rows.
TEST_F(JournalTest, EachEngineKeepsItsOwnResultOfARow) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const auto run = journal->RecordRun(std::vector<std::string>{"one", "two", "three"}, "w.txt",
                                      std::string(64, 'b'));
  ASSERT_TRUE(run);
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "12", RowOutcome::count_read, 1, "baidu"));
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "", RowOutcome::blocked, 3, "sogou"));
  ASSERT_TRUE(journal->RecordRowResult(*run, 2, "", RowOutcome::timed_out, 1, "baidu"));
  ASSERT_TRUE(journal->RecordRowResult(*run, 3, "7", RowOutcome::count_read, 2, "sogou"));
  // Sogou asked again: Baidu's result of the row stays as it was.
  ASSERT_TRUE(journal->RecordRowResult(*run, 1, "40", RowOutcome::count_read, 5, "sogou"));
  // Row 4 does not exist for sogou either.
  EXPECT_FALSE(journal->RecordRowResult(*run, 4, "9", RowOutcome::count_read, 1, "sogou"));

  // The first engine named fills the row's count, outcome and attempts; the others follow in
  // `more`, in the order given; bing never answered any row.
  const std::vector<std::string> engines = {"sogou", "baidu", "bing"};
  const auto loaded = journal->LoadRun(*run, engines);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->rows.size(), 3u);
  // The result of an engine that has no answer for a row.
  const JournalResult none{};
  EXPECT_EQ(
      loaded->rows[0],
      (JournalRow{
          "one", "40", RowOutcome::count_read, 5, {{"12", RowOutcome::count_read, 1}, none}}));
  // Sogou never asked row 2, so the row's own fields read as not_queried while baidu's timeout
  // sits in `more`.
  EXPECT_EQ(
      loaded->rows[1],
      (JournalRow{"two", "", RowOutcome::not_queried, 0, {{"", RowOutcome::timed_out, 1}, none}}));
  EXPECT_EQ(loaded->rows[2], (JournalRow{"three", "7", RowOutcome::count_read, 2, {none, none}}));
  // Without engines named, a run is Baidu's.
  EXPECT_EQ(journal->LoadRun(*run)->rows[0], (JournalRow{"one", "12", RowOutcome::count_read, 1}));

  EXPECT_THAT(journal->RowsNotQueried(*run, "baidu"), ElementsAre(3));
  EXPECT_THAT(journal->FailedRows(*run, "baidu"), ElementsAre(2));
  EXPECT_THAT(journal->RowsNotQueried(*run, "sogou"), ElementsAre(2));
  EXPECT_THAT(journal->FailedRows(*run, "sogou"), IsEmpty());
  EXPECT_THAT(journal->RowsNotQueried(*run, "bing"), ElementsAre(1, 2, 3));
  // The number picks an engine by its place in the list given to LoadRun: 2 is bing and 1 is
  // baidu.
  EXPECT_THAT(RowsNotQueried(loaded->rows, 2), ElementsAre(1, 2, 3));
  EXPECT_THAT(FailedRows(loaded->rows, 1), ElementsAre(2));
  EXPECT_THAT(notices, IsEmpty());
}

// A journal as the program wrote it before engines were recorded: one result per row, in the
// row itself.
void WriteOneEngineJournal(const fs::path& path, std::string_view extra_sql = {}) {
  // extra_sql runs in the same exec after the version is set, so a test can add a table of its own
  // to the old file.
  fs::create_directories(path.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Version 1 layout: one result per row, kept inside rows, and a single run with id 4, so new ids
  // can be checked to follow it.
  const std::string sql = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE runs(id INTEGER PRIMARY KEY, imported_unix_ms INTEGER NOT NULL,
  source_name BLOB NOT NULL, source_sha256 TEXT NOT NULL, row_count INTEGER NOT NULL);
CREATE INDEX runs_by_source ON runs(source_sha256, id);
CREATE TABLE rows(run_id INTEGER NOT NULL, row INTEGER NOT NULL, keyword BLOB NOT NULL,
  count BLOB NOT NULL DEFAULT x'', outcome INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0, answered_unix_ms INTEGER,
  PRIMARY KEY (run_id, row)) WITHOUT ROWID;
INSERT INTO runs VALUES(4, 1700000000000, CAST('k.txt' AS BLOB), 'c0ffee', 4);
INSERT INTO rows VALUES(4, 1, CAST('one' AS BLOB), CAST('31' AS BLOB), 1, 1, 1700000000001);
INSERT INTO rows VALUES(4, 2, CAST('two' AS BLOB), x'', 6, 4, 1700000000002);
INSERT INTO rows VALUES(4, 3, CAST('three' AS BLOB), x'', 0, 0, NULL);
INSERT INTO rows VALUES(4, 4, CAST('four' AS BLOB), x'', 2, 1, 1700000000003);
PRAGMA user_version=1;
)sql" + std::string(extra_sql);
  // A failed statement fails the test with SQLite's message; the connection is closed either way.
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

TEST_F(JournalTest, AJournalOfOneEngineOpensWithItsResultsAsBaidus) {
  WriteOneEngineJournal(Path());
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const std::vector<std::string> engines = {"baidu", "sogou"};
  const auto run = journal->LoadLatestRun(engines);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->id, 4);
  EXPECT_EQ(run->source_sha256, "c0ffee");
  const JournalResult none{};
  // Outcome 6 reads as blocked, 0 as not_queried and 2 as no_count_marker; the sogou slot of every
  // row is empty.
  EXPECT_THAT(run->rows,
              ElementsAre(JournalRow{"one", "31", RowOutcome::count_read, 1, {none}},
                          JournalRow{"two", "", RowOutcome::blocked, 4, {none}},
                          JournalRow{"three", "", RowOutcome::not_queried, 0, {none}},
                          JournalRow{"four", "", RowOutcome::no_count_marker, 1, {none}}));
  // The old results count as baidu's, so its failed row is the blocked row 2, while sogou has
  // asked nothing.
  EXPECT_THAT(journal->FailedRows(4, "baidu"), ElementsAre(2));
  EXPECT_THAT(journal->RowsNotQueried(4, "sogou"), ElementsAre(1, 2, 3, 4));
  // The run goes on: a new engine's results join it, and a new run follows the old ids.
  EXPECT_TRUE(journal->RecordRowResult(4, 3, "5", RowOutcome::count_read, 1, "sogou"));
  // more[0] holds the second engine named, sogou.
  EXPECT_EQ(journal->LoadRun(4, engines)->rows[2].more[0].count, "5");
  // The next run gets id 5, after the highest id in the file.
  EXPECT_EQ(journal->RecordRun(std::vector<std::string>{"x"}, "x.txt", "x"), 5);
  EXPECT_THAT(notices, IsEmpty());
  RawReader reader(Path());
  // Opening brought the file from version 1 to version 6.
  EXPECT_EQ(reader.One("PRAGMA user_version"), "6");
  // The run was not asked by the command line: nothing of its query is known.
  EXPECT_EQ(journal->LoadRun(4)->query, JournalQuery{});
  // A run with no shard stands for the whole list, which is shard 0/1.
  EXPECT_EQ(journal->FindLatestRun("c0ffee", "0/1"), 4);
}

// A run keeps how it was asked; a shard finds its own latest run, and a run without a shard
// stands for the whole list.
TEST_F(JournalTest, ARunKeepsItsQueryAndEachShardFindsItsOwn) {
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const std::vector<std::string> keywords = {"a", "b", "c"};
  const JournalQuery first{
      .query_template = "site:{keyword}", .engines = "baidu,sogou", .shard = "0/2"};
  // Two shards of the same file hash with different queries, then a run of the whole list.
  const auto shard0 = journal->RecordRun(keywords, "k.txt", "s", first);
  const auto shard1 = journal->RecordRun(
      keywords, "k.txt", "s", {.query_template = "{keyword}", .engines = "baidu", .shard = "1/2"});
  const auto whole = journal->RecordRun(keywords, "k.txt", "s");
  ASSERT_TRUE(shard0 && shard1 && whole);
  EXPECT_EQ(journal->LoadRun(*shard0)->query, first);
  // The newest run is the whole one, recorded with no query, so its query is the default.
  EXPECT_EQ(journal->LoadLatestRun()->query, JournalQuery{});
  EXPECT_EQ(journal->FindLatestRun("s", "0/2"), shard0);
  EXPECT_EQ(journal->FindLatestRun("s", "1/2"), shard1);
  // 0/1 matches the run recorded without a shard.
  EXPECT_EQ(journal->FindLatestRun("s", "0/1"), whole);
  // No run was recorded for shard 2/3.
  EXPECT_EQ(journal->FindLatestRun("s", "2/3"), std::nullopt);
  // Without a shard, the newest run of that file is found.
  EXPECT_EQ(journal->FindLatestRun("s"), whole);
  EXPECT_THAT(notices, IsEmpty());
}

// The tables are brought up to date in one transaction: a step that fails halfway (here a
// table of that name is already there) leaves the file as it was, every row's result in it,
// and the program goes on without the journal until the file can be brought up to date.
TEST_F(JournalTest, AnUpdateThatFailsHalfwayLeavesTheFileAsItWas) {
  WriteOneEngineJournal(Path(), "CREATE TABLE keywords(x);");
  // Opening fails, with exactly one notice that the journal is unavailable.
  EXPECT_FALSE(OpenJournal());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].fault, JournalFault::unavailable);
  {
    RawReader reader(Path());
    // Still version 1, with no results table and every row's outcome untouched: the whole update
    // was rolled back.
    EXPECT_EQ(reader.One("PRAGMA user_version"), "1");
    EXPECT_EQ(reader.One("SELECT count(*) FROM sqlite_master WHERE name = 'results'"), "0");
    EXPECT_EQ(reader.One("SELECT group_concat(outcome, ',') FROM rows"), "1,6,0,2");
    EXPECT_EQ(reader.One("SELECT count FROM rows WHERE row = 1"), "31");
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // Removing the clashing table lets the next open update the file.
    sqlite3_exec(db, "DROP TABLE keywords", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  notices.clear();
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  // After the update the old row reads as a baidu result, as before.
  EXPECT_EQ(run->rows[0], (JournalRow{"one", "31", RowOutcome::count_read, 1}));
  EXPECT_THAT(notices, IsEmpty());
}

TEST_F(JournalTest, KeepsTheNewestRunsAndFindsARunByItsFile) {
  // Only three runs keep their rows here.
  auto journal = OpenJournal(3);
  ASSERT_TRUE(journal);
  std::vector<std::int64_t> ids;
  // s1 appears twice, so finding by file must return the later of its two runs.
  const std::vector<std::string> shas = {"s1", "s2", "s1", "s3", "s4"};
  for (const std::string& sha : shas) {
    const auto id = journal->RecordRun(std::vector<std::string>(1000, "k"), sha + ".txt", sha);
    ASSERT_TRUE(id);
    ids.push_back(*id);
    // Each run gets a single result, on sogou.
    ASSERT_TRUE(journal->RecordRowResult(*id, 1, "1", RowOutcome::count_read, 1, "sogou"));
  }
  // Only the newest three runs remain, newest first; ids[0] and ids[1] were dropped.
  EXPECT_THAT(journal->Runs(), ElementsAre(ids[4], ids[3], ids[2]));
  // s1's first run was pruned and its second kept; s2's only run was pruned.
  EXPECT_EQ(journal->FindLatestRun("s1"), ids[2]);
  EXPECT_EQ(journal->FindLatestRun("s2"), std::nullopt);
  EXPECT_EQ(journal->LoadRun(ids[0]), std::nullopt);
  EXPECT_EQ(journal->LoadLatestRun()->id, ids[4]);
  RawReader reader(Path());
  // Three kept runs of 1,000 rows each.
  EXPECT_EQ(reader.One("SELECT count(*) FROM rows"), "3000");
  EXPECT_EQ(reader.One("SELECT count(*) FROM results"), "3")
      << "the removed runs' results went too";
  // auto_vacuum reads 2.
  EXPECT_EQ(reader.One("PRAGMA auto_vacuum"), "2");  // incremental: freed pages can be given back
  EXPECT_THAT(notices, IsEmpty());
}

// The keywords and counts are the person's own business: the folders made for the journal are
// theirs alone, and so is every file of it, one an older shoulu made readable included.
TEST_F(JournalTest, TheFoldersAndFilesAreTheOwnersAlone) {
  // Permission bits of the path itself, not of what a link points to; 0 when it is missing.
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  // A permissive umask, so 0700 and 0600 must come from the journal itself, not from the umask.
  const mode_t before = ::umask(022);
  {
    auto journal = OpenJournal();
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->RecordRun(std::vector<std::string>{"a"}, "a.txt", "1"));
    EXPECT_EQ(mode(folder.path() / "state"), 0700u);
    EXPECT_EQ(mode(Path().parent_path()), 0700u);
    // The database, its WAL and shared-memory files, and the journal's .lock file.
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
      EXPECT_EQ(mode(Path().string() + suffix), 0600u) << suffix;
    }
  }
  // Loosen the files that exist to 0644, as an older program might have left them; the .lock file
  // is left alone.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (fs::exists(Path().string() + suffix)) ::chmod((Path().string() + suffix).c_str(), 0644);
  }
  // The umask is restored only after this open, so the reopen also runs under 022.
  auto journal = OpenJournal();
  ::umask(before);
  ASSERT_TRUE(journal);
  ASSERT_TRUE(journal->RecordRun(std::vector<std::string>{"b"}, "b.txt", "2"));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // Reopening tightened each file back to 0600.
    EXPECT_EQ(mode(Path().string() + suffix), 0600u) << suffix;
  }
  EXPECT_THAT(notices, IsEmpty());
}

TEST_F(JournalTest, ASecondInstanceGoesOnWithoutTheJournal) {
  auto first = OpenJournal();
  ASSERT_TRUE(first);
  const auto run = first->RecordRun(std::vector<std::string>{"a"}, "a.txt", "1");
  // The first journal still holds the file, so a second open in the same process is refused with
  // one in_use notice naming the path.
  auto second = OpenJournal();
  EXPECT_FALSE(second);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].fault, JournalFault::in_use);
  EXPECT_THAT(notices[0].message, HasSubstr(Path().string()));
  // The first goes on undisturbed; once it is closed the journal is free again.
  EXPECT_TRUE(first->RecordRowResult(*run, 1, "3", RowOutcome::count_read, 1));
  // Closing the first frees the file for the third open, which sees the first one's result.
  first.reset();
  auto third = OpenJournal();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->LoadLatestRun()->rows.at(0).count, "3");
}

TEST_F(JournalTest, AFileThatIsNoDatabaseIsMovedAsideAndAFreshOneStarted) {
  fs::create_directories(Path().parent_path());
  const std::string garbage(10'000, '\x5A');
  // A 10,000-byte file with no database header.
  WriteBytes(Path(), garbage);
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  // One damaged notice, naming where the old file went.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].fault, JournalFault::damaged);
  const auto aside = FilesStartingWith(Path().parent_path(), "journal.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_THAT(notices[0].message, HasSubstr(aside[0].string()));
  // The file moved aside is compared with the original in full.
  EXPECT_TRUE(FileBytes(aside[0]) == garbage) << "the file moved aside is not the one there was";
  // The fresh journal starts empty but takes new runs.
  EXPECT_EQ(journal->LoadLatestRun(), std::nullopt);
  EXPECT_TRUE(journal->RecordRun(std::vector<std::string>{"a"}, "a.txt", "1"));
  EXPECT_TRUE(journal->usable());
}

TEST_F(JournalTest, ADamagedRunFoundWhileLoadingIsMovedAsideAndAFreshOneStarted) {
  {
    auto journal = OpenJournal();
    ASSERT_TRUE(journal);
    // 20,000 rows of 40 bytes make a file well over 200,000 bytes, far past the first pages.
    std::vector<std::string> keywords(20'000, std::string(40, 'q'));
    ASSERT_TRUE(journal->RecordRun(keywords, "q.txt", "1"));
  }
  // The header and the first pages (the tables' roots) stay; the rows' pages become noise.
  std::string bytes = FileBytes(Path());
  ASSERT_GT(bytes.size(), 200'000u);
  // Every byte from offset 64 KiB on is overwritten with a pattern derived from its offset.
  for (std::size_t at = 16 * 4096; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 7);
  WriteBytes(Path(), bytes);

  auto journal = OpenJournal();
  // The damage may be found at open or only when the run is loaded; either way no run is returned.
  if (journal) {
    EXPECT_EQ(journal->LoadLatestRun(), std::nullopt);
  }
  // Whenever it was found, the first notice is a damaged one and the old file is moved aside once.
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0].fault, JournalFault::damaged);
  const auto aside = FilesStartingWith(Path().parent_path(), "journal.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(FileBytes(aside[0]) == bytes) << "the file moved aside is not the one there was";
  // If opening itself failed, a second open starts from the fresh file.
  if (!journal) journal = OpenJournal();
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->RecordRun(std::vector<std::string>{"a"}, "a.txt", "1"));
  EXPECT_EQ(journal->LoadLatestRun()->rows.size(), 1u);
}

TEST_F(JournalTest, AFileOfANewerProgramIsLeftAlone) {
  fs::create_directories(Path().parent_path());
  {
    sqlite3* db = nullptr;
    sqlite3_open(Path().c_str(), &db);
    // A schema version above any this program writes.
    sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string before = FileBytes(Path());
  EXPECT_FALSE(OpenJournal());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].fault, JournalFault::unavailable);
  EXPECT_THAT(notices[0].message, HasSubstr("newer"));
  // The file is not changed in any byte.
  EXPECT_TRUE(FileBytes(Path()) == before) << "the file was changed";
}

TEST_F(JournalTest, AReadOnlyFolderMeansNoJournalAndOneNotice) {
  fs::create_directories(Path().parent_path());
  // Read and execute only, for everyone: no file can be created in the folder.
  fs::permissions(Path().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  const fs::path errors = folder.path() / "errors.txt";
  // The checks below treat the result of RunUnprivileged as the lambda's return value and read
  // what it wrote to stderr from the errors file.
  const int status = testing::RunUnprivileged(errors.string(), [&] {
    int told = 0;
    auto journal = Journal::Open({.path = Path(), .on_notice = [&](const JournalNotice& n) {
                                    ++told;
                                    std::fputs(n.message.c_str(), stderr);
                                    if (n.fault != JournalFault::unavailable) told += 100;
                                  }});
    // 10 when the journal opened anyway; otherwise the number of notices plus 100 for each one
    // that was not unavailable, so 1 means exactly one unavailable notice.
    return journal ? 10 : told;
  });
  EXPECT_EQ(status, 1);
  // The notice names the journal's path.
  EXPECT_THAT(FileBytes(errors), HasSubstr(Path().string()));
}

TEST_F(JournalTest, AFullDiskEndsTheJournalsWorkWithOneNoticeAndNothingElse) {
  const fs::path errors = folder.path() / "errors.txt";
  const int status = testing::RunUnprivileged(errors.string(), [&] {
    auto journal = Journal::Open({.path = Path(), .on_notice = [](const JournalNotice& n) {
                                    std::fprintf(stderr, "%d %s\n", static_cast<int>(n.fault),
                                                 n.message.c_str());
                                  }});
    if (!journal) return 10;
    // A small run is written before the limit, to check later that it survived.
    const auto small = journal->RecordRun(std::vector<std::string>{"a", "b"}, "a.txt", "1");
    if (!small) return 11;
    // No file may grow past 256 KiB from here on: the disk is full.
    ::signal(SIGXFSZ, SIG_IGN);
    // RLIMIT_FSIZE caps each file at 256 KiB; ignoring SIGXFSZ makes a write past the cap fail
    // with an error instead of killing the process.
    const rlimit limit{256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<std::string> large(50'000, std::string(100, 'z'));
    // The large run of about 5,000,000 bytes cannot fit; each later call must fail too, and the
    // return code names the first that did not.
    if (journal->RecordRun(large, "large.txt", "2")) return 12;
    if (journal->usable()) return 13;
    if (journal->RecordRowResult(*small, 1, "1", RowOutcome::count_read, 1)) return 14;
    if (journal->LoadLatestRun()) return 15;
    return 0;
  });
  EXPECT_EQ(status, 0);
  const std::string told = FileBytes(errors);
  EXPECT_THAT(told, HasSubstr(Path().string()));
  // Exactly one line was written: one notice for all the failed calls.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  // The first run is still in the file.
  auto journal = OpenJournal();
  ASSERT_TRUE(journal);
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->rows.size(), 2u);
}

TEST(JournalPlace, FollowsTheStateFolderOfTheDesktop) {
  struct Case {
    const char* xdg_state_home;
    const char* home;
    const char* expected;
  };
  // XDG_STATE_HOME counts only when it is set and absolute; unset, empty or relative falls back to
  // HOME/.local/state.
  const Case cases[] = {
      {"/srv/state", "/home/u", "/srv/state/shoulu/journal.sqlite3"},
      {nullptr, "/home/u", "/home/u/.local/state/shoulu/journal.sqlite3"},
      {"", "/home/u", "/home/u/.local/state/shoulu/journal.sqlite3"},
      {"relative/state", "/home/u", "/home/u/.local/state/shoulu/journal.sqlite3"},
  };
  // The environment is saved so it can be put back after the cases, including whether
  // XDG_STATE_HOME was set at all.
  const std::string saved_state =
      std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
  const bool had_state = std::getenv("XDG_STATE_HOME") != nullptr;
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    if (c.xdg_state_home) {
      ::setenv("XDG_STATE_HOME", c.xdg_state_home, 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(Journal::DefaultPath(), fs::path(c.expected))
        << (c.xdg_state_home ? c.xdg_state_home : "(unset)");
  }
  // Put back what was there before, unsetting the variable if it had not been set.
  if (had_state) {
    ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST(JournalSha256, OfBytesAndOfAWholeFile) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  TempFolder folder;
  // Bytes past a zero byte count too: the file is named by all it holds.
  const std::string bytes = std::string("k1\r\n\0k2", 7) + std::string(3 << 20, 'x');
  WriteBytes(folder.path() / "k.txt", bytes);
  EXPECT_EQ(FileSha256Hex(folder.path() / "k.txt"), Sha256Hex(bytes));
  // A missing file has no hash.
  EXPECT_EQ(FileSha256Hex(folder.path() / "missing.txt"), std::nullopt);
}

}  // namespace
}  // namespace app
