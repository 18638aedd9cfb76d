// The run journal's cost where a person would feel it, each against a baseline in the same run:
// - BM_ImportWithJournal: the whole import of a 1,000,000-line keyword file as the button runs
//   it, with the journal recording the run, against the same import without a journal
//   (x_baseline, thread time; goal at most 1.3).
// - BM_RecordRowAgainstLocalRequest: committing 10,000 row results one by one, against a result
//   request to a local TLS server (x_local_request: one row's record as a multiple of one
//   request, wall time; goal: negligible; record_cpu_us: a row's record in CPU time).
// - BM_RestoreAgainstBareSelect: loading a 1,000,000-row run, against a bare SELECT of the same
//   rows into vectors (x_baseline, thread time; goal at most 2).
// Run by hand.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/journal/journal.h"
#include "app/startup/globals.h"
#include "app/window/import_action.h"
#include "app/window/run_journal.h"
#include "bench/support/scratch_folder.h"
#include "bench/support/thread_time.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "platform/net/internet_session.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/window_styles.h"
#include "support/http_test_server.h"
#include "web/code_page_text.h"
#include "web/timed_http_request.h"

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

// Every benchmark here checks its result against this count: the import's rows, the restored run's
// rows and the number of keywords recorded for the restore.
constexpr int kLines = 1'000'000;

// Made on the first call and shared by every benchmark in the process; the keyword file and each
// benchmark's journal live under its path.
const bench_support::ScratchFolder& Scratch() {
  static const bench_support::ScratchFolder folder("shoulu-journal-bench");
  return folder;
}

std::vector<std::string> Keywords() {
  std::vector<std::string> words;
  for (const char* word : {"关键词", "收录", "百度搜索", "手机", "seo", "价格", "怎么样", "教程"}) {
    words.push_back(web::Utf8ToGbk(word));
  }
  std::vector<std::string> keywords;
  // Reserving up front keeps a million push_backs from regrowing the vector.
  keywords.reserve(kLines);
  for (int line = 0; line < kLines; ++line) {
    keywords.push_back(words[line % 8] + words[(line / 8) % 8] + std::to_string(line % 1000));
  }
  return keywords;
}

// The file is written on the first call only. Binary mode keeps each "\r\n" as written, and the
// stream is closed when the lambda returns, before anyone reads the file.
const fs::path& KeywordFile() {
  static const fs::path path = [] {
    const fs::path file = Scratch().path / "keywords.txt";
    std::ofstream out(file, std::ios::binary);
    for (const std::string& keyword : Keywords()) out << keyword << "\r\n";
    return file;
  }();
  return path;
}

// The program's window on a virtual screen with the keyword list and the import button.
struct ProgramWindow {
  // CreateGlobals comes first because MainHost, KeywordList and ImportButton are its globals.
  // ProgramDesktop and MainWindow are set because the import reaches the window through them.
  ProgramWindow() {
    app::CreateGlobals();
    directui::InitFramework(desktop);
    app::ProgramDesktop = &desktop;
    desktop.register_class({.name = "JournalBench"});
    window = desktop.create_window({.class_name = "JournalBench",
                                    .style = os::WS_VISIBLE,
                                    .position = os::Point{50, 50},
                                    .size = os::Size{383, 343}});
    app::MainWindow = window;
    app::MainHost->Attach(desktop, window, {.caption_flags = 0});
    app::KeywordList->Create(app::MainHost->window, 12, 30, 359, 257, {.style = 0});
    for (int column = 0; column < 3; ++column) app::KeywordList->AddColumn("c", {.width = 100});
    app::ImportButton->Create(app::MainHost->window, 12, 292, 80, 40, "import");
  }
  // The run journal is closed while the window and globals still exist. The global pointers are
  // cleared so none is left pointing at this object's desktop after it is destroyed.
  ~ProgramWindow() {
    app::CloseRunJournal();
    desktop.destroy_window(window);
    app::ReleaseGlobals();
    app::ProgramDesktop = nullptr;
    app::MainWindow = {};
  }

  // Declared before desktop, which is built from them, so they are constructed first and destroyed
  // last.
  os::headless::HeadlessDisplay display;
  os::SteadyClock clock;
  os::Desktop desktop{display, clock};
  os::Window window{};
};

