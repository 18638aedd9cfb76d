/*
 * Rereads a journalled run's kept result pages through today's engine files and, on request,
 * writes the run's whole table afterwards. RunReparse parses the flags, picks the run (the first
 * ID the journal lists, or the one given), settles the output format and opens the output before
 * anything changes. It then lets ReparseRun update the journal and reports the counts on standard
 * error. Only after a successful reparse is the run loaded again with its engine names, cut to the
 * run's own shard by RunTable, and written with titled columns from Columns.
 */
#include "app/cli/cli_reparse.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_options.h"
#include "app/cli/cli_output.h"
#include "app/journal/journal.h"
#include "app/pages/reparse_run.h"
#include "app/search/engine_catalog.h"

namespace app::cli {
namespace {

// Prints the problem and the help hint on standard error and returns the usage exit status, so
// each flag check can return its result directly.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "shoulu reparse: %s\nTry 'shoulu reparse --help' for the flags.\n",
               message.c_str());
  return kExitUsage;
}

// Accepts only a whole positive decimal ID: "12" gives 12, while "", "0", "-3" and "12x" (parsing
// stops before the x, so end falls short) give nullopt.
std::optional<std::int64_t> RunNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

// The run's whole table as its own run would have written it: every row of its shard, each
// engine's count and status.
std::vector<ExportRow> RunTable(const JournalRun& run, Shard shard) {
  std::vector<ExportRow> rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    // Keeps only the rows of the run's shard: with 3 shards and index 1, rows at 0-based places 1,
    // 4 and 7 stay, with IDs "2", "5" and "8", their line numbers in the whole input rather than
    // in the shard.
    if (static_cast<int>(i % static_cast<std::size_t>(shard.count)) != shard.index) continue;
    const JournalRow& row = run.rows[i];
    ExportRow& written = rows.emplace_back(ExportRow{.id = std::to_string(i + 1),
                                                     .keyword = row.keyword,
                                                     .count = row.count,
                                                     .outcome = row.outcome,
                                                     .answer = row.answer});
    // The first engine's result sits on the row itself; each further engine's result is copied
    // from more in its stored order.
    for (const JournalResult& more : row.more) {
      written.more.push_back({.count = more.count, .outcome = more.outcome, .answer = more.answer});
    }
  }
  return rows;
}

std::vector<ExportEngine> Columns(const std::vector<std::string>& names,
                                  const std::vector<EngineDescription>& known) {
  std::vector<ExportEngine> columns;
  for (const std::string& name : names) {
    std::string title = name;
    for (const EngineDescription& engine : known) {
      // An engine not in the catalogue keeps its name as its title; the loop never breaks, so when
      // several descriptions share the name, the last one's title wins.
      if (engine.name == name) title = engine.title;
    }
    columns.push_back({.name = name, .title = title});
  }
  return columns;
}

}  // namespace

