/*
 * Finds the program's help page on disk: first relative to the running program's folder at a path
 * fixed by the build, then at the source tree's page, returning the first that is a regular file.
 */
#include "app/window/help_page.h"

#include <unistd.h>

#include <filesystem>

// Set by the install rules: the help page relative to the installed program's folder, and the
// page in the source tree.
#ifndef SHOULU_HELP_FROM_PROGRAM
#define SHOULU_HELP_FROM_PROGRAM "../share/doc/shoulu/index.html"
#endif
#ifndef SHOULU_SOURCE_HELP_PAGE
// An empty source page never matches, because IsRegularFile refuses empty paths.
#define SHOULU_SOURCE_HELP_PAGE ""
#endif

namespace app {
namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::string ProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink does not add a terminating null; a length filling the whole buffer may be cut short,
  // so it counts as unknown, as does a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

std::optional<std::string> FindHelpPage(std::string_view program_path,
                                        std::string_view source_page) {
  if (!program_path.empty()) {
    const std::filesystem::path program(program_path);
    // lexically_normal folds the ../ step: /opt/x/bin/shoulu gives
    // /opt/x/share/doc/shoulu/index.html.
    const std::string installed =
        (program.parent_path() / SHOULU_HELP_FROM_PROGRAM).lexically_normal().string();
    if (IsRegularFile(installed)) return installed;
  }
  const std::string source(source_page);
  if (IsRegularFile(source)) return source;
  return std::nullopt;
}

std::optional<std::string> FindHelpPage() {
  return FindHelpPage(ProgramPath(), SHOULU_SOURCE_HELP_PAGE);
}

}  // namespace app
