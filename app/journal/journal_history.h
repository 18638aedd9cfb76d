#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"

struct sqlite3;

namespace app {
namespace journal_sql {
class Statement;
}

// The points of one keyword, asked with one query template of one engine, kept whole; older
// points are thinned to the newest of each week.
inline constexpr int kHistoryPointsKept = 1000;

// The step of the journal's tables that keeps every result of a keyword as a point in time,
// beyond the runs whose rows are kept whole: a point is written beside each result as it is
// recorded, and the results the journal holds become the first points. A keyword's points lie
// together (the key starts with it), so one keyword's answer does not read the others'. A run
// imported in the window recorded no template: its points have the empty one.
inline constexpr const char* kHistoryMigration = R"sql(
CREATE TABLE history(
  keyword BLOB NOT NULL,
  query_template BLOB NOT NULL,
  engine TEXT NOT NULL,
  answered_unix_ms INTEGER NOT NULL,
  run_id INTEGER NOT NULL,
  count BLOB NOT NULL,
  outcome INTEGER NOT NULL,
  PRIMARY KEY (keyword, query_template, engine, answered_unix_ms, run_id)) WITHOUT ROWID;
INSERT OR REPLACE INTO history(keyword, query_template, engine, answered_unix_ms, run_id, count,
                               outcome)
  SELECT r.keyword, coalesce(u.query_template, x''), s.engine,
         coalesce(s.answered_unix_ms, u.imported_unix_ms), s.run_id, s.count, s.outcome
  FROM results s JOIN rows r ON r.run_id = s.run_id AND r.row = s.row
                 JOIN runs u ON u.id = s.run_id
  WHERE s.outcome != 0;
CREATE TRIGGER results_into_history AFTER INSERT ON results WHEN NEW.outcome != 0
BEGIN
  INSERT OR REPLACE INTO history(keyword, query_template, engine, answered_unix_ms, run_id,
                                 count, outcome)
    SELECT r.keyword, coalesce(u.query_template, x''), NEW.engine,
           coalesce(NEW.answered_unix_ms, u.imported_unix_ms), NEW.run_id, NEW.count,
           NEW.outcome
    FROM rows r JOIN runs u ON u.id = r.run_id
    WHERE r.run_id = NEW.run_id AND r.row = NEW.row;
END;
-- Past the newest 1,000 points of a series only the newest of each week (604,800,000 ms) stays;
-- a series of fewer points is only counted up to its 1,001st.
CREATE TRIGGER history_thinned AFTER INSERT ON history
WHEN EXISTS (
  SELECT 1 FROM history
  WHERE keyword = NEW.keyword AND query_template = NEW.query_template AND engine = NEW.engine
  LIMIT 1 OFFSET 1000)
BEGIN
  DELETE FROM history
  WHERE keyword = NEW.keyword AND query_template = NEW.query_template AND engine = NEW.engine
    AND answered_unix_ms < (
      SELECT answered_unix_ms FROM history
      WHERE keyword = NEW.keyword AND query_template = NEW.query_template
        AND engine = NEW.engine
      ORDER BY answered_unix_ms DESC LIMIT 1 OFFSET 999)
    AND answered_unix_ms NOT IN (
      SELECT max(answered_unix_ms) FROM history
      WHERE keyword = NEW.keyword AND query_template = NEW.query_template
        AND engine = NEW.engine
        AND answered_unix_ms < (
          SELECT answered_unix_ms FROM history
          WHERE keyword = NEW.keyword AND query_template = NEW.query_template
            AND engine = NEW.engine
          ORDER BY answered_unix_ms DESC LIMIT 1 OFFSET 999)
      GROUP BY answered_unix_ms / 604800000);
END;
)sql";

// One result of a keyword at its time.
struct HistoryPoint {
  std::string keyword;         // code page 936
  std::string query_template;  // as the run recorded it; empty: not recorded
  std::string engine;
  std::int64_t answered_unix_ms = 0;
  std::int64_t run_id = 0;
  std::string count;  // code page 936
  RowOutcome outcome = RowOutcome::not_queried;
};

// Which points to read; what is not given lets every point through.
struct HistoryFilter {
  std::optional<std::string> keyword{};  // code page 936
  std::optional<std::string> query_template{};
  std::vector<std::string> engines{};  // none: every engine
};

// The history of the run journal, read through a connection of its own that only reads, so it
// can be asked while a run writes the file.
class JournalHistory {
 public:
  // None, with `error` naming what was wrong, when the file cannot be read or keeps no history
  // yet (no shoulu that keeps one has opened it).
  static std::unique_ptr<JournalHistory> Open(const std::filesystem::path& path,
                                              std::string& error);
  ~JournalHistory();
  JournalHistory(const JournalHistory&) = delete;
  JournalHistory& operator=(const JournalHistory&) = delete;

  // Hands every point the filter lets through to `take`, a series (keyword, template, engine)
  // after the other, each oldest first. False, with `error` said, when reading fails.
  bool ForEachPoint(const HistoryFilter& filter,
                    const std::function<void(const HistoryPoint&)>& take, std::string& error);

  // The newest counted result (see CountedNumber) of a keyword asked with a template of an
  // engine, leaving out the results of run `except_run`; none when there is none.
  std::optional<std::int64_t> PreviousCount(std::string_view keyword,
                                            std::string_view query_template,
                                            std::string_view engine,
                                            std::optional<std::int64_t> except_run = std::nullopt);

 private:
  explicit JournalHistory(sqlite3* db);
  sqlite3* db_;
  std::unique_ptr<journal_sql::Statement> previous_;  // prepared once, asked for each row
};

}  // namespace app
