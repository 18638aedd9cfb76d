/*
 * Shows the desktop's open and save dialogs by running zenity, or kdialog when zenity is absent,
 * as a child process with arguments built for whichever was found. The caller's ChildWait passes
 * the time until the child ends; a wait that gives up terminates the child, and the dialog counts
 * as cancelled. The path the dialog printed is accepted only after exit status 0 and with its
 * trailing newline dropped. It must be absolute, and it must be a regular file for opening, or a
 * regular file or a name not yet taken for saving.
 */
#include "platform/shell/file_dialog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/shell/child_process.h"
#include "platform/shell/program_search.h"

namespace platform::shell {
namespace {

enum class DialogKind { open, save };

struct DialogProgram {
  std::string path;
  bool is_kdialog = false;
};

// Zenity is tried first, so kdialog is chosen only when zenity is not found along PATH.
std::optional<DialogProgram> FindDialogProgram() {
  if (auto zenity = FindProgram("zenity")) return DialogProgram{*zenity, false};
  if (auto kdialog = FindProgram("kdialog")) return DialogProgram{*kdialog, true};
  std::fprintf(stderr, "shoulu: no file dialog: neither zenity nor kdialog is installed\n");
  return std::nullopt;
}

// Patterns are joined with single spaces, e.g. {"*.txt", "*.md"} becomes "*.txt *.md"; both
// argument builders use this form.
std::string JoinPatterns(const FileFilter& filter) {
  std::string joined;
  for (const std::string& pattern : filter.patterns) {
    if (!joined.empty()) joined += ' ';
    joined += pattern;
  }
  return joined;
}

// A folder as the dialogs take it to mean "show this folder": with a trailing slash.
std::string AsFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::vector<std::string> ZenityArguments(DialogKind kind, const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& start) {
  std::vector<std::string> arguments{"--file-selection"};
  if (kind == DialogKind::save) {
    arguments.push_back("--save");
    arguments.push_back("--confirm-overwrite");
  }
  if (!title.empty()) arguments.push_back("--title=" + title);
  if (!start.empty()) arguments.push_back("--filename=" + start);
  for (const FileFilter& filter : filters) {
    // E.g. the name "Text" with the pattern "*.txt" gives "--file-filter=Text | *.txt".
    arguments.push_back("--file-filter=" + filter.name + " | " + JoinPatterns(filter));
  }
  return arguments;
}

std::vector<std::string> KdialogArguments(DialogKind kind, const std::string& title,
                                          const std::vector<FileFilter>& filters,
                                          const std::string& start) {
  std::vector<std::string> arguments;
  if (!title.empty()) {
    arguments.push_back("--title");
    arguments.push_back(title);
  }
  arguments.push_back(kind == DialogKind::save ? "--getsavefilename" : "--getopenfilename");
  // kdialog takes the start and then the filters ("patterns|name" a line) as positional
  // arguments; "." is its own choice of start.
  arguments.push_back(start.empty() ? std::string(".") : start);
  // All filters go into one argument, a line each, e.g. "*.txt|Text\n*.md|Notes"; with no filters
  // the argument is left out.
  std::string list;
  for (const FileFilter& filter : filters) {
    if (!list.empty()) list += '\n';
    list += JoinPatterns(filter) + "|" + filter.name;
  }
  if (!list.empty()) arguments.push_back(list);
  return arguments;
}

// The path the dialog printed, when it was closed by choosing one.
std::optional<std::string> ChosenPath(const ChildProcess& child, const DialogProgram& program) {
  const std::optional<int> status = child.exit_status();
  // A child ended by a signal has no status: nullopt compares unequal to both 0 and 1, so it is
  // reported as failing, printed with -1.
  if (status != 0) {
    // 1 is a cancel or a closed dialog; anything else is the program failing.
    if (status != 1) {
      std::fprintf(stderr, "shoulu: the file dialog %s ended abnormally (%d)\n",
                   program.path.c_str(), status.value_or(-1));
    }
    return std::nullopt;
  }
  std::string path = child.output();
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (path.empty() || path.front() != '/') return std::nullopt;
  return path;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A name to save under: a regular file to replace, or nothing there yet.
bool IsSavableName(const std::string& path) {
  struct stat info {};
  // A stat failure other than the name not existing, such as a folder that may not be searched,
  // rejects the name.
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

std::optional<std::string> RunDialog(DialogKind kind, const std::string& title,
                                     const std::vector<FileFilter>& filters,
                                     const std::string& start, const ChildWait& wait) {
  const std::optional<DialogProgram> program = FindDialogProgram();
  if (!program) return std::nullopt;
  const std::vector<std::string> arguments = program->is_kdialog
                                                 ? KdialogArguments(kind, title, filters, start)
                                                 : ZenityArguments(kind, title, filters, start);
  std::unique_ptr<ChildProcess> child = ChildProcess::Start(program->path, arguments);
  if (!child) {
    std::fprintf(stderr, "shoulu: the file dialog %s could not be started\n",
                 program->path.c_str());
    return std::nullopt;
  }
  // When the wait gives up, the child is ended at once, so no dialog stays on screen after the
  // caller has moved on.
  if (!wait(child->ended())) {
    child->terminate();
    return std::nullopt;
  }
  // ended() is signalled under the same lock that marks the child reaped, so after a true answer
  // this returns at once; the status and output read next are then final.
  child->wait();
  std::optional<std::string> path = ChosenPath(*child, *program);
  if (!path) return std::nullopt;
  const bool usable = kind == DialogKind::open ? IsRegularFile(*path) : IsSavableName(*path);
  if (!usable) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> ShowOpenFileDialog(const OpenFileDialog& dialog, const ChildWait& wait) {
  return RunDialog(DialogKind::open, dialog.title, dialog.filters, AsFolder(dialog.initial_folder),
                   wait);
}

std::optional<std::string> ShowSaveFileDialog(const SaveFileDialog& dialog, const ChildWait& wait) {
  // E.g. the folder "/home/a" and the name "x.txt" give "/home/a/x.txt"; an empty folder leaves
  // just the name.
  std::string start = AsFolder(dialog.folder) + dialog.proposed_name;
  return RunDialog(DialogKind::save, dialog.title, dialog.filters, start, wait);
}

}  // namespace platform::shell
