#pragma once

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// One row of the keyword list as it stands, its texts in code page 936.
struct ExportRow {
  std::string id{};
  std::string keyword{};
  std::string count{};
  RowOutcome outcome = RowOutcome::not_queried;
};

enum class ExportFormat { xlsx, csv };

struct ExportTarget {
  std::string path{};
  ExportFormat format = ExportFormat::xlsx;
};

// The extension of a path's last component, without its dot; empty when it has none (a
// leading dot starts a name, not an extension).
std::string_view ExtensionOf(std::string_view path);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// What a chosen name asks for: ".csv" (in any case) a CSV file; anything else a workbook, and
// a name without an extension gets ".xlsx".
ExportTarget ExportTargetFor(const std::string& chosen_path);

// The name the save dialog proposes (UTF-8): 关键词收录量-YYYYMMDD-HHMMSS.xlsx, the local time.
std::string DefaultExportName(const std::tm& local_time);

// Writes the rows under the chosen name in the format it asks for, with the header row ID /
// 关键词 / 收录量 / 状态; texts become UTF-8. The file is written beside the name and renamed
// into place once complete. Returns the path written, or nullopt when the file could not be
// written: one line on standard error, nothing left under the name (a file already there
// stays as it was).
std::optional<std::string> ExportRows(std::span<const ExportRow> rows,
                                      const std::string& chosen_path);

}  // namespace app
