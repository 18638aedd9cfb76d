#pragma once

#include <string>

namespace platform::shell {

// The user's desktop folder, without a trailing slash: what `xdg-user-dir DESKTOP` names when
// that is a folder, else $HOME/Desktop when that is one, else the home folder.
std::string DesktopFolder();

}  // namespace platform::shell
