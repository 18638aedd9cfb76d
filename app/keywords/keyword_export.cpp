/*
 * Exports keyword rows to a file. The chosen name decides between CSV and workbook, and the data
 * go into a ReplacingFile's temporary, which is committed only after a successful write: CSV
 * through its descriptor, the workbook through its path. Each failure prints one line to standard
 * error and returns nullopt. A message left after a success, such as a cut text, is printed too.
 */
#include "app/keywords/keyword_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "app/keywords/export_writers.h"
#include "app/keywords/replacing_file.h"

namespace app {
namespace {

void ReportFailure(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "shoulu: the export to %s failed: %s\n", path.c_str(), why.c_str());
}

}  // namespace

std::string_view ExtensionOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot at 0 starts a hidden name like ".csv", which then has no extension; "dir/a.tar.csv"
  // gives "csv".
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII A to Z are folded, so bytes of multi-byte characters compare unchanged.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

ExportTarget ExportTargetFor(const std::string& chosen_path) {
  const std::string_view extension = ExtensionOf(chosen_path);
  if (EqualsIgnoringAsciiCase(extension, "csv")) return {chosen_path, ExportFormat::csv};
  // "report" becomes "report.xlsx", while "report.txt" keeps its name but is still written as a
  // workbook.
  if (extension.empty()) return {chosen_path + ".xlsx", ExportFormat::xlsx};
  return {chosen_path, ExportFormat::xlsx};
}

std::string DefaultExportName(const std::tm& local_time) {
  char stamp[32];
  // The stamp is 15 characters plus the terminator, well inside the 32-byte buffer.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
  return std::string("关键词收录量-") + stamp + ".xlsx";
}

std::optional<std::string> ExportRows(std::span<const ExportRow> rows,
                                      const std::string& chosen_path,
                                      std::span<const ExportEngine> engines,
                                      ExportColumns columns) {
  const ExportTarget target = ExportTargetFor(chosen_path);
  // The dialog asked before replacing the chosen name, not the one with ".xlsx" added.
  if (target.path != chosen_path && ::access(target.path.c_str(), F_OK) == 0) {
    ReportFailure(target.path,
                  "a file of that name exists; choose it by its full name to replace it");
    return std::nullopt;
  }
  std::optional<ReplacingFile> file = ReplacingFile::Create(target.path);
  if (!file) {
    ReportFailure(target.path, std::strerror(errno));
    return std::nullopt;
  }
  std::string message;
  const bool written =
      target.format == ExportFormat::csv
          ? WriteCsvRows(rows, file->fd(), message,
                         {.engines = {engines.begin(), engines.end()}, .columns = columns})
          : WriteXlsxRows(rows, file->temporary_path(), message, engines, columns);
  if (!written) {
    ReportFailure(target.path, message);
    return std::nullopt;
  }
  // Renaming into place follows only a successful write; errno then gives the reason Commit
  // failed.
  if (!file->Commit()) {
    ReportFailure(target.path, std::strerror(errno));
    return std::nullopt;
  }
  if (!message.empty())
    std::fprintf(stderr, "shoulu: %s: %s\n", target.path.c_str(), message.c_str());
  // This can differ from the chosen path by the added ".xlsx".
  return target.path;
}

}  // namespace app
