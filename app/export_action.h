#pragma once

namespace app {

// "导出EXCEL": asks where to save and writes KeywordList as it stands to a workbook or CSV file.
void OnExportClick();

}  // namespace app
