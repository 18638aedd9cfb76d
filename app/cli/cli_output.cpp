#include "app/cli/cli_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/keywords/export_jsonl.h"
#include "app/keywords/export_writers.h"

namespace app::cli {

CliOutput::CliOutput(const CliOptions& options, std::optional<ReplacingFile> file)
    : format_(options.format),
      header_(options.shard.index == 0),
      name_(options.ToStandardOutput() ? "standard output" : *options.output),
      file_(std::move(file)) {}

std::optional<CliOutput> CliOutput::Open(const CliOptions& options) {
  if (options.ToStandardOutput()) return CliOutput(options, std::nullopt);
  // A folder of that name would only refuse the rename once the whole run is done.
  struct stat existing {};
  if (::stat(options.output->c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    std::fprintf(stderr, "shoulu: --output %s: is a folder\n", options.output->c_str());
    return std::nullopt;
  }
  std::optional<ReplacingFile> file = ReplacingFile::Create(*options.output);
  if (!file) {
    std::fprintf(stderr, "shoulu: --output %s: cannot be created: %s\n", options.output->c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  return CliOutput(options, std::move(file));
}

bool CliOutput::Write(std::span<const ExportRow> rows, std::span<const ExportEngine> engines) {
  const int fd = file_ ? file_->fd() : STDOUT_FILENO;
  std::string message;
  bool written = false;
  switch (format_) {
    case OutputFormat::csv:
      written = WriteCsvRows(rows, fd, message,
                             {.header = header_, .engines = {engines.begin(), engines.end()}});
      break;
    case OutputFormat::jsonl:
      written = WriteJsonlRows(rows, fd, message, engines);
      break;
    case OutputFormat::xlsx:
      written = file_ && WriteXlsxRows(rows, file_->temporary_path(), message, engines);
      break;
  }
  if (written && file_ && !file_->Commit()) {
    written = false;
    message = std::strerror(errno);
  }
  if (!written) {
    std::fprintf(stderr, "shoulu: writing %s failed: %s\n", name_.c_str(), message.c_str());
    return false;
  }
  // A workbook that had to cut a keyword says so.
  if (!message.empty()) std::fprintf(stderr, "shoulu: %s: %s\n", name_.c_str(), message.c_str());
  return true;
}

}  // namespace app::cli
