#include "app/keywords/export_writers.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/journal/count_change.h"
#include "app/keywords/export_cells.h"
#include "app/keywords/indexed_share.h"
#include "app/keywords/workbook_check.h"
#include "web/code_page_text.h"

namespace app {
namespace {

// What one cell of a sheet holds, in characters.
constexpr std::size_t kCellCharacterLimit = 32767;
// Rows of a sheet below its header.
constexpr std::size_t kSheetRowLimit = LXW_ROW_MAX - 1;
constexpr double kWidestColumn = 80;

struct WorkbookDeleter {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

// UTF-8 cut to at most `limit` characters; true when something was cut.
bool CutToCharacters(std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (++characters > limit) {
      text.resize(at);
      return true;
    }
  }
  return false;
}

// The results of a row in its columns' order: the first engine's, then the others'.
std::vector<EngineCell> CellsOf(const ExportRow& row, std::size_t engines) {
  std::vector<EngineCell> cells{
      {.count = row.count, .outcome = row.outcome, .answer = row.answer, .previous = row.previous}};
  for (std::size_t i = 1; i < engines; ++i) {
    cells.push_back(i - 1 < row.more.size() ? row.more[i - 1] : EngineCell{});
  }
  return cells;
}

// The columns of each engine: its count, its change when shown, its status.
std::size_t ColumnsPerEngine(ExportColumns columns) {
  return columns.change && !columns.pages ? 3 : 2;
}

// The engine's change cell (UTF-8): how its count moved since the previous counted result.
std::string ChangeCell(const EngineCell& cell) {
  return ChangeText(cell.previous, CountedNumber(cell.outcome, cell.count));
}

// Column widths in characters: a double-byte character of code page 936 is two wide, as its
// two bytes.
std::vector<double> ColumnWidths(std::span<const ExportRow> rows,
                                 const std::vector<std::string>& header, ExportColumns columns) {
  const std::size_t stride = ColumnsPerEngine(columns);
  const std::size_t engines = (header.size() - 2) / stride;
  std::vector<std::size_t> widest(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    widest[i] = web::Utf8ToGbk(header[i]).size();
  }
  for (const ExportRow& row : rows) {
    widest[0] = std::max(widest[0], row.id.size());
    widest[1] = std::max(widest[1], row.keyword.size());
    const std::vector<EngineCell> cells = CellsOf(row, engines);
    if (columns.pages) {
      for (std::size_t e = 0; e < engines; ++e) {
        widest[3 + stride * e] =
            std::max(widest[3 + stride * e], web::Utf8ToGbk(cells[e].answer.title).size());
      }
      continue;
    }
    for (std::size_t e = 0; e < engines; ++e) {
      widest[2 + stride * e] = std::max(widest[2 + stride * e], cells[e].count.size());
      if (columns.change) {
        widest[3 + stride * e] =
            std::max(widest[3 + stride * e], web::Utf8ToGbk(ChangeCell(cells[e])).size());
      }
    }
  }
  for (std::size_t e = 0; e < engines; ++e) {
    // the longest status word, seven characters
    const std::size_t status = columns.pages ? 2 + stride * e : 1 + stride * (e + 1);
    widest[status] = std::max<std::size_t>(widest[status], 14);
  }
  std::vector<double> widths(header.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    widths[i] = std::min(static_cast<double>(widest[i] + 2), kWidestColumn);
  }
  return widths;
}

// Writes a text cell (code page 936) cut to what a cell holds, so one over-long text never
// costs the workbook; counts in `cut` the cells that were cut.
lxw_error WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view text,
                    std::size_t& cut) {
  std::string utf8 = web::GbkToUtf8(text);
  cut += CutToCharacters(utf8, kCellCharacterLimit);
  return worksheet_write_string(sheet, row, column, utf8.c_str(), nullptr);
}

// Writes a cell as a number when the text is an exact one, else as text; an empty text
// leaves the cell empty.
lxw_error WriteNumberOrText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                            std::string_view text, std::size_t& cut) {
  if (text.empty()) return LXW_NO_ERROR;
  if (const std::optional<double> number = ExactNumber(text)) {
    return worksheet_write_number(sheet, row, column, *number, nullptr);
  }
  return WriteText(sheet, row, column, text, cut);
}

// What a list without a choice of engines was asked of.
const ExportEngine kBaiduAlone[] = {{.name = "baidu", .title = "百度"}};

