/*
 * Finds the user's desktop folder by running xdg-user-dir DESKTOP as a child process. Its answer
 * counts only when the program exits with 0 and prints an absolute path to an existing folder.
 * Otherwise the home folder's Desktop subfolder is used when it exists, and the home folder itself
 * when it does not.
 */
#include "platform/shell/desktop_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/shell/child_process.h"
#include "platform/shell/program_search.h"

namespace platform::shell {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A lone "/" is kept as it is: "/home/a//" becomes "/home/a", while "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::string> XdgDesktopFolder() {
  const std::optional<std::string> program = FindProgram("xdg-user-dir");
  if (!program) return std::nullopt;
  std::unique_ptr<ChildProcess> child = ChildProcess::Start(*program, {"DESKTOP"});
  if (!child) return std::nullopt;
  child->wait();
  // A child ended by a signal has no status (nullopt), which also compares unequal to 0 and is
  // rejected.
  if (child->exit_status() != 0) return std::nullopt;
  std::string path = child->output();
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (path.empty() || path.front() != '/' || !IsFolder(path)) return std::nullopt;
  return WithoutTrailingSlashes(std::move(path));
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return WithoutTrailingSlashes(home);
  }
  // getpwuid's record is static; copied at once.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return WithoutTrailingSlashes(entry->pw_dir);
  }
  return "/";
}

}  // namespace

std::string DesktopFolder() {
  if (std::optional<std::string> xdg = XdgDesktopFolder()) return *xdg;
  const std::string home = HomeFolder();
  // With a home of "/", the candidate is "/Desktop" rather than "//Desktop".
  const std::string desktop = (home == "/" ? std::string() : home) + "/Desktop";
  if (IsFolder(desktop)) return desktop;
  return home;
}

}  // namespace platform::shell
