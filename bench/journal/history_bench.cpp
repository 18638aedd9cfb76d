// The history's cost, each against a baseline in the same run:
// - BM_HistoryOfOneKeyword: what `shoulu history --keyword` reads, one keyword's 100 points out
//   of 1,000,000 (10,000 keywords), opening the journal's history included, against a bare
//   SELECT of the same rows on an open connection (x_baseline, thread time) and against that
//   SELECT made to pass over the series' key (x_without_key). history_ms: one answer in
//   milliseconds of thread time; goal at most 50.
// - BM_RecordRowWithHistory: committing 10,000 row results one by one with their points, against
//   the same journal without the history's triggers (x_baseline, thread time; the history's
//   share of recording a row).
// Run by hand.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/journal/journal.h"
#include "app/journal/journal_history.h"
#include "bench/support/scratch_folder.h"
#include "bench/support/thread_time.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeywords = 10'000;
constexpr int kPointsEach = 100;
constexpr int kRows = 10'000;

const bench_support::ScratchFolder& Scratch() {
  static const bench_support::ScratchFolder folder("shoulu-history-bench");
  return folder;
}

std::string KeywordOf(int n) {
  return "keyword-" + std::to_string(n);
}

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A journal holding 1,000,000 points: a day apart, each keyword's in the order they came.
const fs::path& MillionPoints() {
  static const fs::path path = [] {
    const fs::path file = Scratch().path / "million" / "journal.sqlite3";
    app::Journal::Open({.path = file});  // the tables, as the program makes them
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO history VALUES(CAST(? AS BLOB), CAST('{keyword}' AS BLOB), "
                       "'baidu', ?, ?, CAST(? AS BLOB), 1)",
                       -1, &insert, nullptr);
    for (int day = 0; day < kPointsEach; ++day) {
      for (int k = 0; k < kKeywords; ++k) {
        const std::string keyword = KeywordOf(k);
        const std::string count = std::to_string(1000 + day + k);
        sqlite3_bind_text(insert, 1, keyword.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1'700'000'000'000 + day * 86'400'000LL + k);
        sqlite3_bind_int64(insert, 3, day + 1);
        sqlite3_bind_text(insert, 4, count.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// The rows of a SELECT of one keyword's points into vectors, as the history hands them over.
int SelectPoints(sqlite3* db, const char* sql, const std::string& keyword) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  sqlite3_bind_blob(select, 1, keyword.data(), static_cast<int>(keyword.size()), SQLITE_STATIC);
  std::vector<std::string> counts;
  while (sqlite3_step(select) == SQLITE_ROW) {
    counts.emplace_back(static_cast<const char*>(sqlite3_column_blob(select, 5)),
                        sqlite3_column_bytes(select, 5));
  }
  sqlite3_finalize(select);
  return static_cast<int>(counts.size());
}

void BM_HistoryOfOneKeyword(benchmark::State& state) {
  const fs::path& file = MillionPoints();
  const std::string keyword = KeywordOf(kKeywords / 2);
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  constexpr const char* kBare =
      "SELECT keyword, query_template, engine, answered_unix_ms, run_id, count, outcome "
      "FROM history WHERE keyword = ?";
  constexpr const char* kWithoutKey =
      "SELECT keyword, query_template, engine, answered_unix_ms, run_id, count, outcome "
      "FROM history WHERE +keyword = ?";
  int found = 0;
  const double base =
      bench_support::SecondsPerRun([&] { found = SelectPoints(db, kBare, keyword); }, 20);
  const double without_key =
      bench_support::SecondsPerRun([&] { SelectPoints(db, kWithoutKey, keyword); }, 2);
  sqlite3_close(db);
  if (found != kPointsEach) state.SkipWithError("the bare SELECT found the wrong points");

  const double start = bench_support::ThreadSeconds();
  for (auto _ : state) {
    std::string error;
    const auto history = app::JournalHistory::Open(file, error);
    std::vector<app::HistoryPoint> points;
    if (!history || !history->ForEachPoint(
                        {.keyword = keyword},
                        [&](const app::HistoryPoint& p) { points.push_back(p); }, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (points.size() != kPointsEach) state.SkipWithError("the history found the wrong points");
  }
  const double each =
      (bench_support::ThreadSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["x_baseline"] = each / base;
  state.counters["x_without_key"] = without_key / base;
  state.counters["history_ms"] = each * 1000;
}
BENCHMARK(BM_HistoryOfOneKeyword)->Unit(benchmark::kMillisecond)->Iterations(20);

// Records kRows results of one run, each committed before the next.
double RecordRows(const fs::path& file, bool keep_history) {
  std::unique_ptr<app::Journal> journal = app::Journal::Open({.path = file});
  if (!keep_history) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "DROP TRIGGER results_into_history; DROP TRIGGER history_thinned");
    sqlite3_close(db);
  }
  std::vector<std::string> keywords;
  for (int k = 0; k < kRows; ++k) keywords.push_back(KeywordOf(k));
  const auto run = journal->RecordRun(keywords, "k.txt", "sha", {.query_template = "{keyword}"});
  const double start = bench_support::ThreadSeconds();
  for (int row = 1; row <= kRows; ++row) {
    journal->RecordRowResult(*run, row, std::to_string(row), app::RowOutcome::count_read, 1);
  }
  return bench_support::ThreadSeconds() - start;
}

void BM_RecordRowWithHistory(benchmark::State& state) {
  int n = 0;
  const auto fresh = [&n] {
    return Scratch().path / ("record-" + std::to_string(n++)) / "journal.sqlite3";
  };
  double base = 0, took = 0;
  for (auto _ : state) {
    base += RecordRows(fresh(), false);
    took += RecordRows(fresh(), true);
  }
  state.counters["x_baseline"] = took / base;
  state.counters["record_cpu_us"] = took / static_cast<double>(state.iterations()) / kRows * 1e6;
}
BENCHMARK(BM_RecordRowWithHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