// A page's cells: the status word, then the indexed title (UTF-8), always text.
lxw_error WritePageCells(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                         const EngineCell& cell, std::size_t& cut) {
  const std::string_view word = OutcomeWord(cell.outcome);
  lxw_error result = LXW_NO_ERROR;
  if (!word.empty()) {
    result = worksheet_write_string(sheet, row, column, std::string(word).c_str(), nullptr);
  }
  if (result != LXW_NO_ERROR || cell.answer.title.empty()) return result;
  std::string title = cell.answer.title;
  cut += CutToCharacters(title, kCellCharacterLimit);
  return worksheet_write_string(sheet, row, column + 1, title.c_str(), nullptr);
}

// The second sheet of a workbook of pages: per site and engine the pages checked, those
// indexed and their share, as a percentage a sheet can compute with.
lxw_error WriteShareSheet(lxw_workbook* workbook, lxw_format* bold, std::span<const ExportRow> rows,
                          std::span<const ExportEngine> engines) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "收录率");
  lxw_format* percent = workbook_add_format(workbook);
  if (sheet == nullptr || percent == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_num_format(percent, "0.0%");
  const char* const header[] = {"站点", "搜索引擎", "检查页数", "已收录", "收录率"};
  const double widths[] = {32, 10, 10, 10, 10};
  lxw_error result = LXW_NO_ERROR;
  for (lxw_col_t column = 0; column < 5 && result == LXW_NO_ERROR; ++column) {
    result = worksheet_set_column(sheet, column, column, widths[column], nullptr);
    if (result == LXW_NO_ERROR)
      result = worksheet_write_string(sheet, 0, column, header[column], bold);
  }
  lxw_row_t at = 1;
  for (const SiteShare& share : IndexedShares(rows, engines.empty() ? kBaiduAlone : engines)) {
    if (result != LXW_NO_ERROR) break;
    result = worksheet_write_string(sheet, at, 0, share.site.c_str(), nullptr);
    if (result == LXW_NO_ERROR) {
      result = worksheet_write_string(sheet, at, 1, share.engine_title.c_str(), nullptr);
    }
    if (result == LXW_NO_ERROR)
      result = worksheet_write_number(sheet, at, 2, share.checked, nullptr);
    if (result == LXW_NO_ERROR)
      result = worksheet_write_number(sheet, at, 3, share.indexed, nullptr);
    if (result == LXW_NO_ERROR && share.checked > 0) {
      result = worksheet_write_number(sheet, at, 4, share.Share(), percent);
    }
    ++at;
  }
  return result;
}

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes, std::string& message) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::vector<std::string> ExportHeader(std::span<const ExportEngine> engines,
                                      ExportColumns columns) {
  if (columns.pages) {
    std::vector<std::string> header = {"ID", "网址"};
    if (engines.empty()) engines = kBaiduAlone;
    for (const ExportEngine& engine : engines) {
      header.push_back(engine.title + "收录");
      header.push_back(engine.title + "标题");
    }
    return header;
  }
  std::vector<std::string> header = {"ID", "关键词"};
  const auto add = [&header, columns](const std::string& title) {
    header.push_back(title + "收录量");
    if (columns.change) header.push_back(title + "变化");
    header.push_back(title + "状态");
  };
  if (engines.empty() || (engines.size() == 1 && engines[0].name == "baidu")) {
    add("");
  } else {
    for (const ExportEngine& engine : engines) add(engine.title);
  }
  return header;
}

