#pragma once

#include <optional>
#include <span>
#include <string>

#include "app/cli/cli_options.h"
#include "app/keywords/keyword_export.h"
#include "app/keywords/replacing_file.h"

namespace app::cli {

// Where a run's rows go: standard output, or a file that appears whole under its name once
// written (never a half file).
class CliOutput {
 public:
  // A file is created beside its name at once, so a name that cannot be written is known
  // before the run starts; nullopt then, after one line on standard error.
  static std::optional<CliOutput> Open(const CliOptions& options);

  // Writes the rows (CSV: the header only for shard 0, so shards' outputs join by
  // concatenation) and puts a file in place; false after one line on standard error.
  bool Write(std::span<const ExportRow> rows, std::span<const ExportEngine> engines = {});

 private:
  CliOutput(const CliOptions& options, std::optional<ReplacingFile> file);

  OutputFormat format_;
  bool header_;
  std::string name_;                   // for messages
  std::optional<ReplacingFile> file_;  // none: standard output
};

}  // namespace app::cli
