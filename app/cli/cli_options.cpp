#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/cli/cli_scheduler_shard.h"
#include "app/cli/cli_subcommands.h"
#include "app/keywords/keyword_export.h"
#include "app/settings/query_settings.h"
#include "app/settings/settings_file.h"

namespace app::cli {
namespace {

#ifndef SHOULU_VERSION
#define SHOULU_VERSION "unknown"
#endif

int UsageError(const std::string& message) {
  std::fprintf(stderr, "shoulu: %s\nTry 'shoulu --help' for the flags.\n", message.c_str());
  return kExitUsage;
}

std::optional<int> ParseCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The exit statuses, one a line ("   64  usage error; ..."), each meaning wrapped under itself.
std::string ExitStatusHelp() {
  constexpr std::size_t kWidth = 79;
  constexpr std::string_view kIndent = "       ";
  std::string help = "Exit status:\n";
  for (const ExitStatusMeaning& entry : kExitStatusMeanings) {
    char head[16];
    std::snprintf(head, sizeof head, "  %3d  ", entry.status);
    std::string line = head;
    std::string_view rest = entry.meaning;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      if (line.size() > kIndent.size() && line.size() + 1 + word.size() > kWidth) {
        help += line + "\n";
        line = kIndent;
      } else if (line.size() > kIndent.size()) {
        line += ' ';
      }
      line += word;
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    help += line + "\n";
  }
  return help;
}

// The flags as written, before they are checked.
struct Written {
  std::string input, output, format, delay, cooldown, max_blocks, query_template, engines;
  std::string proxy_file, mode;
  std::string shard = "0/1", shard_count, progress = "auto", alert_drop;
  bool resume = false, retry_failed = false, quiet = false, compare = false;
};

void Declare(CLI::App& app, Written& w) {
  app.get_formatter()->column_width(32);
  app.set_version_flag("--version", "shoulu " SHOULU_VERSION);
  app.add_option("--input", w.input,
                 "Keyword file, one keyword a line, read as the window's import reads it; "
                 "- reads standard input")
      ->type_name("FILE");
  app.add_option("--output", w.output,
                 "Where the results go: a .xlsx, .csv or .jsonl file, written whole when the "
                 "run ends (a link's target replaced); a named pipe, a character device or "
                 "/dev/fd/N written straight; - is standard output (csv or jsonl)")
      ->type_name("FILE")
      ->default_str("-");
  app.add_option("--format", w.format,
                 "Output format; default: the --output name's extension, else csv")
      ->type_name("xlsx|csv|jsonl");
  app.add_option("--delay", w.delay,
                 "Seconds between two result requests, 0 to 3600: a number (2.5), a range "
                 "drawn anew each time (3-7), or auto: each egress finds the pace the engine "
                 "allows and keeps it for the next run (default: shoulu.ini, else 0)")
      ->type_name("SECONDS|auto")
      ->default_str("[query] delay");
  app.add_option(
         "--cooldown", w.cooldown,
         "Seconds of the first wait after the engine blocks a request, 0 to 86400 (default: "
         "shoulu.ini, else 300)")
      ->type_name("SECONDS")
      ->default_str("[query] cooldown");
  app.add_option("--max-blocks", w.max_blocks,
                 "Blocks in a row after which the run halts (default: shoulu.ini, else 3)")
      ->type_name("N")
      ->default_str("[query] max_blocks");
  app.add_option("--template", w.query_template,
                 "The query sent for a keyword, {keyword} standing for it, e.g. site:{keyword} "
                 "(default: shoulu.ini, else {keyword})")
      ->type_name("TEXT")
      ->default_str("[query] template");
  app.add_option("--engines", w.engines,
                 "The search engines asked, by name, one count column each: baidu, sogou, 360, "
                 "bing or an engine file's name (default: shoulu.ini, else baidu)")
      ->type_name("NAME,...")
      ->default_str("[query] engines");
  app.add_option("--proxy-file", w.proxy_file,
                 "Proxy list, one egress a line (host:port, host:port:user:password, "
                 "scheme://user:password@host:port, [IPv6]:port, direct): the rows are spread "
                 "over them, each asking one row at a time (default: shoulu.ini, else none)")
      ->type_name("FILE")
      ->default_str("[query] proxy_file");
  app.add_option("--mode", w.mode,
                 "What the input's lines are: keywords, or pages' addresses checked for being "
                 "indexed (已收录/未收录) by asking each engine for the address; auto: pages when "
                 "every line is an http(s) address (default: shoulu.ini, else auto)")
      ->type_name("pages|keywords|auto")
      ->default_str("[query] mode");
  app.add_flag("--resume", w.resume,
               "Continue the latest run of the same input (same SHA-256), shard, template and "
               "engines: rows with a result are not asked again");
  app.add_flag("--retry-failed", w.retry_failed, "With --resume, ask the failed rows again too");
  app.add_option("--shard", w.shard,
                 "Only the rows whose 0-based index is K modulo N (N at most 1000000); IDs stay "
                 "the input's line numbers, and only shard 0 writes the CSV header. auto: K and "
                 "N from a Kubernetes Indexed Job (JOB_COMPLETION_INDEX, N from --shard-count) "
                 "or a Slurm job array (SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_COUNT)")
      ->type_name("K/N|auto")
      ->default_str("0/1");
  app.add_option("--shard-count", w.shard_count,
                 "With --shard auto in a Kubernetes Indexed Job: N, the Job's completions")
      ->type_name("N");
  app.add_option("--progress", w.progress,
                 "auto: a bar on a terminal, else a summary line at the end; bar; jsonl: one "
                 "JSON object per event; none. All on standard error")
      ->type_name("auto|bar|jsonl|none")
      ->default_str("auto");
  app.add_flag("--quiet", w.quiet, "Errors only on standard error");
  app.add_flag("--compare", w.compare,
               "Each count's change since the keyword's previous counted result in the "
               "journal: a <title>变化 column after each count (+1,234, −56, 新 when there is "
               "none before, empty when unchanged); JSON lines add previous and change");
  app.add_option("--alert-drop", w.alert_drop,
                 "Name on standard error every keyword whose count fell by more than PERCENT "
                 "of its previous counted result, and exit with status 4 when one did")
      ->type_name("PERCENT");
}

// Checks the written flags; a usage error's message names the flag and its value.
std::optional<CliOptions> Check(const Written& w, std::string& error) {
  CliOptions options;
  if (w.input.empty()) {
    error = "--input FILE is required (- reads standard input)";
    return std::nullopt;
  }
  options.input = w.input;
  if (!w.output.empty()) options.output = w.output;

  if (!w.format.empty()) {
    const std::optional<OutputFormat> format = FormatOfName("output." + w.format);
    if (!format) {
      error = "--format " + w.format + ": not one of xlsx, csv, jsonl";
      return std::nullopt;
    }
    options.format = *format;
  } else if (!options.ToStandardOutput()) {
    const std::optional<OutputFormat> format = FormatOfName(*options.output);
    if (!format) {
      error = "--output " + *options.output +
              ": the name does not end in .xlsx, .csv or .jsonl; give --format";
      return std::nullopt;
    }
    options.format = *format;
  }
  if (options.ToStandardOutput() && options.format == OutputFormat::xlsx) {
    error = "--format xlsx: standard output takes csv or jsonl only; give --output FILE.xlsx";
    return std::nullopt;
  }

  // The settings file takes absolute paths only; a flag's is taken from the working folder.
  std::string proxy_file = w.proxy_file;
  if (!proxy_file.empty() && !proxy_file.starts_with('/') && !proxy_file.starts_with("~/")) {
    std::error_code failed;
    proxy_file = std::filesystem::absolute(proxy_file, failed).string();
  }
  // Each flag is checked as the settings file's value of its key is.
  const std::pair<const char*, const std::string*> setting_flags[] = {
      {"delay", &w.delay},
      {"cooldown", &w.cooldown},
      {"max_blocks", &w.max_blocks},
      {"template", &w.query_template},
      {"engines", &w.engines},
      {"proxy_file", &proxy_file},
      {"mode", &w.mode}};
  for (const auto& [key, text] : setting_flags) {
    if (text->empty()) continue;
    QuerySettings probe;
    if (const std::optional<std::string> why = ApplyQuerySetting(probe, key, *text)) {
      std::string flag = std::string("--") + key;
      std::replace(flag.begin(), flag.end(), '_', '-');
      error = flag + " " + *text + ": " + *why;
      return std::nullopt;
    }
    options.settings.emplace_back(key, *text);
  }

  options.resume = w.resume;
  options.retry_failed = w.retry_failed;
  if (options.retry_failed && !options.resume) {
    error = "--retry-failed: only with --resume";
    return std::nullopt;
  }
  std::optional<int> shard_count;
  std::string shard_found;
  if (!w.shard_count.empty()) {
    shard_count = ParseCount(w.shard_count);
    if (!shard_count || *shard_count < 1 || *shard_count > kMostShards) {
      error = "--shard-count " + w.shard_count + ": not a whole number from 1 to " +
              std::to_string(kMostShards);
      return std::nullopt;
    }
    if (w.shard != "auto") {
      error = "--shard-count " + w.shard_count + ": only with --shard auto";
      return std::nullopt;
    }
  }
  if (w.shard == "auto") {
    const SchedulerShard found = ShardFromScheduler(ProcessEnvironment(), shard_count);
    if (!found.shard) {
      error = found.said;
      return std::nullopt;
    }
    shard_found = found.said;
    options.shard = *found.shard;
  } else {
    const std::optional<Shard> shard = ParseShard(w.shard);
    if (!shard) {
      error = "--shard " + w.shard + ": not K/N with 0 <= K < N <= " + std::to_string(kMostShards) +
              ", nor auto";
      return std::nullopt;
    }
    options.shard = *shard;
  }

  const std::pair<std::string_view, ProgressMode> modes[] = {{"auto", ProgressMode::automatic},
                                                             {"bar", ProgressMode::bar},
                                                             {"jsonl", ProgressMode::jsonl},
                                                             {"none", ProgressMode::none}};
  bool known = false;
  for (const auto& [name, mode] : modes) {
    if (w.progress == name) {
      options.progress = mode;
      known = true;
    }
  }
  if (!known) {
    error = "--progress " + w.progress + ": not one of auto, bar, jsonl, none";
    return std::nullopt;
  }
  options.quiet = w.quiet;
  options.compare = w.compare;
  if (!w.alert_drop.empty()) {
    char* end = nullptr;
    const double percent = std::strtod(w.alert_drop.c_str(), &end);
    if (*end != '\0' || !(percent > 0 && percent <= 100)) {
      error = "--alert-drop " + w.alert_drop + ": not a percentage above 0 and at most 100";
      return std::nullopt;
    }
    options.alert_drop = percent;
  }
  // Which task this is shows in each task's log, where a wrong split is looked for.
  if (!shard_found.empty() && !options.quiet)
    std::fprintf(stderr, "shoulu: %s\n", shard_found.c_str());
  return options;
}

}  // namespace

std::optional<OutputFormat> FormatOfName(std::string_view path) {
  const std::string_view extension = ExtensionOf(path);
  if (EqualsIgnoringAsciiCase(extension, "csv")) return OutputFormat::csv;
  if (EqualsIgnoringAsciiCase(extension, "jsonl")) return OutputFormat::jsonl;
  if (EqualsIgnoringAsciiCase(extension, "xlsx")) return OutputFormat::xlsx;
  return std::nullopt;
}

std::optional<Shard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int> index = ParseCount(text.substr(0, slash));
  const std::optional<int> count = ParseCount(text.substr(slash + 1));
  if (!index || !count || *count < 1 || *count > kMostShards || *index >= *count) {
    return std::nullopt;
  }
  return Shard{.index = *index, .count = *count};
}

std::string ShardText(Shard shard) {
  return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

ParsedArguments ParseArguments(int argc, const char* const* argv) {
  CLI::App app{
      "Reads, for every keyword of a list, the result count the search engine announces.\n"
      "Without arguments shoulu opens its window; with --input it runs without a display.\n"
      "Results go to standard output or --output; everything else goes to standard error.",
      "shoulu"};
  app.footer(SubcommandHelp() + "\n" + ExitStatusHelp());
  Written written;
  Declare(app, written);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return {.options = std::nullopt, .exit_status = 0};
  } catch (const CLI::CallForVersion&) {
    std::printf("%s\n", app.version().c_str());
    return {.options = std::nullopt, .exit_status = 0};
  } catch (const CLI::ParseError& error) {
    return {.options = std::nullopt, .exit_status = UsageError(error.what())};
  }
  std::string error;
  std::optional<CliOptions> options = Check(written, error);
  if (!options) return {.options = std::nullopt, .exit_status = UsageError(error)};
  return {.options = std::move(options), .exit_status = 0};
}

}  // namespace app::cli
