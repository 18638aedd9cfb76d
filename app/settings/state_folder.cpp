/*
 * Finds the per-user state folder from XDG_STATE_HOME, then HOME, then the password database. It
 * also makes a chain of folders one level at a time, owner-only, and counts a level that already
 * exists as made.
 */
#include "app/settings/state_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace app {

std::filesystem::path StateFolder() {
  std::filesystem::path state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* entry = ::getpwuid(::getuid());
      // With HOME unset or empty, the account's home folder is used. If the account has no entry,
      // the result is /.local/state/shoulu.
      home = entry != nullptr ? entry->pw_dir : "/";
    }
    state = std::filesystem::path(home) / ".local" / "state";
  }
  return state / "shoulu";
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace app
