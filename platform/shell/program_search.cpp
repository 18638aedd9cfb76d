/*
 * Resolves a program name to the path of an executable file, trying each folder of PATH in order,
 * or a fixed list of system folders when PATH is unset.
 */
#include "platform/shell/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::shell {
namespace {

// Only a regular file counts, so a folder with execute permission is never returned.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    if (IsExecutableFile(path)) return path;
    return std::nullopt;
  }
  const char* search = std::getenv("PATH");
  // Only an unset PATH falls back to the default list; a PATH set to "" is one empty entry, so
  // only "./name" is tried.
  std::string_view rest = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    std::string path = folder.empty() ? std::string(".") : std::string(folder);
    path += '/';
    path += name;
    if (IsExecutableFile(path)) return path;
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace platform::shell
