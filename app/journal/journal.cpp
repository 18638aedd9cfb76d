/*
 * Keeps a record of runs and their rows' results in an SQLite file, guarded by an exclusive flock
 * so one process uses it at a time. Journal passes each call to Journal::Impl. Impl's Open makes
 * the private folder, takes the lock, opens the database, checks its version, turns on write-ahead
 * logging and migrates. Any later failure goes through Fault, which moves a damaged file aside for
 * a fresh one, or else ends the journal's use. Every public call takes the mutex and first waits
 * for runs queued by RecordRunLater, whose writer threads are chained so runs land in id order.
 */
#include "app/journal/journal.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/journal/journal_history.h"
#include "app/journal/sqlite_statement.h"
#include "app/settings/state_folder.h"
#include "platform/os/unique_fd.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using journal_sql::DbError;
using journal_sql::Statement;

// The tables, built up one version at a time: step i takes a file at version i to i + 1. A
// file written by a newer program (a version past the last step) is left alone.
constexpr std::array<const char*, 6> kMigrations = {
    R"sql(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  imported_unix_ms INTEGER NOT NULL,
  source_name BLOB NOT NULL,
  source_sha256 TEXT NOT NULL,
  row_count INTEGER NOT NULL);
CREATE INDEX runs_by_source ON runs(source_sha256, id);
CREATE TABLE rows(
  run_id INTEGER NOT NULL,
  row INTEGER NOT NULL,
  keyword BLOB NOT NULL,
  count BLOB NOT NULL DEFAULT x'',
  outcome INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  answered_unix_ms INTEGER,
  PRIMARY KEY (run_id, row)) WITHOUT ROWID;
)sql",
    // Each engine's result of a row in a row of its own, so one engine's result never touches
    // another's. The results kept so far were asked of Baidu.
    R"sql(
CREATE TABLE results(
  run_id INTEGER NOT NULL,
  row INTEGER NOT NULL,
  engine TEXT NOT NULL,
  count BLOB NOT NULL DEFAULT x'',
  outcome INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  answered_unix_ms INTEGER,
  PRIMARY KEY (run_id, row, engine)) WITHOUT ROWID;
INSERT INTO results(run_id, row, engine, count, outcome, attempts, answered_unix_ms)
  SELECT run_id, row, 'baidu', count, outcome, attempts, answered_unix_ms FROM rows
  WHERE outcome != 0;
CREATE TABLE keywords(
  run_id INTEGER NOT NULL,
  row INTEGER NOT NULL,
  keyword BLOB NOT NULL,
  PRIMARY KEY (run_id, row)) WITHOUT ROWID;
INSERT INTO keywords(run_id, row, keyword) SELECT run_id, row, keyword FROM rows;
DROP TABLE rows;
ALTER TABLE keywords RENAME TO rows;
)sql",
    // What the engine answered: the HTTP status (none: no answer came) and why no page came.
    R"sql(
ALTER TABLE results ADD COLUMN http_status INTEGER;
ALTER TABLE results ADD COLUMN reason TEXT;
)sql",
    // How the command line asked a run, so it continues only a run of the same query and shard;
    // NULL where that was not recorded.
    R"sql(
ALTER TABLE runs ADD COLUMN query_template BLOB;
ALTER TABLE runs ADD COLUMN engines TEXT;
ALTER TABLE runs ADD COLUMN shard TEXT;
)sql",
    kHistoryMigration,
    // A page's address asked for itself: the title and the address the engine showed for it.
    R"sql(
ALTER TABLE results ADD COLUMN title TEXT;
ALTER TABLE results ADD COLUMN shown_address TEXT;
)sql",
};
// The version of a fully migrated file: one per step, 6 now.
constexpr int kSchemaVersion = static_cast<int>(kMigrations.size());

// How long a statement waits for a lock another connection holds (a person's sqlite3 shell,
// say) before the journal gives up.
constexpr int kBusyTimeoutMs = 2000;

// Wall-clock milliseconds since the Unix epoch, stored with runs and results.
std::int64_t NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsDamage(int code) {
  // Extended codes, turned on in OpenDatabase, keep the primary code in their low byte, so
  // extended forms of these two codes match too.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Date and time to the second, which names a damaged file moved aside.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string Quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

}  // namespace

