#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cli/cli_exit_status.h"

namespace app::cli {

enum class OutputFormat { csv, jsonl, xlsx };
enum class ProgressMode { automatic, bar, jsonl, none };

// The most shards a list is split into: a million rows, one a shard.
inline constexpr int kMostShards = 1'000'000;

// Rows whose 0-based index is `index` modulo `count`.
struct Shard {
  int index = 0;
  int count = 1;
};

// What the command line asks for. The run's settings stay empty when not given: the settings
// file, then the defaults, fill them.
struct CliOptions {
  std::string input;                  // a file, or "-" for standard input
  std::optional<std::string> output;  // a file; none or "-": standard output
  OutputFormat format = OutputFormat::csv;
  // The run's settings given as flags, as [query] keys of the settings file and their texts
  // ("delay", "3-7"); each was checked as the file's value would be. They win over the file.
  std::vector<std::pair<std::string, std::string>> settings;
  bool resume = false;
  bool retry_failed = false;
  Shard shard;
  ProgressMode progress = ProgressMode::automatic;
  bool quiet = false;
  // Each count's change since its keyword's previous counted result, in the output.
  bool compare = false;
  // A count that fell by more than this percentage of its previous one is said, and the run
  // ends with kExitDropAlert.
  std::optional<double> alert_drop;

  bool ToStandardOutput() const { return !output || *output == "-"; }
};

// Either the options of a run, or the status to exit with at once: --help and --version print
// to standard output and answer 0; a usage error is one message on standard error naming the
// flag and its value, and answers 64.
struct ParsedArguments {
  std::optional<CliOptions> options;
  int exit_status = 0;
};
ParsedArguments ParseArguments(int argc, const char* const* argv);

// The format a file name's extension asks for (.csv, .jsonl, .xlsx in any case).
std::optional<OutputFormat> FormatOfName(std::string_view path);

// "K/N" with 0 <= K < N <= kMostShards.
std::optional<Shard> ParseShard(std::string_view text);
std::string ShardText(Shard shard);

}  // namespace app::cli
