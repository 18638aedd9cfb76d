#include "app/cli/cli_main.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/cli_input.h"
#include "app/cli/cli_journal.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_plan.h"
#include "app/cli/cli_progress.h"
#include "app/cli/cli_run.h"
#include "app/cli/cli_run_journal.h"
#include "app/cli/cli_signals.h"
#include "app/journal/count_change.h"
#include "app/journal/journal.h"
#include "app/keywords/indexed_share.h"
#include "app/pages/page_keeper.h"
#include "app/search/engine_catalog.h"
#include "app/search/list_mode.h"
#include "app/search/page_address.h"
#include "app/search/run_engines.h"
#include "app/settings/settings_file.h"
#include "platform/net/internet_session.h"
#include "web/code_page_text.h"

namespace app::cli {
namespace {

// SHOULU_TIME_SCALE: pauses and time-outs pass this many times faster (for tests); 1 without it.
double TimeScale() {
  const char* text = std::getenv("SHOULU_TIME_SCALE");
  if (text == nullptr || *text == '\0') return 1;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  if (*end != '\0' || !(scale >= 1 && scale <= 10000)) {
    std::fprintf(stderr, "shoulu: SHOULU_TIME_SCALE %s is not a number from 1 to 10000; ignored\n",
                 text);
    return 1;
  }
  return scale;
}

int ExitStatusOf(RunEnd end, bool signalled, const std::vector<ExportRow>& rows) {
  if (signalled || end == RunEnd::stopped) return kExitInterrupted;
  if (end == RunEnd::halted) return kExitHalted;
  if (end == RunEnd::refused) return kExitProxyUnusable;
  if (end == RunEnd::engine_halted) return kExitSomeFailed;
  for (const ExportRow& row : rows) {
    if (IsFailedOutcome(row.outcome)) return kExitSomeFailed;
    for (const EngineCell& cell : row.more) {
      if (IsFailedOutcome(cell.outcome)) return kExitSomeFailed;
    }
  }
  return kExitAllPages;
}

// The engines the settings name, among the engine files'. An unknown name given with
// --engines is a usage error; one from the settings file is said and Baidu asked instead.
std::optional<std::vector<EngineDescription>> ChosenEngines(const CliOptions& options,
                                                            const QuerySettings& settings) {
  const bool flag = std::any_of(options.settings.begin(), options.settings.end(),
                                [](const auto& setting) { return setting.first == "engines"; });
  if (flag) {
    const EngineChoice choice = ChooseEngines(KnownEngines(), settings.engines);
    if (choice.error.empty()) return choice.engines;
    std::fprintf(stderr, "shoulu: --engines %s: %s\nTry 'shoulu --help' for the flags.\n",
                 FormatQuerySetting(settings, "engines").c_str(), choice.error.c_str());
    return std::nullopt;
  }
  return RunEngines(settings, [](const std::string& line) {
    std::fprintf(stderr, "shoulu: %s\n", line.c_str());
  });
}

// Gives each row the previous counted result of each engine from the journal's history, and
// names on standard error every count that fell by more than `alert_drop` percent. True when
// one did.
bool ComparePrevious(std::vector<ExportRow>& rows, const std::vector<std::string>& engines,
                     const CliOptions& options, CliJournal& journal) {
  if (!journal.KeepsHistory()) {
    std::fprintf(stderr,
                 "shoulu: %s: the journal's history cannot be read; no count has one before "
                 "it\n",
                 options.compare ? "--compare" : "--alert-drop");
  }
  bool fell = false;
  for (ExportRow& row : rows) {
    for (std::size_t e = 0; e < engines.size(); ++e) {
      EngineCell first{.count = row.count, .outcome = row.outcome};
      EngineCell& cell = e == 0 ? first : row.more[e - 1];
      cell.previous = journal.PreviousCount(row.keyword, engines[e]);
      if (e == 0) row.previous = cell.previous;
      const std::optional<std::int64_t> now = CountedNumber(cell.outcome, cell.count);
      if (!options.alert_drop || !FellBeyond(cell.previous, now, *options.alert_drop)) continue;
      fell = true;
      const double percent =
          100.0 * static_cast<double>(*cell.previous - *now) / static_cast<double>(*cell.previous);
      std::fprintf(stderr, "shoulu: --alert-drop %g: %s (%s) fell from %lld to %lld, by %.1f%%\n",
                   *options.alert_drop, web::GbkToUtf8(row.keyword).c_str(), engines[e].c_str(),
                   static_cast<long long>(*cell.previous), static_cast<long long>(*now), percent);
    }
  }
  return fell;
}

// The pages worth reading again (see RunPageKeeper), kept beside the journal for `shoulu
// reparse`; none without a journalled run or with pages_kept_mb 0.
std::unique_ptr<RunPageKeeper> KeepPages(const CliJournal& journal, const QuerySettings& settings,
                                         bool quiet) {
  const std::optional<std::int64_t> run = journal.RunId();
  if (!run || settings.pages_kept_mb == 0) return nullptr;
  auto store = std::make_shared<PageStore>(PageStoreOptions{
      .bound_bytes = PagesBoundBytes(settings.pages_kept_mb),
      .on_problem =
          [quiet](const std::string& line) {
            if (!quiet) std::fprintf(stderr, "shoulu: %s\n", line.c_str());
          },
  });
  return std::make_unique<RunPageKeeper>(std::move(store), *run);
}

// The input's name as a run in the journal shows it: the file's name, or "-" for standard input.
std::string InputName(const std::string& input) {
  if (input == "-") return "-";
  return std::filesystem::path(input).filename().string();
}

// In a list of pages, the lines that are no page's address are not asked; said once.
void SayLinesNotAsked(const std::vector<std::string>& lines) {
  int count = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || IsPageAddress(lines[i])) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return;
  std::fprintf(stderr,
               "shoulu: %d line(s) are no page's address and are not asked (the first: line %zu, "
               "\"%s\")\n",
               count, first + 1, web::GbkToUtf8(lines[first]).c_str());
}

}  // namespace

