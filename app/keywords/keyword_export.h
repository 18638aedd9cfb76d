#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"

namespace app {

// One engine's result for a row, its count in code page 936, and what the engine last answered
// (JSON lines carry it; the workbook and CSV do not).
struct EngineCell {
  std::string count{};
  RowOutcome outcome = RowOutcome::not_queried;
  RowAnswer answer{};
  // The keyword's previous counted result of this engine, when an export shows what changed.
  std::optional<std::int64_t> previous{};
};

// One row of the keyword list as it stands, its texts in code page 936.
struct ExportRow {
  std::string id{};
  std::string keyword{};
  std::string count{};  // the first engine's
  RowOutcome outcome = RowOutcome::not_queried;
  // With several engines, the second's and later ones' results, in their columns' order.
  std::vector<EngineCell> more{};
  RowAnswer answer{};                      // the first engine's
  std::optional<std::int64_t> previous{};  // the first engine's previous counted result
};

// Which columns an export has beyond the counts and statuses: with `change`, what changed since
// each keyword's previous counted result ("<title>变化" after each count; JSON lines "previous"
// and "change").
// With `pages` the rows are pages' addresses: each engine's columns are "<title>收录" (已收录,
// 未收录 or why it is not known) and "<title>标题" (the indexed item's title) instead of the
// count and status, JSON lines "indexed", "title" and "shown_address" instead of the count, and
// a workbook has a second sheet "收录率".
struct ExportColumns {
  bool change = false;
  bool pages = false;
};

// An engine an export has columns for (UTF-8). Baidu alone, or none, gives the columns 收录量
// and 状态; any other choice gives each engine "<title>收录量" and "<title>状态", and several a
// JSON line their counts and statuses keyed by name.
struct ExportEngine {
  std::string name{};
  std::string title{};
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
// 关键词 / 收录量 / 状态 (or each engine's columns, with `columns.change` each count's 变化 too);
// texts become UTF-8. The file is written beside the name and renamed into place once complete.
// Returns the path written, or nullopt when the file could not be written: one line on standard
// error, nothing left under the name (a file already there stays as it was).
std::optional<std::string> ExportRows(std::span<const ExportRow> rows,
                                      const std::string& chosen_path,
                                      std::span<const ExportEngine> engines = {},
                                      ExportColumns columns = {});

}  // namespace app
