// A run's rows handed to the window: 2,000 rows from a worker thread, one every 0.3 ms as a fast
// network brings them, on a headless screen that shows a frame every 16 ms: the run's own
// hand-off (keywords read in one step, results queued and taken once a frame) against the pair
// per row it replaced (one waited step writing the row and reading the next keyword, one queued
// step showing it), both in the same run. Reports the process CPU and the worker's time spent
// handing off as ratios of the former to the latter ("cpu_x_waited", "worker_x_waited"), and
// each one's CPU per row and window steps and titles per 1,000 rows. Run by hand.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/query/fake_keyword_list.h"
#include "app/query/query_run_window.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "web/pump_wait.h"

namespace {

namespace os = platform::os;
using std::chrono::microseconds;

constexpr int kRows = 2000;
constexpr microseconds kRowSpacing{300};

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

os::headless::HeadlessOptions PacedScreen() {
  os::headless::HeadlessOptions options;
  options.frame_interval = std::chrono::milliseconds(16);
  options.record_layered_frames = false;
  return options;
}

struct Screen {
  Screen() {
    std::vector<std::string> keywords;
    for (int i = 1; i <= kRows; ++i) keywords.push_back("keyword " + std::to_string(i));
    list.Import(keywords);
  }
  // Handles the window's messages until `done` holds; answers the handling thread's CPU time.
  template <class Done>
  double Pump(const Done& done) {
    timespec start{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    while (!done()) {
      desktop.msg_wait_for_multiple_objects({}, 1, 0xFF);
      web::DispatchPendingMessages(desktop);
    }
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  }

  os::SteadyClock clock;
  os::headless::HeadlessDisplay display{PacedScreen()};
  os::Desktop desktop{display, clock};
  app::testing_support::FakeKeywordList list{desktop};
};

enum class HandOff { kQueued, kWaitedSteps };

// One run of every row; answers the worker's seconds spent handing off.
double Run(Screen& screen, HandOff hand_off) {
  app::testing_support::FakeKeywordList& list = screen.list;
  auto ledger = std::make_shared<app::QueryRunLedger>();
  ledger->current_run = 1;
  ledger->engines_running = 1;
  app::QueryRunWindow window(list, ledger, 1, &screen.desktop);
  std::vector<int> rows;
  for (int i = 1; i <= kRows; ++i) rows.push_back(i);
  std::atomic<bool> done{false};
  double handing = 0;
  std::thread worker([&] {
    app::RunKeywords keywords(window, rows);
    std::string keyword = list.GetKeyword(1);
    for (int i = 0; i < kRows; ++i) {
      std::this_thread::sleep_for(kRowSpacing);  // the page being fetched
      const int row = rows[static_cast<std::size_t>(i)];
      const auto start = std::chrono::steady_clock::now();
      const app::RunProgress progress{.done = i + 1, .total = kRows};
      if (hand_off == HandOff::kQueued) {
        keywords.Get(static_cast<std::size_t>(i), keyword);
        window.QueueRow(
            row, progress,
            app::QueryRunWindow::RowResult{
                .keyword = keyword, .count = "12,345,678", .outcome = app::RowOutcome::count_read});
      } else {
        list.OnWindowThread([&] {
          if (list.GetKeyword(row) == keyword) {
            list.SetCount(row, "12,345,678", app::RowOutcome::count_read);
          }
          keyword = list.GetKeyword(row + 1);
        });
        list.PostToWindowThread([&list, row, progress] {
          list.EnsureVisible(row);
          list.SetTitle(app::QueryTitle(std::pair{progress.done, progress.total}));
        });
      }
      handing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    window.Finish();
    done = true;
  });
  screen.Pump([&] { return done.load(); });
  worker.join();
  return handing;
}

// Both ways in every iteration, one after the other, so a load on the machine weighs on both.
void BM_QueuedAgainstWaitedSteps(benchmark::State& state) {
  struct Tally {
    double cpu = 0;
    double handing = 0;
    int steps = 0;
    std::size_t titles = 0;
  };
  Screen screen;
  Tally queued, waited;
  std::int64_t rows = 0;
  const auto measure = [&](HandOff hand_off, Tally& tally) {
    const int steps_before = screen.list.steps;
    const std::size_t titles_before = screen.list.titles.size();
    const double start = ProcessSeconds();
    tally.handing += Run(screen, hand_off);
    tally.cpu += ProcessSeconds() - start;
    tally.steps += screen.list.steps - steps_before;
    tally.titles += screen.list.titles.size() - titles_before;
  };
  for (auto _ : state) {
    measure(HandOff::kWaitedSteps, waited);
    measure(HandOff::kQueued, queued);
    rows += kRows;
  }
  const auto per_1000_rows = [&](double total) { return total * 1000 / static_cast<double>(rows); };
  state.counters["cpu_x_waited"] = queued.cpu / waited.cpu;
  state.counters["worker_x_waited"] = queued.handing / waited.handing;
  state.counters["cpu_us_per_row_queued"] = per_1000_rows(queued.cpu) * 1e3;
  state.counters["cpu_us_per_row_waited"] = per_1000_rows(waited.cpu) * 1e3;
  state.counters["steps_per_1000_rows_queued"] = per_1000_rows(queued.steps);
  state.counters["steps_per_1000_rows_waited"] = per_1000_rows(waited.steps);
  state.counters["titles_per_1000_rows_queued"] = per_1000_rows(static_cast<double>(queued.titles));
  state.counters["titles_per_1000_rows_waited"] = per_1000_rows(static_cast<double>(waited.titles));
}
BENCHMARK(BM_QueuedAgainstWaitedSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