bool WantsCommandLine(int argc, const char* const*) {
  return argc > 1;
}

int RunCommandLine(int argc, const char* const* argv, CliJournal* journal) {
  // Before any thread exists, so only the watcher ever takes these signals; it watches from
  // here on, so a signal while the input is read, or while a pipe waits for its reader, ends
  // the program too.
  BlockStopSignals();
  // A reader that goes away makes the write fail, which the exit status tells.
  std::signal(SIGPIPE, SIG_IGN);
  std::stop_source stop;
  StopOnSignals watcher(stop);

  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (!parsed.options) return parsed.exit_status;
  // Read while the input is, not when the first row waits for its page.
  platform::net::PrepareTrustedAuthorities();
  const CliOptions& options = *parsed.options;

  std::optional<CliInput> input = ReadCliInput(options.input, stop.get_token());
  if (!input && watcher.signalled()) {
    std::fprintf(stderr, "shoulu: interrupted while the input was read; nothing was asked\n");
    return kExitInterrupted;
  }
  if (!input) return kExitNoInput;
  std::optional<CliOutput> output = CliOutput::Open(options, stop.get_token());
  if (!output && watcher.signalled()) {
    std::fprintf(stderr, "shoulu: interrupted while the output was opened; nothing was asked\n");
    return kExitInterrupted;
  }
  if (!output) return kExitCannotCreate;

  // The settings file's [query] under the flags, which were checked when they were read.
  QuerySettings settings = ReadQuerySettings();
  for (const auto& [key, text] : options.settings) ApplyQuerySetting(settings, key, text);
  const bool auto_mode = settings.mode == ListMode::auto_detect;
  settings.mode = DecideListMode(settings.mode, input->keywords);
  if (auto_mode && settings.mode == ListMode::pages && !options.quiet) {
    std::fprintf(stderr, "shoulu: %s\n", kPagesDecidedNotice);
  }
  if (settings.mode == ListMode::pages && !options.quiet) SayLinesNotAsked(input->keywords);
  const std::optional<std::vector<EngineDescription>> engines = ChosenEngines(options, settings);
  if (!engines) return kExitUsage;
  std::vector<ExportEngine> columns;
  for (const EngineDescription& engine : *engines) {
    columns.push_back({.name = engine.name, .title = engine.title});
  }

  std::unique_ptr<CliJournal> program_journal;
  if (journal == nullptr) {
    program_journal = OpenProgramJournal(InputName(options.input), options.quiet);
    journal = program_journal.get();
  }
  RunQuery query{.query_template = settings.query_template, .engines = {}, .shard = options.shard};
  for (const EngineDescription& engine : *engines) query.engines.push_back(engine.name);
  const std::vector<std::string>& names = query.engines;
  const int row_count = static_cast<int>(input->keywords.size());
  // Only a run of the same query is continued; its rows of other shards are not this run's.
  const std::optional<CliJournal::PriorRun> prior = journal->LatestRun(input->sha256, query);
  const std::string differs = prior ? HowQueriesDiffer(*prior, query) : std::string();
  if (options.resume && !prior && !options.quiet) {
    std::fprintf(stderr, "shoulu: --resume: no earlier run of this input; every row is asked\n");
  }
  if (options.resume && prior && !differs.empty() && !options.quiet) {
    std::fprintf(stderr,
                 "shoulu: --resume: the latest run of this input was asked with %s; every row "
                 "is asked\n",
                 differs.c_str());
  }
  if (!options.resume && prior && differs.empty() && !IsFinished(*prior, row_count, query) &&
      !options.quiet) {
    std::fprintf(stderr,
                 "shoulu: an unfinished run of this input exists; --resume would continue it\n");
  }
  const CliJournal::PriorRun* kept = options.resume && prior && differs.empty() ? &*prior : nullptr;
  // Each engine keeps its own results and asks the rows it lacks.
  std::vector<RowPlan> plans;
  for (const std::string& name : names) {
    plans.push_back(PlanRows(row_count, options.shard, kept ? kept->RowsOf(name) : nullptr,
                             options.retry_failed));
  }
  const std::vector<int>& covered = plans.front().covered;
  journal->BeginRun(input->sha256, input->keywords, query, kept != nullptr);
  std::unique_ptr<RunPageKeeper> pages = KeepPages(*journal, settings, options.quiet);

  // Rows of the output by input index: every row of the shard, 未查询 until it has a result.
  std::vector<ExportRow> results(input->keywords.size());
  for (const int index : covered) {
    ExportRow& row = results[static_cast<std::size_t>(index)];
    row.id = std::to_string(index + 1);
    row.keyword = input->keywords[static_cast<std::size_t>(index)];
    row.more.resize(engines->size() - 1);
  }
  if (kept) {
    for (std::size_t e = 0; e < names.size(); ++e) {
      const CliJournal::EngineRows* rows = kept->RowsOf(names[e]);
      if (rows == nullptr) continue;
      for (const auto& [index, result] : *rows) {
        if (index < 0 || index >= row_count) continue;
        ExportRow& row = results[static_cast<std::size_t>(index)];
        if (row.id.empty()) continue;  // another shard's
        if (e == 0) {
          row.count = result.count;
          row.outcome = result.outcome;
          row.answer = result.answer;
        } else {
          row.more[e - 1] = {
              .count = result.count, .outcome = result.outcome, .answer = result.answer};
        }
      }
    }
  }
  // The rows some engine asks, in input order; each engine's are places in that list.
  std::vector<int> to_ask;
  for (const RowPlan& plan : plans)
    to_ask.insert(to_ask.end(), plan.to_ask.begin(), plan.to_ask.end());
  std::sort(to_ask.begin(), to_ask.end());
  to_ask.erase(std::unique(to_ask.begin(), to_ask.end()), to_ask.end());
  std::vector<std::vector<int>> engine_rows;
  // A step of the progress is one engine's row: engine e's come after those of the engines
  // before it.
  std::vector<int> first_step;
  int steps = 0;
  for (const RowPlan& plan : plans) {
    std::vector<int>& rows = engine_rows.emplace_back();
    for (const int index : plan.to_ask) {
      rows.push_back(
          static_cast<int>(std::lower_bound(to_ask.begin(), to_ask.end(), index) - to_ask.begin()));
    }
    first_step.push_back(steps);
    steps += static_cast<int>(plan.to_ask.size());
  }
  const auto step_of = [&engine_rows, &first_step](int engine, int nth) {
    const std::vector<int>& rows = engine_rows[static_cast<std::size_t>(engine)];
    return first_step[static_cast<std::size_t>(engine)] +
           static_cast<int>(std::lower_bound(rows.begin(), rows.end(), nth) - rows.begin());
  };

  const ProgressView view =
      ResolveProgressView(options.progress, options.quiet, ::isatty(STDERR_FILENO) == 1);
  // With several engines every engine's result of a row is one step of the progress.
  ProgressReport progress(view, steps);
  if (plans.size() > 1) progress.SetStepName("results");
  RunEnd end = RunEnd::finished;
  {
    if (view == ProgressView::bar) watcher.SetTick([&progress] { progress.Tick(); });
    std::vector<std::string> asked;
    asked.reserve(to_ask.size());
    for (const int index : to_ask) {
      asked.push_back(input->keywords[static_cast<std::size_t>(index)]);
    }
    // Nothing to ask, or a signal came first: not even the home page goes on the wire.
    if (!asked.empty() && !stop.stop_requested()) {
      end = RunKeywords(
          std::move(asked),
          {.stop = stop.get_token(),
           .on_row =
               [&](int engine, int nth, std::string_view count, RowOutcome outcome, int attempts,
                   const RowAnswer& answer) {
                 const int index = to_ask[static_cast<std::size_t>(nth)];
                 ExportRow& row = results[static_cast<std::size_t>(index)];
                 const int place = step_of(engine, nth);
                 journal->RecordRow(names[static_cast<std::size_t>(engine)], index,
                                    {.count = std::string(count),
                                     .outcome = outcome,
                                     .attempts = attempts,
                                     .answer = answer});
                 if (engine > 0) {
                   row.more[static_cast<std::size_t>(engine - 1)] = {
                       .count = std::string(count), .outcome = outcome, .answer = answer};
                   // The progress counts this engine's outcome.
                   progress.Handle(RowDone{.row = {.id = row.id,
                                                   .keyword = row.keyword,
                                                   .count = std::string(count),
                                                   .outcome = outcome,
                                                   .answer = answer},
                                           .place = place});
                   return;
                 }
                 row.count = std::string(count);
                 row.outcome = outcome;
                 row.answer = answer;
                 progress.Handle(RowDone{.row = row, .place = place});
               },
           .on_page =
               [&](int engine, int nth, RowOutcome outcome, std::string_view count,
                   const WebResponse& page) {
                 if (!pages) return;
                 const int index = to_ask[static_cast<std::size_t>(nth)];
                 pages->RowAnswered(index + 1, names[static_cast<std::size_t>(engine)], outcome,
                                    count, page);
               },
           .settings = settings,
           .engines = *engines,
           .engine_rows = engine_rows,
           .on_cool_down =
               [&](int, std::chrono::milliseconds length) {
                 progress.Handle(CooldownStarted{.length = length});
               },
           .on_cool_down_end = [&](int) { progress.Handle(CooldownEnded{}); },
           .on_halt =
               [&](int engine, const std::string& reason, HaltCause cause) {
                 const EngineDescription& halted = (*engines)[static_cast<std::size_t>(engine)];
                 if (cause == HaltCause::layout) {
                   progress.Handle(LayoutChanged{.engine = halted.name, .reason = reason});
                   return;
                 }
                 progress.Handle(
                     Halted{.reason = engines->size() > 1 ? halted.title + ": " + reason : reason});
               },
           .on_egresses =
               [&](int working, int cooling, int retired) {
                 progress.Handle(
                     EgressesChanged{.working = working, .cooling = cooling, .retired = retired});
               },
           .on_pace =
               [&](int engine, const std::string& egress, int rows_per_minute) {
                 progress.Handle(
                     PaceChanged{.engine = (*engines)[static_cast<std::size_t>(engine)].name,
                                 .egress = egress,
                                 .rows_per_minute = rows_per_minute});
               },
           .time_scale = TimeScale()});
    }
    watcher.SetTick({});
  }
  const bool signalled = watcher.signalled();
  // The pages still on their way are written before the program ends.
  pages.reset();
  if (end == RunEnd::finished && !signalled) journal->FinishRun();
  // Nothing was asked, so nothing is written: not even a header on standard output.
  if (end == RunEnd::refused && !signalled) {
    progress.EndBar();
    return kExitProxyUnusable;
  }

  // The whole table of the shard, as the window exports it: a row never asked says 未查询.
  std::vector<ExportRow> written;
  written.reserve(covered.size());
  for (const int index : covered) {
    written.push_back(std::move(results[static_cast<std::size_t>(index)]));
  }
  int status = ExitStatusOf(end, signalled, written);
  const bool compared = options.compare || options.alert_drop;
  if (compared && ComparePrevious(written, names, options, *journal) &&
      (status == kExitAllPages || status == kExitSomeFailed)) {
    status = kExitDropAlert;
  }
  progress.EndBar();
  const bool pages_mode = settings.mode == ListMode::pages;
  if (!output->Write(written, columns, pages_mode)) status = kExitWriteError;
  progress.Handle(Finished{
      .exit_status = status,
      .shares = pages_mode ? IndexedSharesLine(IndexedShares(written, columns)) : std::string()});
  return status;
}

}  // namespace app::cli