// The baseline is timed before OpenRunJournal, so only the timed loop records into the journal.
// With base 0.8 s and three iterations taking 3.0 s, x_baseline is 3.0 / 3 / 0.8 = 1.25.
void BM_ImportWithJournal(benchmark::State& state) {
  ProgramWindow program;
  const std::string file = KeywordFile().string();
  const auto without = [&] { app::ImportKeywordFile(file); };
  const double base = bench_support::SecondsPerRun(without, 2);
  app::OpenRunJournal(Scratch().path / "import" / "journal.sqlite3");
  const double start = bench_support::ThreadSeconds();
  for (auto _ : state) app::ImportKeywordFile(file);
  const double took = bench_support::ThreadSeconds() - start;
  // Only the list left by the last iteration is checked.
  if (app::KeywordList->GetRowCount() != kLines) state.SkipWithError("the import lost rows");
  state.counters["x_baseline"] = took / static_cast<double>(state.iterations()) / base;
}
BENCHMARK(BM_ImportWithJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds since the steady clock's epoch; only differences between two readings mean anything.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The response is padded with 20,000 spaces so each request carries a body. AddTrustedAuthority
// lets the client accept the local server's certificate.
void BM_RecordRowAgainstLocalRequest(benchmark::State& state) {
  constexpr int kRows = 10'000;
  constexpr int kRequests = 200;
  test_support::HttpTestServer server{{.tls = true}};
  server.On("/s", test_support::ScriptedResponse::Text(
                      "<html>百度为您找到相关结果约1,234个</html>" + std::string(20'000, ' ')));
  platform::net::AddTrustedAuthority(server.AuthorityPem());
  os::headless::HeadlessDisplay display;
  os::SteadyClock clock;
  os::Desktop desktop{display, clock};
  std::string address = server.BaseUrl() + "/s?wd=k";
  // The request before the clock starts opens the connection, so the 200 timed requests measure
  // only requests on the open connection.
  web::TimedHttpRequest(desktop, address, {.conversion = 1});  // the connection made once
  double start = WallSeconds();
  for (int i = 0; i < kRequests; ++i) web::TimedHttpRequest(desktop, address, {.conversion = 1});
  const double per_request = (WallSeconds() - start) / kRequests;

  auto journal = app::Journal::Open({.path = Scratch().path / "rows" / "journal.sqlite3"});
  if (!journal) return state.SkipWithError("no journal");
  // One run of kRows identical keywords; every iteration records rows 1 to kRows of this same run.
  const auto run = journal->RecordRun(std::vector<std::string>(kRows, "keyword"), "k.txt", "0");
  double recording = 0;
  double recording_cpu = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    start = WallSeconds();
    const double start_cpu = bench_support::ThreadSeconds();
    for (int row = 1; row <= kRows; ++row) {
      journal->RecordRowResult(*run, row, "1234567", app::RowOutcome::count_read, 1);
    }
    recording_cpu += bench_support::ThreadSeconds() - start_cpu;
    recording += WallSeconds() - start;
    rows += kRows;
  }
  // Wall time per row, summed over all iterations. For example, 0.5 s for 30,000 rows is about
  // 16.7 µs.
  state.counters["record_us"] = recording / static_cast<double>(rows) * 1e6;
  // The same in the recording thread's CPU time (the kernel's share included), which the
  // machine's other work disturbs less.
  state.counters["record_cpu_us"] = recording_cpu / static_cast<double>(rows) * 1e6;
  state.counters["request_us"] = per_request * 1e6;
  // A row's wall time over one request's; 16.7 µs against a 500 µs request gives about 0.033.
  state.counters["x_local_request"] = recording / static_cast<double>(rows) / per_request;
}
BENCHMARK(BM_RecordRowAgainstLocalRequest)->Unit(benchmark::kMillisecond)->Iterations(3);

// One row as the baseline reads it, with an empty count and zero outcome and attempts where the
// row has no result.
struct BareRow {
  std::string keyword, count;
  int outcome, attempts;
};

// The LEFT JOIN keeps rows that have no baidu result, with coalesce filling in the defaults. So
// every row comes back once, in run and row order, as the restore returns them.
std::vector<BareRow> BareSelect(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT r.keyword, coalesce(s.count, x''), coalesce(s.outcome, 0), "
                     "coalesce(s.attempts, 0) FROM rows r LEFT JOIN results s ON s.run_id = "
                     "r.run_id AND s.row = r.row AND s.engine = 'baidu' ORDER BY r.run_id, r.row",
                     -1, &stmt, nullptr);
  std::vector<BareRow> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    rows.push_back({std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                sqlite3_column_bytes(stmt, 0)),
                    std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 1)),
                                sqlite3_column_bytes(stmt, 1)),
                    sqlite3_column_int(stmt, 2), sqlite3_column_int(stmt, 3)});
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// Results are recorded for rows 1, 4, 7 and so on (333,334 rows), so the load covers rows with and
// without a result.
void BM_RestoreAgainstBareSelect(benchmark::State& state) {
  const fs::path path = Scratch().path / "restore" / "journal.sqlite3";
  {
    // The inner scope closes this journal before BareSelect opens the file read-only.
    auto journal = app::Journal::Open({.path = path});
    if (!journal) return state.SkipWithError("no journal");
    const auto run = journal->RecordRun(Keywords(), "k.txt", "0");
    for (int row = 1; row <= kLines; row += 3) {
      journal->RecordRowResult(*run, row, std::to_string(row), app::RowOutcome::count_read, 1);
    }
  }
  const double base =
      bench_support::SecondsPerRun([&] { benchmark::DoNotOptimize(BareSelect(path)); }, 2);
  auto journal = app::Journal::Open({.path = path});
  const double start = bench_support::ThreadSeconds();
  for (auto _ : state) {
    // Each iteration loads the run again, and a short or missing run marks the benchmark as
    // failed.
    const auto run = journal->LoadLatestRun();
    if (!run || run->rows.size() != kLines) state.SkipWithError("the run came back short");
  }
  const double took = bench_support::ThreadSeconds() - start;
  state.counters["x_baseline"] = took / static_cast<double>(state.iterations()) / base;
}
BENCHMARK(BM_RestoreAgainstBareSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
