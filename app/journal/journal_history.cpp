/*
 * Reads the journal's history table through a connection that only reads. Open checks the file's
 * user_version before it hands out a JournalHistory, and that object's destructor owns the
 * connection. ForEachPoint builds one query from whichever filter fields are set and streams each
 * matching row to a callback, one series after another. PreviousCount keeps one prepared statement
 * for the object's life and rebinds it on each call to find the newest counted result of a series.
 */
#include "app/journal/journal_history.h"

#include <sqlite3.h>

#include "app/journal/count_change.h"
#include "app/journal/sqlite_statement.h"

namespace app {
namespace {

using journal_sql::DbError;
using journal_sql::Statement;

// The version of the tables that first kept history.
constexpr int kHistoryVersion = 5;
// A reader waits this long for a writer's moment of exclusive hold (a checkpoint).
constexpr int kReadBusyTimeoutMs = 2000;

// Returns the schema's user_version as decimal text, or empty text with `error` set when it cannot
// be read.
std::string UserVersion(sqlite3* db, DbError& error) {
  Statement version(db, "PRAGMA user_version", error);
  if (!version || sqlite3_step(version.get()) != SQLITE_ROW) {
    // Statement sets `error` only when preparing fails, so on a failed step the connection's own
    // code and message fill it.
    if (error.code == SQLITE_OK) error = {sqlite3_errcode(db), sqlite3_errmsg(db)};
    return {};
  }
  return std::to_string(version.ColumnInt(0));
}

}  // namespace

std::unique_ptr<JournalHistory> JournalHistory::Open(const std::filesystem::path& path,
                                                     std::string& error) {
  sqlite3* db = nullptr;
  const int code =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // A handle may still be allocated on failure, and then it carries the detailed message; it is
    // closed in either case.
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kReadBusyTimeoutMs);
  // The connection is owned before the version check, so each later return closes it through the
  // destructor.
  std::unique_ptr<JournalHistory> history(new JournalHistory(db));
  DbError failed;
  const std::string version = UserVersion(db, failed);
  if (failed.code != SQLITE_OK) {
    error = failed.what;
    return nullptr;
  }
  // A file below kHistoryVersion has no history table to read.
  if (std::stoi(version) < kHistoryVersion) {
    error = "it keeps no history yet (version " + version + ")";
    return nullptr;
  }
  return history;
}

JournalHistory::JournalHistory(sqlite3* db) : db_(db) {}

JournalHistory::~JournalHistory() {
  // The cached statement is finalised before the connection closes, so no statement of the
  // connection is left open.
  previous_.reset();
  sqlite3_close_v2(db_);
}

bool JournalHistory::ForEachPoint(const HistoryFilter& filter,
                                  const std::function<void(const HistoryPoint&)>& take,
                                  std::string& error) {
  // Only what is given is asked, so a keyword's points are found by the key's start.
  std::string sql =
      "SELECT keyword, query_template, engine, answered_unix_ms, run_id, count, outcome "
      "FROM history WHERE 1";
  // Placeholders are numbered by field, not by position. With a keyword and two engines the text
  // ends "keyword = ?1 AND engine IN (?3, ?4)" and ?2 never appears, so each bind below lands on
  // its fixed number.
  if (filter.keyword) sql += " AND keyword = ?1";
  if (filter.query_template) sql += " AND query_template = ?2";
  if (!filter.engines.empty()) {
    sql += " AND engine IN (";
    for (std::size_t i = 0; i < filter.engines.size(); ++i) {
      sql += (i == 0 ? "?" : ", ?") + std::to_string(3 + i);
    }
    sql += ")";
  }
  // The order follows the table's key, so rows come grouped by series, each series oldest first.
  sql += " ORDER BY keyword, query_template, engine, answered_unix_ms, run_id";
  DbError failed;
  Statement points(db_, sql.c_str(), failed);
  if (!points) {
    error = failed.what;
    return false;
  }
  // Keyword and template are stored as BLOBs and bound as bytes; engines are TEXT and bound as
  // text.
  if (filter.keyword) points.BindBytes(1, *filter.keyword);
  if (filter.query_template) points.BindBytes(2, *filter.query_template);
  for (std::size_t i = 0; i < filter.engines.size(); ++i) {
    points.BindText(static_cast<int>(3 + i), filter.engines[i]);
  }
  int code;
  // One point is refilled for each row, so `take` must copy whatever it keeps.
  HistoryPoint point;
  while ((code = sqlite3_step(points.get())) == SQLITE_ROW) {
    point.keyword = points.ColumnBytes(0);
    point.query_template = points.ColumnBytes(1);
    point.engine = points.ColumnBytes(2);
    point.answered_unix_ms = points.ColumnInt(3);
    point.run_id = points.ColumnInt(4);
    point.count = points.ColumnBytes(5);
    point.outcome = static_cast<RowOutcome>(points.ColumnInt(6));
    take(point);
  }
  // The loop also ends on a step error, which is reported here instead of being taken as the end
  // of the rows.
  if (code != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

std::optional<std::int64_t> JournalHistory::PreviousCount(std::string_view keyword,
                                                          std::string_view query_template,
                                                          std::string_view engine,
                                                          std::optional<std::int64_t> except_run) {
  // Walks the series back from its newest point: the first counted one answers.
  if (!previous_) {
    DbError failed;
    // The statement is prepared on first use only. If preparing fails, the empty statement stays
    // cached and every call returns none.
    previous_ = std::make_unique<Statement>(
        db_,
        "SELECT count, outcome FROM history WHERE keyword = ? AND query_template = ? AND "
        "engine = ? AND outcome IN (1, 8) AND run_id != ? "
        "ORDER BY answered_unix_ms DESC, run_id DESC",
        failed);
  }
  Statement& previous = *previous_;
  if (!previous) return std::nullopt;
  // Reset clears the previous call's bindings. Without `except_run`, 0 is bound as the run to
  // leave out.
  previous.Reset();
  previous.BindBytes(1, keyword);
  previous.BindBytes(2, query_template);
  previous.BindText(3, engine);
  previous.BindInt(4, except_run.value_or(0));
  // Rows come newest first. Rows whose count CountedNumber does not accept are passed over until
  // one yields a number.
  while (sqlite3_step(previous.get()) == SQLITE_ROW) {
    const std::optional<std::int64_t> number =
        CountedNumber(static_cast<RowOutcome>(previous.ColumnInt(1)), previous.ColumnBytes(0));
    if (number) {
      // Resetting before the return ends the statement's read, which would otherwise stay open
      // between calls while a writer works on the file.
      previous.Reset();
      return number;
    }
  }
  previous.Reset();
  return std::nullopt;
}

}  // namespace app
