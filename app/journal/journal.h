#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"
#include "app/search/engine_description.h"

namespace app {

// One engine's result of a row: the count text and the outcome of the last ask, how many
// requests that ask took, and what the engine last answered.
struct JournalResult {
  std::string count{};
  RowOutcome outcome = RowOutcome::not_queried;
  int attempts = 0;
  RowAnswer answer{};
  friend bool operator==(const JournalResult&, const JournalResult&) = default;
};

// One row of a journalled run, as the list shows it: the keyword (code page 936) and the first
// engine's result; the other engines' results follow in `more`, in the order they were asked
// for.
struct JournalRow {
  std::string keyword;
  std::string count{};
  RowOutcome outcome = RowOutcome::not_queried;
  int attempts = 0;
  std::vector<JournalResult> more{};
  RowAnswer answer{};
  friend bool operator==(const JournalRow&, const JournalRow&) = default;

  // Engine `engine`'s outcome (0: the first).
  RowOutcome OutcomeOf(std::size_t engine) const {
    if (engine == 0) return outcome;
    return engine <= more.size() ? more[engine - 1].outcome : RowOutcome::not_queried;
  }
};

// How a run was asked, as the command line records it, so a run is continued only by the same
// query; none where it was not recorded (a list imported in the window, an older journal).
struct JournalQuery {
  std::optional<std::string> query_template{};  // UTF-8
  std::optional<std::string> engines{};         // the engines' names in order, "," between
  std::optional<std::string> shard{};           // "K/N"; none: every row ("0/1")
  friend bool operator==(const JournalQuery&, const JournalQuery&) = default;
};

// A run: one import of a keyword file and every result recorded for its rows since.
struct JournalRun {
  std::int64_t id = 0;
  std::string source_name;    // the keyword file's name, without its folder
  std::string source_sha256;  // of the file's bytes, 64 lower-case hex digits
  std::int64_t imported_unix_ms = 0;
  JournalQuery query;
  std::vector<JournalRow> rows;  // row 1 first
};

// A row whose last ask gave neither a count, a page saying there is none, nor a page without
// one: it is worth asking again.
bool IsFailedOutcome(RowOutcome outcome);
// The numbers (from 1) of a run's rows still not asked, or failed, by engine `engine` (0: the
// first), in list order.
std::vector<int> RowsNotQueried(std::span<const JournalRow> rows, std::size_t engine = 0);
std::vector<int> FailedRows(std::span<const JournalRow> rows, std::size_t engine = 0);

// What kept the journal from working. The program goes on either way.
enum class JournalFault {
  unavailable,  // cannot be opened, read or written: the program goes on without a journal
  in_use,       // another shoulu holds it: this one goes on without a journal
  damaged,      // the file was damaged: moved aside, a fresh journal goes on in its place
};
struct JournalNotice {
  JournalFault fault = JournalFault::unavailable;
  std::string message;  // one line for the standard error, naming the file and what was wrong
};

struct JournalOptions {
  std::filesystem::path path;
  // Told once per fault, on the thread that met it (a run's worker, say).
  std::function<void(const JournalNotice&)> on_notice{};
  // Runs kept; the oldest beyond go when a run is recorded.
  int keep_runs = 20;
};

// The run journal: an SQLite file (write-ahead log) that keeps the last runs, each row's
// result committed as it arrives, so a crash loses at most the rows still in flight. One
// process holds a journal at a time. Every member may be called from any thread. After a fault
// the journal says so once and every later call does nothing (answers none or false).
class Journal {
 public:
  // $XDG_STATE_HOME/shoulu/journal.sqlite3, or ~/.local/state/shoulu/journal.sqlite3 when that
  // is unset or not an absolute path.
  static std::filesystem::path DefaultPath();

  // Opens the journal, making its folder and file as needed, and brings an older file's tables
  // up to date. A damaged file is moved aside as `<name>.corrupt-<time>` and a fresh one
  // started. None (after telling options.on_notice) when there is no usable journal.
  static std::unique_ptr<Journal> Open(JournalOptions options);

  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Records a new run of `keywords` in order, every row not yet asked. Its id, or none on a
  // fault.
  std::optional<std::int64_t> RecordRun(std::span<const std::string> keywords,
                                        std::string_view source_name,
                                        std::string_view source_sha256,
                                        const JournalQuery& query = {});
  // The same for an import: the run's id at once, the file's SHA-256 taken and the run written
  // on a thread of the journal's, so the window does not wait for it. Every later call waits
  // until it is written.
  std::optional<std::int64_t> RecordRunLater(std::vector<std::string> keywords,
                                             std::string source_name, std::filesystem::path source);
  // Commits engine `engine`'s result of row `row` (from 1) of run `run` before it returns; the
  // other engines' results of the row stay as they are. `answer`: the HTTP status and the reason
  // of a failure, kept beside the result. False when the run or row is not in the journal, or on
  // a fault.
  bool RecordRowResult(std::int64_t run, int row, std::string_view count, RowOutcome outcome,
                       int attempts, std::string_view engine = kBaiduEngineName,
                       const RowAnswer& answer = {});

  // The newest run, with all its rows and the results of `engines` (by name, the first in the
  // rows' own fields; none given: Baidu's); none when there is none (or on a fault).
  std::optional<JournalRun> LoadLatestRun(std::span<const std::string> engines = {});
  std::optional<JournalRun> LoadRun(std::int64_t run, std::span<const std::string> engines = {});
  // The newest run imported from a file of these bytes; given a shard ("K/N"), the newest of
  // that shard (a run without one counts as "0/1").
  std::optional<std::int64_t> FindLatestRun(std::string_view source_sha256,
                                            std::optional<std::string_view> shard = std::nullopt);
  // The row numbers of a run still not asked, or failed, by an engine, in list order.
  std::vector<int> RowsNotQueried(std::int64_t run, std::string_view engine = kBaiduEngineName);
  std::vector<int> FailedRows(std::int64_t run, std::string_view engine = kBaiduEngineName);
  // The ids of the runs kept, newest first.
  std::vector<std::int64_t> Runs();

  const std::filesystem::path& path() const;
  bool usable() const;

  class Impl;

 private:
  explicit Journal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// SHA-256 as 64 lower-case hex digits: of bytes, and of a whole file's bytes (none when the
// file cannot be read).
std::string Sha256Hex(std::string_view bytes);
std::optional<std::string> FileSha256Hex(const std::filesystem::path& path);

}  // namespace app