namespace {

// So are the database and its log files: the database is made for its owner alone before
// SQLite opens it (SQLite gives its log files the database's mode), and files an older shoulu
// left readable to others are closed to them.
void KeepFilesPrivate(const fs::path& path) {
  // O_EXCL makes the file only when it is absent, with mode 0600, before SQLite can make it; an
  // existing file is left as it is, and the descriptor closes at the end of the function.
  // O_NOFOLLOW refuses a symbolic link at the path.
  const platform::os::UniqueFd made(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = path.string() + suffix;
    struct stat info {};
    // lstat does not follow links, so only a regular file at each name has its group and other
    // bits cleared.
    if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
      ::chmod(name.c_str(), 0600);
    }
  }
}

}  // namespace

// Any outcome not listed here counts as a failure, so a new RowOutcome is failed until it is
// added.
bool IsFailedOutcome(RowOutcome outcome) {
  return outcome != RowOutcome::not_queried && outcome != RowOutcome::count_read &&
         outcome != RowOutcome::no_count_marker && outcome != RowOutcome::zero_results &&
         outcome != RowOutcome::indexed && outcome != RowOutcome::not_indexed &&
         outcome != RowOutcome::unreadable_items;
}

std::vector<int> RowsNotQueried(std::span<const JournalRow> rows, std::size_t engine) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].OutcomeOf(engine) == RowOutcome::not_queried) {
      // Numbers are 1-based positions in `rows`.
      numbers.push_back(static_cast<int>(i + 1));
    }
  }
  return numbers;
}

std::vector<int> FailedRows(std::span<const JournalRow> rows, std::size_t engine) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (IsFailedOutcome(rows[i].OutcomeOf(engine))) numbers.push_back(static_cast<int>(i + 1));
  }
  return numbers;
}

class Journal::Impl {
 public:
  explicit Impl(JournalOptions options) : options_(std::move(options)) {}
  // The writer thread writes through db_, so it must finish before the database closes.
  ~Impl() {
    JoinWriter();
    Close();
  }

