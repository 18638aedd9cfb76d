#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/child_wait.h"

namespace platform::shell {

// Texts and paths here are UTF-8, as the desktop's dialog programs speak it.

// One entry of a dialog's type list: its name and its patterns, such as "文本文件" and "*.txt".
struct FileFilter {
  std::string name{};
  std::vector<std::string> patterns{};
};

struct OpenFileDialog {
  std::string title{};
  std::vector<FileFilter> filters{};
  // The folder the dialog shows first; empty leaves it to the dialog.
  std::string initial_folder{};
};

struct SaveFileDialog {
  std::string title{};
  std::vector<FileFilter> filters{};
  // The folder the dialog shows first and the name it proposes there.
  std::string folder{};
  std::string proposed_name{};
};

// The desktop's own dialogs: zenity, or kdialog where only that is installed, as a child
// process; `wait` passes the time until it closes. The chosen path, or nullopt when the user
// cancelled or closed the dialog, no dialog program is installed (one line on standard error),
// or the path is not a regular file (for saving: names something else than a regular file).
std::optional<std::string> ShowOpenFileDialog(const OpenFileDialog& dialog, const ChildWait& wait);
// Asks before a file is overwritten.
std::optional<std::string> ShowSaveFileDialog(const SaveFileDialog& dialog, const ChildWait& wait);

}  // namespace platform::shell
