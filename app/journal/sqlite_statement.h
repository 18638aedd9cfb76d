#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the journal's SQL files share: a failure's words and a prepared statement.
namespace app::journal_sql {

// An SQLite failure: its code and the connection's words for it.
struct DbError {
  int code = SQLITE_OK;
  std::string what;
};

// A prepared statement of the journal's connection, finalised with its owner.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql, DbError& error) {
    const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (code != SQLITE_OK) error = {code, sqlite3_errmsg(db)};
  }
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    if (this != &o) {
      sqlite3_finalize(stmt_);
      stmt_ = std::exchange(o.stmt_, nullptr);
    }
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

  void BindInt(int at, std::int64_t value) { sqlite3_bind_int64(stmt_, at, value); }
  // The bytes are copied at once: the caller's text need not outlive the bind.
  void BindBytes(int at, std::string_view bytes) {
    sqlite3_bind_blob64(stmt_, at, bytes.empty() ? "" : bytes.data(), bytes.size(),
                        SQLITE_TRANSIENT);
  }
  void BindText(int at, std::string_view text) {
    sqlite3_bind_text64(stmt_, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  std::string ColumnBytes(int at) const {
    const void* data = sqlite3_column_blob(stmt_, at);
    const int size = sqlite3_column_bytes(stmt_, at);
    return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
  }
  std::optional<std::string> OptionalBytes(int at) const {
    if (sqlite3_column_type(stmt_, at) == SQLITE_NULL) return std::nullopt;
    return ColumnBytes(at);
  }
  std::int64_t ColumnInt(int at) const { return sqlite3_column_int64(stmt_, at); }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace app::journal_sql
