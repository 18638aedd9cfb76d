/*
 * Shows the import and export file dialogs, both starting in the desktop folder, and returns the
 * chosen path or nullopt. Both pass their result through SayWhenDismissed, which stays silent on a
 * plain cancel but writes a note on standard error when the dialog went away because the window
 * was closing.
 */
#include "app/window/file_choices.h"

#include <cstdio>
#include <ctime>

#include "app/keywords/keyword_export.h"
#include "app/window/main_window.h"
#include "platform/shell/desktop_folder.h"
#include "platform/shell/file_dialog.h"

namespace app {

namespace shell = platform::shell;

namespace {

// A dialog dismissed because the window closed is not a cancel: the user is told what did not
// happen.
std::optional<std::string> SayWhenDismissed(std::optional<std::string> chosen,
                                            const char* not_done) {
  // Only an empty result while the window is closing is reported; a chosen path is returned as it
  // came.
  if (!chosen && ClosingWithDialogOpen()) {
    std::fprintf(stderr, "shoulu: %s: the window was closed while its file dialog was open\n",
                 not_done);
  }
  return chosen;
}

}  // namespace

std::optional<std::string> ChooseKeywordFile(const shell::ChildWait& wait) {
  return SayWhenDismissed(
      shell::ShowOpenFileDialog({.title = "导入关键词",
                                 .filters = {{.name = "文本文件", .patterns = {"*.txt"}},
                                             {.name = "CSV 文件", .patterns = {"*.csv"}},
                                             {.name = "所有文件", .patterns = {"*"}}},
                                 .initial_folder = shell::DesktopFolder()},
                                wait),
      "nothing was imported");
}

std::optional<std::string> ChooseExportFile(const shell::ChildWait& wait) {
  // localtime_r fills a local broken-down time of its own, and the proposed file name is built
  // from it.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return SayWhenDismissed(
      shell::ShowSaveFileDialog({.title = "导出EXCEL",
                                 .filters = {{.name = "Excel 工作簿", .patterns = {"*.xlsx"}},
                                             {.name = "CSV 文件", .patterns = {"*.csv"}}},
                                 .folder = shell::DesktopFolder(),
                                 .proposed_name = DefaultExportName(local)},
                                wait),
      "nothing was exported");
}

}  // namespace app
