/*
 * Runs the keyword list against one or more search engines, each as its own query run, and passes
 * results, pages, cool-downs, halts, egress counts and pace changes to the caller's callbacks.
 * RunKeywords builds a headless desktop and a clock, and reads the proxy environment once. It then
 * makes an EngineRun for each engine that has rows to ask, and works them on the calling thread or
 * on one thread each. Every callback except on_page runs under one shared mutex, so the caller
 * gets them one at a time; halts are counted in shared atomics that decide how the run ended.
 */
#include "app/cli/cli_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/cli/cli_run_list.h"
#include "app/query/query_worker.h"
#include "app/search/engine_catalog.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/thread.h"
#include "platform/unicode/utf16.h"

namespace app::cli {
namespace {

// The engines' runs that halted. An engine whose pages cannot be read any more halts alone; a
// halt on blocks or an outage halts the whole run.
struct Halts {
  // Counted from each engine's thread without the lock, hence atomic; read only after every thread
  // has joined.
  std::atomic<int> engines{0};
  std::atomic<bool> whole_run{false};
};

// One engine's run over the keywords, its results told under the shared lock.
class EngineRun {
 public:
  // Members are built in declaration order, and MakeRun reads attempts_.size() and list_, so run_
  // must stay declared after them.
  EngineRun(platform::os::Desktop& desktop, const QueryEnvironment& environment,
            const std::vector<std::string>& keywords, const CliRunOptions& options, int engine,
            std::mutex& told, Halts& halts)
      : attempts_(keywords.size()),
        answers_(keywords.size()),
        list_(keywords,
              [this, &options, &told, engine](int row, std::string_view count, RowOutcome outcome) {
                // The list reports rows by 0-based index; the attempts and answer come from what
                // the run's own on_row stored for that row just before, on the same thread.
                if (!options.on_row) return;
                const std::lock_guard lock(told);
                const auto at = static_cast<std::size_t>(row);
                options.on_row(engine, row, count, outcome, attempts_[at], answers_[at]);
              }),
        run_(MakeRun(desktop, environment, options, engine, told, halts)) {}

  void Work() { QueryWorker(run_); }

 private:
  QueryRun MakeRun(platform::os::Desktop& desktop, const QueryEnvironment& environment,
                   const CliRunOptions& options, int engine, std::mutex& told, Halts& halts) {
    auto ledger = std::make_shared<QueryRunLedger>();
    ledger->current_run = 1;
    QueryRunOptions run_options{
        .settings = options.settings,
        // Told on the asking thread before the row's count is written on it, so the count's
        // hook reads the requests of its own ask.
        .on_row =
            [this, &options, engine](const RowReport& report) {
              // The run numbers rows from 1, so row 1 lands at place 0; a row past the keywords is
              // ignored.
              const auto at = static_cast<std::size_t>(report.row - 1);
              if (at >= attempts_.size()) return;
              // Unlike the other callbacks, on_page is called without the shared lock.
              if (options.on_page && report.page != nullptr) {
                options.on_page(engine, report.row - 1, report.outcome, report.count, *report.page);
              }
              attempts_[at] = report.attempts;
              answers_[at] = report.answer;
            },
        .on_cool_down =
            [&options, &told, engine](std::chrono::milliseconds length) {
              if (!options.on_cool_down) return;
              const std::lock_guard lock(told);
              options.on_cool_down(engine, length);
            },
        .on_cool_down_end =
            [&options, &told, engine] {
              if (!options.on_cool_down_end) return;
              const std::lock_guard lock(told);
              options.on_cool_down_end(engine);
            },
        .on_halt =
            [&options, &told, &halts, engine](std::u16string_view notice, HaltCause cause) {
              // Counted before the caller is told, and even with no on_halt, so the run's end is
              // decided the same way; only a layout halt leaves the other engines going.
              ++halts.engines;
              if (cause != HaltCause::layout) halts.whole_run = true;
              if (!options.on_halt) return;
              const std::lock_guard lock(told);
              options.on_halt(engine, platform::unicode::Utf16ToUtf8(notice), cause);
            },
        .on_egresses =
            [&options, &told](const EgressCounts& counts) {
              if (!options.on_egresses) return;
              const std::lock_guard lock(told);
              options.on_egresses(counts.working, counts.cooling, counts.retired);
            },
        .on_pace =
            [&options, &told, engine](const std::string& egress, int rows_per_minute) {
              if (!options.on_pace) return;
              const std::lock_guard lock(told);
              options.on_pace(engine, egress, rows_per_minute);
            },
    };
    // An engine_rows entry is optional per engine; an engine beyond the list asks every keyword.
    if (static_cast<std::size_t>(engine) < options.engine_rows.size()) {
      const std::vector<int>& rows = options.engine_rows[static_cast<std::size_t>(engine)];
      // Every keyword is the plain run from the top.
      if (rows.size() != attempts_.size()) {
        std::vector<int> numbers;
        for (const int index : rows) numbers.push_back(index + 1);
        run_options.rows = std::move(numbers);
      }
    }
    QueryEnvironment engine_environment = environment;
    // Without chosen engines, the shared environment and the run's default engine are used; with
    // them, engine indexes options.engines directly, and RunKeywords keeps engine within that
    // size.
    if (!options.engines.empty()) {
      const EngineDescription& description = options.engines[static_cast<std::size_t>(engine)];
      engine_environment = EngineEnvironment(environment, description);
      run_options.make_engine = [description](const std::string& home) {
        return MakeSearchEngine(description, home);
      };
      run_options.engine_title = description.title;
      run_options.engine_name = description.name;
      // Indexing is read only in a run over pages.
      if (options.settings.mode == ListMode::pages) {
        run_options.read_indexing = IndexingReader(description);
      }
    }
    return QueryRun{.desktop = desktop,
                    .window = QueryRunWindow(list_, std::move(ledger), 1),
                    .environment = std::move(engine_environment),
                    .stop = options.stop,
                    .options = std::move(run_options)};
  }

