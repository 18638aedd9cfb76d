#include "app/window/file_choices.h"

#include <ctime>

#include "app/keywords/keyword_export.h"
#include "platform/shell/desktop_folder.h"
#include "platform/shell/file_dialog.h"

namespace app {

namespace shell = platform::shell;

std::optional<std::string> ChooseKeywordFile(const shell::ChildWait& wait) {
  return shell::ShowOpenFileDialog({.title = "导入关键词",
                                    .filters = {{.name = "文本文件", .patterns = {"*.txt"}}},
                                    .initial_folder = shell::DesktopFolder()},
                                   wait);
}

std::optional<std::string> ChooseExportFile(const shell::ChildWait& wait) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return shell::ShowSaveFileDialog({.title = "导出EXCEL",
                                    .filters = {{.name = "Excel 工作簿", .patterns = {"*.xlsx"}},
                                                {.name = "CSV 文件", .patterns = {"*.csv"}}},
                                    .folder = shell::DesktopFolder(),
                                    .proposed_name = DefaultExportName(local)},
                                   wait);
}

}  // namespace app
