#pragma once

#include <cstdint>

#include "platform/os/desktop.h"
#include "platform/os/messages.h"

namespace directui {

// The menu host's message filter. It answers -1 every time, so the host goes on as usual, after
// closing the whole menu tree when a window outside it becomes active, letting a plain key
// press click the item with that mnemonic, closing the menu window on Escape, and taking the
// menu's window properties away when the window goes.
platform::os::LRESULT PopupWindowFilter(platform::os::Desktop& desktop, platform::os::Window window,
                                        std::uint32_t message, platform::os::WPARAM wparam,
                                        platform::os::LPARAM lparam);

}  // namespace directui