  // By row; each row's written by the one thread that asks it.
  std::vector<int> attempts_;
  std::vector<RowAnswer> answers_;
  CliKeywordList list_;
  QueryRun run_;
};

}  // namespace

RunEnd RunKeywords(std::vector<std::string> keywords, const CliRunOptions& options) {
  namespace os = platform::os;
  // The run needs a desktop only for its clock and the calling thread's message queue; a
  // headless display that never gets a window serves, and no display is opened.
  os::headless::HeadlessOptions screen;
  screen.record_layered_frames = false;
  os::headless::HeadlessDisplay display(screen);
  std::unique_ptr<os::Clock> clock;
  // Any scale but 1 gets an accelerated clock, so pauses and time-outs pass that many times
  // faster.
  if (options.time_scale == 1) {
    clock = std::make_unique<os::SteadyClock>();
  } else {
    clock = std::make_unique<os::AcceleratedClock>(options.time_scale);
  }
  os::Desktop desktop(display, *clock);
  const QueryEnvironment environment = ReadQueryEnvironment(options.settings.proxy_file);
  // Checked before any EngineRun exists, so a refused run sends nothing.
  if (!environment.proxy_problem.empty()) return RunEnd::refused;
  std::mutex told;
  Halts halts;
  // At least one engine, index 0, even with none chosen.
  const int engines = std::max<int>(1, static_cast<int>(options.engines.size()));
  std::vector<std::unique_ptr<EngineRun>> runs;
  for (int engine = 0; engine < engines; ++engine) {
    const auto at = static_cast<std::size_t>(engine);
    // An engine whose row list is given but empty gets no run at all.
    if (at < options.engine_rows.size() && options.engine_rows[at].empty()) continue;
    runs.push_back(
        std::make_unique<EngineRun>(desktop, environment, keywords, options, engine, told, halts));
  }
  // A single run works on the calling thread; several get one thread each, and all are joined
  // before the halts are read.
  if (runs.size() == 1) {
    runs.front()->Work();
  } else {
    std::vector<std::unique_ptr<os::Thread>> threads;
    for (const auto& run : runs) {
      threads.push_back(std::make_unique<os::Thread>([&run] { run->Work(); }));
    }
    for (const auto& thread : threads) thread->join();
  }
  // A stop outranks any halt; engine-only halts count as a whole halt once every run halted, e.g.
  // two engines both halted on layout changes.
  if (options.stop.stop_requested()) return RunEnd::stopped;
  if (halts.whole_run || halts.engines == static_cast<int>(runs.size())) return RunEnd::halted;
  return halts.engines > 0 ? RunEnd::engine_halted : RunEnd::finished;
}

}  // namespace app::cli
