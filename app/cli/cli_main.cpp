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
#include "app/journal/journal.h"
#include "app/search/engine_catalog.h"
#include "app/search/run_engines.h"
#include "app/settings/settings_file.h"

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

// The input's name as a run in the journal shows it: the file's name, or "-" for standard input.
std::string InputName(const std::string& input) {
  if (input == "-") return "-";
  return std::filesystem::path(input).filename().string();
}

}  // namespace

bool WantsCommandLine(int argc, const char* const*) {
  return argc > 1;
}

int RunCommandLine(int argc, const char* const* argv, CliJournal* journal) {
  // Before any thread exists, so only the watcher below ever takes these signals.
  BlockStopSignals();
  // A reader that goes away makes the write fail, which the exit status tells.
  std::signal(SIGPIPE, SIG_IGN);

  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (!parsed.options) return parsed.exit_status;
  const CliOptions& options = *parsed.options;

  std::optional<CliInput> input = ReadCliInput(options.input);
  if (!input) return kExitNoInput;
  std::optional<CliOutput> output = CliOutput::Open(options);
  if (!output) return kExitCannotCreate;

  // The settings file's [query] under the flags, which were checked when they were read.
  QuerySettings settings = ReadQuerySettings();
  for (const auto& [key, text] : options.settings) ApplyQuerySetting(settings, key, text);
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
  const std::optional<CliJournal::PriorRun> prior = journal->LatestRun(input->sha256);
  if (options.resume && !prior && !options.quiet) {
    std::fprintf(stderr, "shoulu: --resume: no earlier run of this input; every row is asked\n");
  }
  if (!options.resume && prior && !prior->finished && !options.quiet) {
    std::fprintf(stderr,
                 "shoulu: an unfinished run of this input exists; --resume would continue it\n");
  }
  const CliJournal::PriorRun* kept = options.resume && prior ? &*prior : nullptr;
  const RowPlan plan =
      PlanRows(static_cast<int>(input->keywords.size()), options.shard, kept, options.retry_failed);
  journal->BeginRun(input->sha256, input->keywords, kept != nullptr);

  // Rows of the output by input index; a row without an outcome yet is not written.
  std::vector<ExportRow> results(input->keywords.size());
  for (const int index : plan.covered) {
    ExportRow& row = results[static_cast<std::size_t>(index)];
    row.id = std::to_string(index + 1);
    row.keyword = input->keywords[static_cast<std::size_t>(index)];
    row.more.resize(engines->size() - 1);
    if (kept) {
      if (const auto found = kept->rows.find(index); found != kept->rows.end()) {
        row.count = found->second.count;
        row.outcome = found->second.outcome;
      }
    }
  }

  const ProgressView view =
      ResolveProgressView(options.progress, options.quiet, ::isatty(STDERR_FILENO) == 1);
  // With several engines every engine's result of a row is one step of the progress.
  ProgressReport progress(view, static_cast<int>(plan.to_ask.size() * engines->size()));
  std::stop_source stop;
  RunEnd end = RunEnd::finished;
  bool signalled = false;
  {
    StopOnSignals watcher(stop, view == ProgressView::bar
                                    ? std::function<void()>([&progress] { progress.Tick(); })
                                    : std::function<void()>());
    std::vector<std::string> asked;
    asked.reserve(plan.to_ask.size());
    for (const int index : plan.to_ask) {
      asked.push_back(input->keywords[static_cast<std::size_t>(index)]);
    }
    // Nothing to ask: not even the home page goes on the wire.
    if (!asked.empty()) {
      end = RunKeywords(
          std::move(asked),
          {.stop = stop.get_token(),
           .on_row =
               [&](int engine, int nth, std::string_view count, RowOutcome outcome) {
                 const int index = plan.to_ask[static_cast<std::size_t>(nth)];
                 ExportRow& row = results[static_cast<std::size_t>(index)];
                 const int place = nth * static_cast<int>(engines->size()) + engine;
                 if (engine > 0) {
                   row.more[static_cast<std::size_t>(engine - 1)] = {.count = std::string(count),
                                                                     .outcome = outcome};
                   // The progress counts this engine's outcome.
                   progress.Handle(RowDone{.row = {.id = row.id,
                                                   .keyword = row.keyword,
                                                   .count = std::string(count),
                                                   .outcome = outcome},
                                           .place = place});
                   return;
                 }
                 row.count = std::string(count);
                 row.outcome = outcome;
                 journal->RecordRow(index, {.count = row.count, .outcome = outcome});
                 progress.Handle(RowDone{.row = row, .place = place});
               },
           .settings = settings,
           .engines = *engines,
           .on_cool_down =
               [&](int, std::chrono::milliseconds length) {
                 progress.Handle(CooldownStarted{.length = length});
               },
           .on_cool_down_end = [&](int) { progress.Handle(CooldownEnded{}); },
           .on_halt =
               [&](int engine, const std::string& reason) {
                 const std::string& title = (*engines)[static_cast<std::size_t>(engine)].title;
                 progress.Handle(
                     Halted{.reason = engines->size() > 1 ? title + ": " + reason : reason});
               },
           .on_egresses =
               [&](int working, int cooling, int retired) {
                 progress.Handle(
                     EgressesChanged{.working = working, .cooling = cooling, .retired = retired});
               },
           .time_scale = TimeScale()});
    }
    signalled = watcher.signalled();
  }
  if (end == RunEnd::finished && !signalled) journal->FinishRun();

  std::vector<ExportRow> written;
  for (const int index : plan.covered) {
    ExportRow& row = results[static_cast<std::size_t>(index)];
    const bool asked = row.outcome != RowOutcome::not_queried ||
                       std::any_of(row.more.begin(), row.more.end(), [](const EngineCell& cell) {
                         return cell.outcome != RowOutcome::not_queried;
                       });
    if (asked) written.push_back(std::move(row));
  }
  int status = ExitStatusOf(end, signalled, written);
  progress.EndBar();
  if (!output->Write(written, columns)) status = kExitWriteError;
  progress.Handle(Finished{.exit_status = status});
  return status;
}

}  // namespace app::cli