int RunReparse(int argc, char** argv) {
  CLI::App app{
      "Reads the result pages kept of a run again with today's engine files (after an engine "
      "file was mended) and updates the journal's results of the rows whose reading changes. "
      "Nothing is asked of any engine.",
      "shoulu reparse"};
  app.get_formatter()->column_width(32);
  std::string run_text = "latest";
  std::string output;
  std::string format;
  app.add_option("--run", run_text, "The journal's run: latest, or its ID")
      ->type_name("latest|ID")
      ->default_str("latest");
  app.add_option("--output", output,
                 "Also write the run's whole table, as a run writes it: a .xlsx, .csv or .jsonl "
                 "file; - is standard output (csv or jsonl)")
      ->type_name("FILE");
  app.add_option("--format", format, "Output format; default: the --output name's extension")
      ->type_name("xlsx|csv|jsonl");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return kExitAllPages;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }

  std::optional<std::int64_t> wanted;
  if (run_text != "latest") {
    wanted = RunNumber(run_text);
    if (!wanted) return UsageError("--run " + run_text + ": not latest nor a run's ID");
  }
  CliOptions options;
  options.input = "-";
  if (!output.empty()) options.output = output;
  if (!format.empty()) {
    // A made-up file name lets the extension lookup that --output uses also check the bare
    // --format value, e.g. "csv" becomes "output.csv".
    const std::optional<OutputFormat> chosen = FormatOfName("output." + format);
    if (!chosen) return UsageError("--format " + format + ": not one of xlsx, csv, jsonl");
    options.format = *chosen;
  } else if (!output.empty() && output != "-") {
    const std::optional<OutputFormat> chosen = FormatOfName(output);
    if (!chosen) {
      return UsageError("--output " + output +
                        ": the name does not end in .xlsx, .csv or .jsonl; give --format");
    }
    options.format = *chosen;
  }
  // Checked after both ways of choosing the format, since xlsx can come from --format together
  // with --output -.
  if (!output.empty() && options.ToStandardOutput() && options.format == OutputFormat::xlsx) {
    return UsageError("--format xlsx: standard output takes csv or jsonl only");
  }

  std::unique_ptr<Journal> journal = Journal::Open({
      .path = Journal::DefaultPath(),
      .on_notice =
          [](const JournalNotice& notice) { std::fprintf(stderr, "%s\n", notice.message.c_str()); },
  });
  if (!journal) {
    std::fprintf(stderr, "shoulu reparse: without the journal there is nothing to read again\n");
    return kExitNoInput;
  }
  const std::vector<std::int64_t> runs = journal->Runs();
  if (runs.empty()) {
    std::fprintf(stderr, "shoulu reparse: the journal %s holds no run\n", journal->path().c_str());
    return kExitNoInput;
  }
  // With latest, the first ID that Runs() lists is taken; a given ID must be among the kept ones,
  // and the error names every kept ID.
  const std::int64_t run = wanted.value_or(runs.front());
  if (std::find(runs.begin(), runs.end(), run) == runs.end()) {
    std::string kept;
    for (const std::int64_t id : runs) kept += (kept.empty() ? "" : ", ") + std::to_string(id);
    return UsageError("--run " + run_text + ": no such run in the journal (it keeps " + kept + ")");
  }
  const std::optional<JournalRun> plain = journal->LoadRun(run);
  if (!plain) return kExitNoInput;
  // The table follows the shard the run itself recorded; shard text that ParseShard rejects leaves
  // the options' shard unchanged.
  if (plain->query.shard) {
    if (const std::optional<Shard> shard = ParseShard(*plain->query.shard)) options.shard = *shard;
  }
  // Opened first, so a name that cannot be written changes nothing.
  std::optional<CliOutput> written =
      output.empty() ? std::optional<CliOutput>() : CliOutput::Open(options);
  if (!output.empty() && !written) return kExitCannotCreate;

  const ReparseOptions reparse{
      .folder = journal->path().parent_path() / "pages",
      .engines = KnownEngines(),
      .report =
          [](const std::string& line) {
            std::fprintf(stderr, "shoulu reparse: %s\n", line.c_str());
          },
  };
  const ReparseCount count = ReparseRun(*journal, run, reparse);
  if (!count.error.empty()) {
    std::fprintf(stderr, "shoulu reparse: %s\n", count.error.c_str());
    return kExitWriteError;
  }
  std::fprintf(
      stderr, "shoulu reparse: run %lld: %d rows changed, %d pages missing (%d read again)\n",
      static_cast<long long>(run), count.rows_changed, count.pages_missing, count.pages_read);
  // Without --output, the counts line is all the command produces.
  if (!written) return kExitAllPages;

  // Loaded again after the reparse, with the engine names the run used, so the table shows the
  // updated results with one column per engine in that order.
  const std::vector<std::string> names = RunEngineNames(*plain, reparse.folder);
  const std::optional<JournalRun> loaded = journal->LoadRun(run, names);
  if (!loaded) return kExitWriteError;
  const std::vector<ExportRow> rows = RunTable(*loaded, options.shard);
  return written->Write(rows, Columns(names, reparse.engines)) ? kExitAllPages : kExitWriteError;
}

}  // namespace app::cli
