#include "app/keywords/export_action.h"

#include <optional>
#include <string>

#include "app/startup/globals.h"
#include "app/window/file_choices.h"
#include "app/window/keyword_list_columns.h"
#include "directui/core/element/window_thread_call.h"
#include "platform/shell/child_wait.h"

namespace app {

std::vector<ExportRow> RowsOfList(directui::ListView& list) {
  return directui::RunOnWindowThread(list, [&list] {
    std::vector<ExportRow> rows;
    const int count = list.GetRowCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 1; row <= count; ++row) {
      rows.push_back({.id = list.GetCellText(row, kIdColumn),
                      .keyword = list.GetCellText(row, kKeywordColumn),
                      .count = list.GetCellText(row, kCountColumn),
                      .outcome = static_cast<RowOutcome>(list.GetRowData(row))});
    }
    return rows;
  });
}

void OnExportClick() {
  if (ProgramDesktop == nullptr || KeywordList == nullptr) return;
  // Taken before the dialog: what is saved is the list the user asked to export.
  const std::vector<ExportRow> rows = RowsOfList(*KeywordList);
  const std::optional<std::string> chosen =
      ChooseExportFile(platform::shell::ModalMessageWait(*ProgramDesktop));
  if (!chosen) return;
  // A failure is reported on standard error by the writer; the program shows no messages.
  ExportRows(rows, *chosen);
}

}  // namespace app
