#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "app/cli/cli_options.h"
#include "app/keywords/keyword_export.h"
#include "app/keywords/output_file.h"

namespace app::cli {

// Where a run's rows go: standard output, or --output: a file that appears whole under its name
// once written (never a half file; a link's target is the file replaced), or a named pipe, a
// character device or an open descriptor (/dev/fd/N) written straight.
class CliOutput {
 public:
  // The output is opened at once, so a name that cannot be written is known before the run
  // starts; nullopt then, after one line on standard error. A named pipe waits for its reader
  // until `stop`.
  static std::optional<CliOutput> Open(const CliOptions& options, std::stop_token stop = {});

  // Writes the rows (CSV: the header only for shard 0, so shards' outputs join by
  // concatenation) and puts a file in place; false after one line on standard error.
  // `pages`: the rows are pages' addresses (ExportColumns::pages).
  bool Write(std::span<const ExportRow> rows, std::span<const ExportEngine> engines = {},
             bool pages = false);

 private:
  CliOutput(const CliOptions& options, std::optional<OutputFile> file);

  OutputFormat format_;
  bool header_;
  ExportColumns columns_;
  std::string name_;                // for messages
  std::optional<OutputFile> file_;  // none: standard output
};

}  // namespace app::cli
