#include "app/window/export_action.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/query/page_cell.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "app/window/file_choices.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/run_journal.h"
#include "directui/core/element/window_thread_call.h"
#include "platform/shell/child_wait.h"
#include "web/code_page_text.h"

namespace app {

std::vector<ExportRow> RowsOfList(directui::ListView& list) {
  // One moment of the list: a run's writes that come meanwhile wait until the rows are read.
  return list.ReadAsOneMoment([&list] {
    std::vector<ExportRow> rows;
    const int count = list.GetRowCount();
    // One count column per engine after the keyword's.
    const int engines = std::max(1, list.GetColumnCount() - kCountColumn + 1);
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 1; row <= count; ++row) {
      const int data = list.GetRowData(row);
      ExportRow exported{.id = list.GetCellText(row, kIdColumn),
                         .keyword = list.GetCellText(row, kKeywordColumn),
                         .count = list.GetCellText(row, kCountColumn),
                         .outcome = EngineOutcome(data, 0)};
      for (int engine = 1; engine < engines; ++engine) {
        exported.more.push_back({.count = list.GetCellText(row, kCountColumn + engine),
                                 .outcome = EngineOutcome(data, engine)});
      }
      // A page's cell shows its status and title; the export has a column for each.
      if (IsPageOutcome(exported.outcome)) {
        exported.answer.title = TitleOfPageCell(exported.outcome, web::GbkToUtf8(exported.count));
        exported.count.clear();
      }
      for (EngineCell& cell : exported.more) {
        if (!IsPageOutcome(cell.outcome)) continue;
        cell.answer.title = TitleOfPageCell(cell.outcome, web::GbkToUtf8(cell.count));
        cell.count.clear();
      }
      rows.push_back(std::move(exported));
    }
    return rows;
  });
}

void OnExportClick() {
  if (ProgramDesktop == nullptr || KeywordList == nullptr) return;
  // Taken before the dialog: what is saved is the list the user asked to export.
  std::vector<ExportRow> rows = RowsOfList(*KeywordList);
  const std::vector<ExportEngine> engines = ListEngines();
  const std::optional<std::string> chosen =
      ChooseExportFile(platform::shell::ModalMessageWait(*ProgramDesktop));
  if (!chosen) return;
  // A list with pages' results is exported as pages, with the 收录率 sheet.
  const bool pages = std::any_of(rows.begin(), rows.end(), [](const ExportRow& row) {
    return IsPageOutcome(row.outcome) ||
           std::any_of(row.more.begin(), row.more.end(),
                       [](const EngineCell& cell) { return IsPageOutcome(cell.outcome); });
  });
  // With the journal's history each count shows what changed since the keyword's count before.
  const bool change = !pages && AddPreviousCounts(rows, ListEngineNames());
  // A failure is reported on standard error by the writer; the program shows no messages.
  ExportRows(rows, *chosen, engines, {.change = change, .pages = pages});
}

}  // namespace app
