#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os/desktop.h"

namespace directui {

// The window properties that tie the windows of one menu tree together.
inline constexpr std::string_view kMenuFlagsProperty = "Ex_Wnd_Flags";  // 1: a menu window
// The tree's top-level menu window (the window itself for a top-level menu).
inline constexpr std::string_view kMenuTopProperty = "Ex_DirectUI_Host";
// The submenu window opened from this window; 0 when none is.
inline constexpr std::string_view kMenuSubmenuProperty = "Ex_DirectUI_Sub";
// The item element whose submenu was opened last.
inline constexpr std::string_view kMenuOpenerProperty = "Ex_DirectUI_Act";
// Top-level menu: the owner's element that was under the pointer when the menu opened.
inline constexpr std::string_view kMenuOwnerElementProperty = "Ex_DirectUI_Event";
// The menu's accent colour (ARGB).
inline constexpr std::string_view kMenuAccentProperty = "Ex_DirectUI_pWnd";

inline constexpr std::intptr_t kMenuWindowFlag = 1;

inline bool IsMenuWindow(const platform::os::Desktop& desktop, platform::os::Window window) {
  return desktop.get_prop(window, kMenuFlagsProperty) == kMenuWindowFlag;
}

// A window a property holds.
inline platform::os::Window WindowProperty(const platform::os::Desktop& desktop,
                                           platform::os::Window window, std::string_view name) {
  return platform::os::window_from_param(desktop.get_prop(window, name));
}

// The top-level menu window of the tree the menu window belongs to; none for other windows.
inline platform::os::Window MenuTreeTop(const platform::os::Desktop& desktop,
                                        platform::os::Window window) {
  return WindowProperty(desktop, window, kMenuTopProperty);
}

// The window the menu tree was opened for: the owner of its top-level window.
inline platform::os::Window MenuTreeOwner(const platform::os::Desktop& desktop,
                                          platform::os::Window window) {
  return desktop.owner(MenuTreeTop(desktop, window));
}

}  // namespace directui