  // Folder, lock, file; false once it has said why not.
  bool Open() {
    if (!MakePrivateFolders(options_.path.parent_path())) {
      return Fail(JournalFault::unavailable,
                  std::string("its folder cannot be made (") + std::strerror(errno) + ")");
    }
    // The lock is a separate file beside the database, so it stays held while a damaged database
    // is moved aside and reopened.
    const fs::path lock_path = fs::path(options_.path).concat(".lock");
    lock_ = platform::os::UniqueFd(
        ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_.valid()) {
      return Fail(JournalFault::unavailable,
                  Quoted(lock_path) + " cannot be made (" + std::strerror(errno) + ")");
    }
    // LOCK_NB makes a second process fail at once with EWOULDBLOCK instead of waiting. The lock
    // lasts as long as lock_ stays open.
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        return Fail(JournalFault::in_use, "another shoulu is using it");
      }
      return Fail(JournalFault::unavailable,
                  Quoted(lock_path) + " cannot be locked (" + std::strerror(errno) + ")");
    }
    DbError db_error = OpenDatabase();
    // A damaged file is moved aside and opening is tried once more; a second failure is reported
    // like any other.
    if (IsDamage(db_error.code)) {
      // MoveAside has already told why when it fails.
      if (!MoveAside()) return false;
      db_error = OpenDatabase();
    }
    if (db_error.code != SQLITE_OK) {
      return Fail(JournalFault::unavailable, db_error.what);
    }
    usable_ = true;
    return true;
  }

  std::optional<std::int64_t> RecordRun(std::span<const std::string> keywords,
                                        std::string_view source_name,
                                        std::string_view source_sha256, const JournalQuery& query) {
    std::unique_lock lock(mutex_);
    // Waits for queued runs, so a run given an id by RecordRunLater is in the file before the next
    // id is written.
    WaitWritten(lock);
    if (!usable_) return std::nullopt;
    return WriteRun(NextRunId(), keywords, source_name, source_sha256, query);
  }

  std::optional<std::int64_t> RecordRunLater(std::vector<std::string> keywords,
                                             std::string source_name, fs::path source) {
    std::unique_lock lock(mutex_);
    if (!usable_) return std::nullopt;
    const std::int64_t id = NextRunId();
    // pending_ rises under the mutex before the thread starts, so every call that waits sees the
    // queued run.
    ++pending_;
    // One writer after the other, so runs reach the file in the order of their ids.
    writer_ = std::thread([this, id, keywords = std::move(keywords), name = std::move(source_name),
                           source = std::move(source), before = std::move(writer_)]() mutable {
      if (before.joinable()) before.join();
      // The hash is taken before the mutex is locked, so hashing a large file does not hold up
      // other calls; a file that cannot be read gives an empty hash.
      const std::string sha256 = FileSha256Hex(source).value_or("");
      std::lock_guard lock(mutex_);
      // Written with the default JournalQuery, so the run's query columns stay NULL.
      if (usable_) WriteRun(id, keywords, name, sha256);
      --pending_;
      written_.notify_all();
    });
    return id;
  }

  std::optional<std::int64_t> WriteRun(std::int64_t id, std::span<const std::string> keywords,
                                       std::string_view source_name, std::string_view source_sha256,
                                       const JournalQuery& query = {}) {
    DbError error;
    bool inserted = false;
    // BEGIN IMMEDIATE takes the write lock at the start, so any busy wait happens here rather than
    // midway through the transaction.
    if (Exec("BEGIN IMMEDIATE", error)) {
      Statement run(db_,
                    "INSERT INTO runs(id, imported_unix_ms, source_name, source_sha256, "
                    "row_count, query_template, engines, shard) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                    error);
      if (run) {
        run.BindInt(1, id);
        run.BindInt(2, NowUnixMs());
        run.BindBytes(3, source_name);
        run.BindText(4, source_sha256);
        run.BindInt(5, static_cast<std::int64_t>(keywords.size()));
        // A field left unbound is NULL; FindLatestRun reads a NULL shard as '0/1'.
        if (query.query_template) run.BindBytes(6, *query.query_template);
        if (query.engines) run.BindText(7, *query.engines);
        if (query.shard) run.BindText(8, *query.shard);
        // A failed step sets `error`, which skips the row inserts and leads to the rollback.
        inserted = Step(run, error) == SQLITE_DONE;
      }
      if (inserted) InsertRows(id, keywords, error);
      // Old runs are pruned in the same transaction, so a failure undoes both the new run and the
      // pruning.
      if (error.code == SQLITE_OK) PruneOldRuns(error);
      if (error.code == SQLITE_OK) Exec("COMMIT", error);
    }
    if (error.code != SQLITE_OK) {
      // The rollback's own result is ignored; it has nothing to undo when BEGIN itself failed.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      Fault(error);
      return std::nullopt;
    }
    // Reached only after a commit.
    CompactNowAndThen();
    return id;
  }

  bool RecordRowResult(std::int64_t run, int row, std::string_view count, RowOutcome outcome,
                       int attempts, std::string_view engine, const RowAnswer& answer) {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    if (!usable_) return false;
    DbError error;
    // One statement, so one commit: the row is on disk (in the log) when this returns. Only a
    // row the run holds gets a result.
    if (!update_row_) {
      update_row_ = Statement(db_,
                              "INSERT OR REPLACE INTO results(run_id, row, engine, count, "
                              "outcome, attempts, answered_unix_ms, http_status, reason, title, "
                              "shown_address) SELECT run_id, row, ?, ?, ?, ?, ?, ?, ?, ?, ? "
                              "FROM rows WHERE run_id = ? AND row = ?",
                              error);
      if (!update_row_) return Fault(error);
    }
    update_row_.BindText(1, engine);
    update_row_.BindBytes(2, count);
    update_row_.BindInt(3, static_cast<int>(outcome));
    update_row_.BindInt(4, attempts);
    update_row_.BindInt(5, NowUnixMs());
    // Left NULL when nothing was answered or said.
    if (answer.http_status != 0) update_row_.BindInt(6, answer.http_status);
    if (!answer.reason.empty()) update_row_.BindText(7, answer.reason);
    if (!answer.title.empty()) update_row_.BindText(8, answer.title);
    if (!answer.shown_address.empty()) update_row_.BindText(9, answer.shown_address);
    // The run and the row are bound last because they are the WHERE of the SELECT.
    update_row_.BindInt(10, run);
    update_row_.BindInt(11, row);
    const int code = Step(update_row_, error);
    // Reset so the kept statement can be stepped again on the next call.
    update_row_.Reset();
    if (code != SQLITE_DONE) return Fault(error);
    // The SELECT yields nothing for a (run, row) pair the run does not hold, so no row changes,
    // and false is answered without a fault.
    return sqlite3_changes(db_) == 1;
  }

  std::optional<JournalRun> LoadRun(std::optional<std::int64_t> wanted,
                                    std::span<const std::string> engines) {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    if (!usable_) return std::nullopt;
    DbError error;
    JournalRun loaded;
    // With no id wanted, the run with the largest id is loaded.
    Statement run(db_,
                  wanted ? "SELECT id, imported_unix_ms, source_name, source_sha256, row_count, "
                           "query_template, engines, shard FROM runs WHERE id = ?"
                         : "SELECT id, imported_unix_ms, source_name, source_sha256, row_count, "
                           "query_template, engines, shard FROM runs ORDER BY id DESC LIMIT 1",
                  error);
    if (!run) return FaultNone<JournalRun>(error);
    if (wanted) run.BindInt(1, *wanted);
    const int found = Step(run, error);
    // A run that is not there is no fault; nullopt alone answers it.
    if (found == SQLITE_DONE) return std::nullopt;
    if (found != SQLITE_ROW) return FaultNone<JournalRun>(error);
    loaded.id = run.ColumnInt(0);
    loaded.imported_unix_ms = run.ColumnInt(1);
    loaded.source_name = run.ColumnBytes(2);
    loaded.source_sha256 = run.ColumnBytes(3);
    // The stored count only sizes the reserve; a negative value reserves nothing.
    loaded.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, run.ColumnInt(4))));
    loaded.query = {.query_template = run.OptionalBytes(5),
                    .engines = run.OptionalBytes(6),
                    .shard = run.OptionalBytes(7)};

    Statement rows(db_, "SELECT row, keyword FROM rows WHERE run_id = ? ORDER BY row", error);
    if (!rows) return FaultNone<JournalRun>(error);
    rows.BindInt(1, loaded.id);
    // The first engine's result fills the row's own fields and each further engine gets a slot in
    // `more`, so there is one slot fewer than engines.
    const std::size_t more = engines.empty() ? 0 : engines.size() - 1;
    // Row numbers run from 1 without a gap; the results find their row by its number.
    std::vector<std::int64_t> numbers;
    int code;
    while ((code = Step(rows, error)) == SQLITE_ROW) {
      numbers.push_back(rows.ColumnInt(0));
      loaded.rows.push_back(
          {.keyword = rows.ColumnBytes(1), .more = std::vector<JournalResult>(more)});
    }
    if (code != SQLITE_DONE) return FaultNone<JournalRun>(error);

    Statement results(db_,
                      "SELECT row, engine, count, outcome, attempts, http_status, reason, "
                      "title, shown_address FROM results WHERE run_id = ? ORDER BY row",
                      error);
    if (!results) return FaultNone<JournalRun>(error);
    results.BindInt(1, loaded.id);
    // Both queries come in row order, so a single forward pass pairs results with rows; a result
    // whose row number is absent is skipped.
    std::size_t at = 0;  // the row of the last result: results come in row order
    while ((code = Step(results, error)) == SQLITE_ROW) {
      const std::int64_t number = results.ColumnInt(0);
      while (at < numbers.size() && numbers[at] < number) ++at;
      if (at == numbers.size() || numbers[at] != number) continue;
      const std::string engine = results.ColumnBytes(1);
      std::size_t place = 0;
      // With no engines asked for, only results of kBaiduEngineName are read, and they go into the
      // row's own fields.
      if (engines.empty()) {
        if (engine != kBaiduEngineName) continue;
      } else {
        place = static_cast<std::size_t>(std::find(engines.begin(), engines.end(), engine) -
                                         engines.begin());
        if (place == engines.size()) continue;
      }
      JournalRow& row = loaded.rows[at];
      JournalResult result{.count = results.ColumnBytes(2),
                           .outcome = static_cast<RowOutcome>(results.ColumnInt(3)),
                           .attempts = static_cast<int>(results.ColumnInt(4)),
                           .answer = {.http_status = static_cast<int>(results.ColumnInt(5)),
                                      .reason = results.ColumnBytes(6),
                                      .title = results.ColumnBytes(7),
                                      .shown_address = results.ColumnBytes(8)}};
      // place 0 is the first engine asked for, or the default engine when none were asked for.
      if (place == 0) {
        row.count = std::move(result.count);
        row.outcome = result.outcome;
        row.attempts = result.attempts;
        row.answer = std::move(result.answer);
      } else {
        row.more[place - 1] = std::move(result);
      }
    }
    if (code != SQLITE_DONE) return FaultNone<JournalRun>(error);
    return loaded;
  }

  std::optional<std::int64_t> FindLatestRun(std::string_view source_sha256,
                                            std::optional<std::string_view> shard) {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    if (!usable_) return std::nullopt;
    DbError error;
    Statement find(db_,
                   shard ? "SELECT max(id) FROM runs WHERE source_sha256 = ? AND "
                           "coalesce(shard, '0/1') = ?"
                         : "SELECT max(id) FROM runs WHERE source_sha256 = ?",
                   error);
    if (!find) return FaultNone<std::int64_t>(error);
    find.BindText(1, source_sha256);
    if (shard) find.BindText(2, *shard);
    if (Step(find, error) != SQLITE_ROW) return FaultNone<std::int64_t>(error);
    // max() over no rows gives one row holding NULL, which answers no run rather than an error.
    if (sqlite3_column_type(find.get(), 0) == SQLITE_NULL) return std::nullopt;
    return find.ColumnInt(0);
  }

  // The SQL takes ?1 as the run and ?2 as the engine, each bound only when given.
  std::vector<std::int64_t> Numbers(const char* sql, std::optional<std::int64_t> run,
                                    std::optional<std::string_view> engine = std::nullopt) {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    std::vector<std::int64_t> numbers;
    if (!usable_) return numbers;
    DbError error;
    Statement query(db_, sql, error);
    if (!query) {
      Fault(error);
      return numbers;
    }
    if (run) query.BindInt(1, *run);
    if (engine) query.BindText(2, *engine);
    int code;
    while ((code = Step(query, error)) == SQLITE_ROW) numbers.push_back(query.ColumnInt(0));
    if (code != SQLITE_DONE) {
      Fault(error);
      // A partly read list is cleared, so a caller never acts on some of the rows.
      numbers.clear();
    }
    return numbers;
  }

  const fs::path& path() const { return options_.path; }
  // Waits for queued writes first, since one of them may fault and end the journal's use.
  bool usable() {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    return usable_;
  }

  void JoinWriter() {
    if (writer_.joinable()) writer_.join();
  }

 private:
  void WaitWritten(std::unique_lock<std::mutex>& lock) {
    written_.wait(lock, [this] { return pending_ == 0; });
  }

  // Ids are given out here, before a run is written: this process alone writes the file.
  std::int64_t NextRunId() {
    // Read once from the file and then counted in memory: a file whose largest id is 41 gives 42
    // next. Pruning always keeps the newest run, so the largest id stays in the file.
    if (next_run_ == 0) {
      DbError error;
      std::string largest;
      Exec("SELECT coalesce(max(id), 0) FROM runs", error, &largest);
      next_run_ = std::atoll(largest.c_str()) + 1;
    }
    return next_run_++;
  }

  DbError OpenDatabase() {
    // Runs before sqlite3_open_v2, so the file already exists with mode 0600 when SQLite opens it.
    KeepFilesPrivate(options_.path);
    DbError error;
    // NOMUTEX leaves the connection without SQLite's own mutex; mutex_ serialises the calls into
    // Impl instead. NOFOLLOW refuses a path that is a symbolic link.
    const int code = sqlite3_open_v2(
        options_.path.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    if (code != SQLITE_OK) {
      // db_ can be set even when opening fails, and then carries the detailed message.
      error = {code, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
      Close();
      return error;
    }
    // Extended codes let IsDamage and the error lines see the full code.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The version is read before anything is written: a file of a newer program stays as it
    // is, and a file that is no database is found here.
    std::string text;
    if (!Exec("PRAGMA user_version", error, &text)) return CloseWith(error);
    // A fresh, empty file reads version 0.
    const int version = std::atoi(text.c_str());
    if (version > kSchemaVersion) {
      error = {SQLITE_ERROR, "it was written by a newer shoulu (version " + text + ")"};
      return CloseWith(error);
    }
    // Pages freed by removed runs can be given back on compaction; only an empty file can
    // still choose this.
    if (version == 0 && !Exec("PRAGMA auto_vacuum=INCREMENTAL", error)) return CloseWith(error);
    // The mode is asked for and then checked: a file that cannot hold a write-ahead log (a
    // read-only folder) answers another.
    std::string mode;
    if (Exec("PRAGMA journal_mode=WAL", error, &mode) && mode != "wal") {
      error = {SQLITE_READONLY, "it cannot keep a write-ahead log beside it"};
    }
    // With a write-ahead log, NORMAL may lose the last commits at a power cut but leaves the file
    // consistent.
    if (error.code == SQLITE_OK) Exec("PRAGMA synchronous=NORMAL", error);
    if (error.code == SQLITE_OK) Migrate(version, error);
    // The tables are read once, so a file damaged at its start is found now, not mid-run.
    if (error.code == SQLITE_OK) Exec("SELECT count(*) FROM runs", error);
    return CloseWith(error);
  }

  DbError CloseWith(const DbError& error) {
    if (error.code != SQLITE_OK) Close();
    return error;
  }

  void Migrate(int version, DbError& error) {
    // Each step commits with its version bump, so an interrupted migration resumes at the step it
    // stopped at; a file at version 3 runs steps 3, 4 and 5 and ends at 6.
    for (int step = version; step < kSchemaVersion; ++step) {
      if (!Exec("BEGIN IMMEDIATE", error)) return;
      // The version is set in the same transaction as the step, so no step is ever applied twice.
      if (!Exec(kMigrations[static_cast<std::size_t>(step)], error) ||
          !Exec(("PRAGMA user_version=" + std::to_string(step + 1)).c_str(), error) ||
          !Exec("COMMIT", error)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
      }
    }
  }

  void InsertRows(std::int64_t run, std::span<const std::string> keywords, DbError& error) {
    // A failed prepare has set `error`, which the caller checks.
    Statement insert(db_, "INSERT INTO rows(run_id, row, keyword) VALUES(?, ?, ?)", error);
    if (!insert) return;
    insert.BindInt(1, run);
    // Rows are numbered from 1 in keyword order, with no gap, as LoadRun expects.
    std::int64_t number = 0;
    for (const std::string& keyword : keywords) {
      insert.BindInt(2, ++number);
      // Not copied: the keyword outlives the step.
      sqlite3_bind_blob64(insert.get(), 3, keyword.empty() ? "" : keyword.data(), keyword.size(),
                          SQLITE_STATIC);
      if (Step(insert, error) != SQLITE_DONE) return;
      // Reset keeps the bindings, so the run id bound above serves every row.
      sqlite3_reset(insert.get());
    }
  }

  void PruneOldRuns(DbError& error) {
    // At least one run is always kept: the one just written.
    const std::string kept = std::to_string(std::max(1, options_.keep_runs));
    // LIMIT -1 means no limit, so this selects every run after the newest `kept`: with keep_runs 3
    // and runs 1 to 5, it selects 2 and 1.
    const std::string old = "(SELECT id FROM runs ORDER BY id DESC LIMIT -1 OFFSET " + kept + ")";
    // Results and rows go before runs, because each deletion's subquery reads runs.
    if (Exec(("DELETE FROM results WHERE run_id IN " + old).c_str(), error) &&
        Exec(("DELETE FROM rows WHERE run_id IN " + old).c_str(), error)) {
      Exec(("DELETE FROM runs WHERE id IN " + old).c_str(), error);
    }
  }

  // Gives freed pages back to the file system once a quarter of the file is free, and empties
  // the log; a failure here loses nothing, so it is not a fault.
  void CompactNowAndThen() {
    DbError error;
    std::string free_pages, pages;
    if (!Exec("PRAGMA freelist_count", error, &free_pages) ||
        !Exec("PRAGMA page_count", error, &pages)) {
      return;
    }
    // With 1000 pages, 250 free ones make 1000, which is not below 1000, so compaction runs; 249
    // free ones do not.
    if (std::atoll(free_pages.c_str()) * 4 < std::atoll(pages.c_str())) return;
    Exec("PRAGMA incremental_vacuum", error);
    // TRUNCATE checkpoints the log and then cuts the log file to zero bytes.
    Exec("PRAGMA wal_checkpoint(TRUNCATE)", error);
  }

  // Runs `sql`; the first column of its last row, as text, goes to `first` when asked for.
  bool Exec(const char* sql, DbError& error, std::string* first = nullptr) {
    struct Sink {
      std::string* first;
    } sink{first};
    char* message = nullptr;
    const int code = sqlite3_exec(
        db_, sql,
        [](void* data, int columns, char** values, char**) {
          auto* s = static_cast<Sink*>(data);
          // Called once per result row, so the last row's first column is what stays; a NULL value
          // gives "".
          if (s->first != nullptr && columns > 0) *s->first = values[0] ? values[0] : "";
          return 0;
        },
        &sink, &message);
    if (code != SQLITE_OK) {
      error = {code, message != nullptr ? message : sqlite3_errstr(code)};
      // The connection's extended code replaces the primary one when it has one.
      if (sqlite3_extended_errcode(db_) != SQLITE_OK) error.code = sqlite3_extended_errcode(db_);
    }
    sqlite3_free(message);
    return code == SQLITE_OK;
  }

  int Step(Statement& statement, DbError& error) {
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
      error = {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
      // Reset after an error so the statement can be stepped again.
      sqlite3_reset(statement.get());
    }
    return code;
  }

  // The file goes aside under a name of its own, its log and index with it; nothing is
  // deleted, so a person can still look at what was in it.
  bool MoveAside() {
    Close();
    const std::string stamp = LocalStamp();
    fs::path aside;
    // Counts up until a name is free: ".corrupt-STAMP", then "-1", "-2" and so on.
    for (int n = 0;; ++n) {
      aside = fs::path(options_.path)
                  .concat(".corrupt-" + stamp + (n == 0 ? "" : "-" + std::to_string(n)));
      std::error_code ignored;
      if (!fs::exists(aside, ignored)) break;
    }
    std::error_code error;
    fs::rename(options_.path, aside, error);
    if (error) {
      return Fail(JournalFault::unavailable,
                  "it is damaged and cannot be moved aside (" + error.message() + ")");
    }
    // A log with something in it goes along; the index beside it is only rebuilt from the
    // log, and an empty log holds nothing.
    const fs::path log = fs::path(options_.path).concat("-wal");
    std::error_code ignored;
    // On error, file_size returns the largest uintmax_t value, which is above 0, so `ignored` must
    // be checked as well.
    if (fs::file_size(log, ignored) > 0 && !ignored) {
      fs::rename(log, fs::path(aside).concat("-wal"), ignored);
    } else {
      fs::remove(log, ignored);
    }
    // The shared-memory index is removed in every case.
    fs::remove(fs::path(options_.path).concat("-shm"), ignored);
    Tell(JournalFault::damaged, "shoulu: the journal " + Quoted(options_.path) +
                                    " was damaged; it was moved to " + Quoted(aside) +
                                    " and a fresh journal started");
    return true;
  }

  // A failure met while in use: a damaged file goes aside for a fresh one, anything else ends
  // the journal's work.
  bool Fault(const DbError& error) {
    if (IsDamage(error.code) && MoveAside()) {
      const DbError reopened = OpenDatabase();
      // Answers false because the call that faulted did not do its work, while usable_ stays true
      // for the fresh file.
      if (reopened.code == SQLITE_OK) return false;
      return Fail(JournalFault::unavailable, reopened.what);
    }
    return Fail(JournalFault::unavailable, error.what);
  }
  template <class T>
  std::optional<T> FaultNone(const DbError& error) {
    Fault(error);
    return std::nullopt;
  }

  bool Fail(JournalFault fault, const std::string& why) {
    // Once usable_ is false, every call answers empty or false; nothing reopens the journal.
    Close();
    usable_ = false;
    if (fault == JournalFault::in_use) {
      Tell(fault, "shoulu: the journal " + Quoted(options_.path) + " is not used: " + why +
                      "; results are not recorded");
    } else {
      Tell(fault, "shoulu: the journal " + Quoted(options_.path) + " cannot be used: " + why +
                      "; results are not recorded");
    }
    return false;
  }

  void Tell(JournalFault fault, const std::string& message) {
    // One flag per kind of fault, so each kind of notice is told at most once in an Impl's life.
    bool& told = told_[static_cast<std::size_t>(fault)];
    if (told) return;
    told = true;
    if (options_.on_notice) options_.on_notice({.fault = fault, .message = message});
  }

  void Close() {
    // The kept statement is finalized first; sqlite3_close_v2 would otherwise keep the connection
    // alive for it.
    update_row_ = Statement();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  JournalOptions options_;
  std::mutex mutex_;
  platform::os::UniqueFd lock_;
  sqlite3* db_ = nullptr;
  Statement update_row_;
  bool usable_ = false;
  std::array<bool, 3> told_{};
  std::int64_t next_run_ = 0;  // 0: not yet read from the file
  int pending_ = 0;            // runs given an id and not yet written
  // Notified by each writer thread when it lowers pending_.
  std::condition_variable written_;
  // The newest writer thread; each one owns and joins the thread before it.
  std::thread writer_;
};

fs::path Journal::DefaultPath() {
  return StateFolder() / "journal.sqlite3";
}

std::unique_ptr<Journal> Journal::Open(JournalOptions options) {
  auto impl = std::make_unique<Impl>(std::move(options));
  // Impl::Open has already passed the reason to on_notice; null answers that the journal cannot be
  // used.
  if (!impl->Open()) return nullptr;
  return std::unique_ptr<Journal>(new Journal(std::move(impl)));
}

Journal::Journal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Journal::~Journal() = default;

std::optional<std::int64_t> Journal::RecordRun(std::span<const std::string> keywords,
                                               std::string_view source_name,
                                               std::string_view source_sha256,
                                               const JournalQuery& query) {
  return impl_->RecordRun(keywords, source_name, source_sha256, query);
}

bool Journal::RecordRowResult(std::int64_t run, int row, std::string_view count, RowOutcome outcome,
                              int attempts, std::string_view engine, const RowAnswer& answer) {
  return impl_->RecordRowResult(run, row, count, outcome, attempts, engine, answer);
}

std::optional<JournalRun> Journal::LoadLatestRun(std::span<const std::string> engines) {
  return impl_->LoadRun(std::nullopt, engines);
}

std::optional<JournalRun> Journal::LoadRun(std::int64_t run, std::span<const std::string> engines) {
  return impl_->LoadRun(run, engines);
}

std::optional<std::int64_t> Journal::FindLatestRun(std::string_view source_sha256,
                                                   std::optional<std::string_view> shard) {
  return impl_->FindLatestRun(source_sha256, shard);
}

namespace {
std::vector<int> RowNumbers(const std::vector<std::int64_t>& numbers) {
  return {numbers.begin(), numbers.end()};
}
}  // namespace

std::optional<std::int64_t> Journal::RecordRunLater(std::vector<std::string> keywords,
                                                    std::string source_name,
                                                    std::filesystem::path source) {
  return impl_->RecordRunLater(std::move(keywords), std::move(source_name), std::move(source));
}

std::vector<int> Journal::RowsNotQueried(std::int64_t run, std::string_view engine) {
  // A row with no result for the engine, or with outcome 0, counts as not queried; ?1 and ?2 are
  // each used twice, by number.
  return RowNumbers(impl_->Numbers(
      "SELECT r.row FROM rows r WHERE r.run_id = ?1 AND coalesce((SELECT outcome FROM results s "
      "WHERE s.run_id = ?1 AND s.row = r.row AND s.engine = ?2), 0) = 0 ORDER BY r.row",
      run, engine));
}

std::vector<int> Journal::FailedRows(std::int64_t run, std::string_view engine) {
  return RowNumbers(impl_->Numbers(
      "SELECT row FROM results WHERE run_id = ?1 AND engine = ?2 AND outcome NOT IN (0, 1, 2, 8) "
      "ORDER BY row",
      run, engine));
}

std::vector<std::int64_t> Journal::Runs() {
  return impl_->Numbers("SELECT id FROM runs ORDER BY id DESC", std::nullopt);
}

const fs::path& Journal::path() const {
  return impl_->path();
}

bool Journal::usable() const {
  return impl_->usable();
}

namespace {
std::string Hex(const unsigned char* digest, unsigned int length) {
  // Lower-case hex, two digits per byte, high half first.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}
}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty string answers a failed digest.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return {};
  }
  return Hex(digest, length);
}

std::optional<std::string> FileSha256Hex(const fs::path& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer, and O_NOCTTY
  // keeps a terminal from becoming the process's controlling terminal.
  platform::os::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return std::nullopt;
  }
  // The file is read in 1 MiB chunks, so it is hashed without being held in memory.
  std::vector<char> chunk(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
    // A read interrupted by a signal is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(n)) != 1) {
      return std::nullopt;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return Hex(digest, length);
}

}  // namespace app