bool WriteXlsxRows(std::span<const ExportRow> rows, const std::string& path, std::string& message,
                   std::span<const ExportEngine> engines, ExportColumns columns) {
  if (rows.size() > kSheetRowLimit) {
    message = std::to_string(rows.size()) + " rows are more than a sheet holds (" +
              std::to_string(kSheetRowLimit) + "); export them as .csv";
    return false;
  }
  // Rows go to disk as they are written; their scratch files stay in the chosen folder, which
  // is known to be writable and to have room for the result.
  std::string scratch = std::filesystem::path(path).parent_path().string();
  if (scratch.empty()) scratch = ".";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = scratch.data();
  WorkbookPtr workbook(workbook_new_opt(path.c_str(), &options));
  if (!workbook) {
    message = "the workbook could not be created";
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "收录量");
  lxw_format* bold = workbook_add_format(workbook.get());
  if (sheet == nullptr || bold == nullptr) {
    message = "the workbook could not be created";
    return false;
  }
  format_set_bold(bold);

  const std::vector<std::string> header = ExportHeader(engines, columns);
  const std::size_t stride = ColumnsPerEngine(columns);
  const std::size_t engine_count = (header.size() - 2) / stride;
  const std::vector<double> widths = ColumnWidths(rows, header, columns);
  lxw_error result = LXW_NO_ERROR;
  for (lxw_col_t column = 0; column < widths.size() && result == LXW_NO_ERROR; ++column) {
    result = worksheet_set_column(sheet, column, column, widths[column], nullptr);
  }
  for (lxw_col_t column = 0; column < header.size() && result == LXW_NO_ERROR; ++column) {
    result = worksheet_write_string(sheet, 0, column, header[column].c_str(), bold);
  }
  worksheet_freeze_panes(sheet, 1, 0);

  std::size_t cut_cells = 0;
  for (std::size_t i = 0; i < rows.size() && result == LXW_NO_ERROR; ++i) {
    const ExportRow& row = rows[i];
    const auto at = static_cast<lxw_row_t>(i + 1);
    result = WriteNumberOrText(sheet, at, 0, row.id, cut_cells);
    if (result == LXW_NO_ERROR && !row.keyword.empty()) {
      // Always text: a keyword that starts with "=" stays what it is.
      result = WriteText(sheet, at, 1, row.keyword, cut_cells);
    }
    const std::vector<EngineCell> cells = CellsOf(row, engine_count);
    if (columns.pages) {
      for (std::size_t e = 0; e < engine_count && result == LXW_NO_ERROR; ++e) {
        result =
            WritePageCells(sheet, at, static_cast<lxw_col_t>(2 + stride * e), cells[e], cut_cells);
      }
      continue;
    }
    for (std::size_t e = 0; e < engine_count && result == LXW_NO_ERROR; ++e) {
      const auto column = static_cast<lxw_col_t>(2 + stride * e);
      result = WriteNumberOrText(sheet, at, column, cells[e].count, cut_cells);
      // The change is text: "+1,234" and "新" are no numbers a sheet would sum.
      const std::string change = columns.change ? ChangeCell(cells[e]) : std::string();
      if (result == LXW_NO_ERROR && !change.empty()) {
        result = worksheet_write_string(sheet, at, column + 1, change.c_str(), nullptr);
      }
      const std::string_view word = OutcomeWord(cells[e].outcome);
      if (result == LXW_NO_ERROR && !word.empty()) {
        result = worksheet_write_string(sheet, at, static_cast<lxw_col_t>(column + stride - 1),
                                        std::string(word).c_str(), nullptr);
      }
    }
  }
  if (result == LXW_NO_ERROR && columns.pages) {
    result = WriteShareSheet(workbook.get(), bold, rows, engines);
  }
  if (result != LXW_NO_ERROR) {
    message = lxw_strerror(result);
    return false;
  }
  result = workbook_close(workbook.release());
  if (result != LXW_NO_ERROR) {
    message = lxw_strerror(result);
    return false;
  }
  if (!WorkbookIsComplete(path)) {
    message = "the workbook came out incomplete (is the disk full?)";
    return false;
  }
  if (cut_cells > 0) {
    message = std::to_string(cut_cells) + " text(s) longer than a cell holds were cut to " +
              std::to_string(kCellCharacterLimit) + " characters";
  }
  return true;
}

bool WriteCsvRows(std::span<const ExportRow> rows, int fd, std::string& message,
                  const CsvOptions& options) {
  std::string buffer;
  const std::vector<std::string> header = ExportHeader(options.engines, options.columns);
  const std::size_t engine_count = (header.size() - 2) / ColumnsPerEngine(options.columns);
  if (options.header) {
    buffer = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (i > 0) buffer += ',';
      buffer += CsvField(header[i]);
    }
    buffer += "\r\n";
  }
  for (const ExportRow& row : rows) {
    buffer += CsvField(web::GbkToUtf8(row.id));
    buffer += ',';
    buffer += CsvField(web::GbkToUtf8(row.keyword));
    for (const EngineCell& cell : CellsOf(row, engine_count)) {
      if (options.columns.pages) {
        buffer += ',';
        buffer += OutcomeWord(cell.outcome);
        buffer += ',';
        buffer += CsvField(cell.answer.title);
        continue;
      }
      buffer += ',';
      buffer += CsvField(web::GbkToUtf8(cell.count));
      buffer += ',';
      if (options.columns.change) {
        // Our own text, never a formula: "+1,234" is only quoted for its comma.
        const std::string change = ChangeCell(cell);
        buffer += change.find(',') == std::string::npos ? change : '"' + change + '"';
        buffer += ',';
      }
      buffer += OutcomeWord(cell.outcome);
    }
    buffer += "\r\n";
    if (buffer.size() >= (std::size_t{1} << 20)) {
      if (!WriteAllBytes(fd, buffer, message)) return false;
      buffer.clear();
    }
  }
  return WriteAllBytes(fd, buffer, message);
}

}  // namespace app
