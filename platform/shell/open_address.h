#pragma once

#include <string_view>

namespace platform::shell {

// Hands a web address (or any text) to the desktop's opener, xdg-open, as it stands. The
// opener runs detached: the caller neither waits for it nor leaves a zombie behind. False when
// no opener is installed (one line on standard error) or it could not be started.
bool OpenAddress(std::string_view address);

}  // namespace platform::shell
