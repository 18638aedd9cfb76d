#pragma once

#include <vector>

#include "app/keywords/keyword_export.h"

namespace directui {
class ListView;
}

namespace app {

// "导出EXCEL": asks where to save and writes KeywordList as it stands to a workbook or CSV file.
void OnExportClick();

// The list's rows as they stand, read in one go on the list's thread, so a query writing counts
// meanwhile is seen either before or after each of its writes, never during one.
std::vector<ExportRow> RowsOfList(directui::ListView& list);

}  // namespace app
