#include "app/cli/cli_output.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "app/keywords/export_jsonl.h"
#include "app/keywords/export_writers.h"

namespace app::cli {

CliOutput::CliOutput(const CliOptions& options, std::optional<OutputFile> file)
    : format_(options.format),
      header_(options.shard.index == 0),
      columns_({.change = options.compare}),
      name_(options.ToStandardOutput() ? "standard output" : *options.output),
      file_(std::move(file)) {}

std::optional<CliOutput> CliOutput::Open(const CliOptions& options, std::stop_token stop) {
  if (options.ToStandardOutput()) return CliOutput(options, std::nullopt);
  const std::string& name = *options.output;
  std::string error;
  std::optional<OutputFile> file = OutputFile::Open(
      name, error, {.stop = stop, .on_waiting_for_reader = [&name, quiet = options.quiet] {
                      if (!quiet) {
                        std::fprintf(stderr, "shoulu: --output %s: waiting for a reader\n",
                                     name.c_str());
                      }
                    }});
  if (!file) {
    std::fprintf(stderr, "shoulu: --output %s: %s\n", name.c_str(), error.c_str());
    return std::nullopt;
  }
  return CliOutput(options, std::move(file));
}

bool CliOutput::Write(std::span<const ExportRow> rows, std::span<const ExportEngine> engines,
                      bool pages) {
  columns_.pages = pages;
  const int fd = file_ ? file_->fd() : STDOUT_FILENO;
  std::string message;
  bool written = false;
  switch (format_) {
    case OutputFormat::csv:
      written = WriteCsvRows(
          rows, fd, message,
          {.header = header_, .engines = {engines.begin(), engines.end()}, .columns = columns_});
      break;
    case OutputFormat::jsonl:
      written = WriteJsonlRows(rows, fd, message, engines, columns_);
      break;
    case OutputFormat::xlsx:
      // A workbook is written by name, as its writer goes back and forth in it.
      if (file_) {
        const std::optional<std::string> named = file_->NamedFile(message);
        written = named && WriteXlsxRows(rows, *named, message, engines, columns_);
      }
      break;
  }
  // A workbook that had to cut a keyword says so in `message` and is still written.
  std::string cut;
  if (written) cut = std::exchange(message, {});
  if (written && file_ && !file_->Commit(message)) written = false;
  if (!written) {
    std::fprintf(stderr, "shoulu: writing %s failed: %s\n", name_.c_str(), message.c_str());
    return false;
  }
  if (!cut.empty()) std::fprintf(stderr, "shoulu: %s: %s\n", name_.c_str(), cut.c_str());
  return true;
}

}  // namespace app::cli
