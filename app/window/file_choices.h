#pragma once

#include <optional>
#include <string>

#include "platform/shell/child_wait.h"

namespace app {

// The open dialog of the import: text files ("文本文件 | *.txt"), starting in the user's desktop
// folder. The chosen keyword file, or nullopt for a cancel.
std::optional<std::string> ChooseKeywordFile(const platform::shell::ChildWait& wait);

// The save dialog of the export, proposing 关键词收录量-YYYYMMDD-HHMMSS.xlsx (now, local time) in
// the desktop folder; a workbook or a CSV file may be chosen. The chosen name, or nullopt.
std::optional<std::string> ChooseExportFile(const platform::shell::ChildWait& wait);

}  // namespace app
