#include "directui/controls/popup_menu_filter.h"

#include <array>
#include <string_view>

#include "directui/controls/popup_menu_properties.h"
#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"

namespace directui {

namespace os = platform::os;

namespace {

constexpr std::array<std::string_view, 5> kMenuProperties{
    kMenuTopProperty, kMenuSubmenuProperty, kMenuOpenerProperty, kMenuOwnerElementProperty,
    kMenuAccentProperty};

void OnDeactivate(os::Desktop& desktop, os::Window window, os::Window activated) {
  if (!IsMenuWindow(desktop, window)) return;
  // Only the windows of an open menu tree carry a top window.
  if (MenuTreeTop(desktop, activated)) return;
  const os::Window top = MenuTreeTop(desktop, window);
  if (top) desktop.post_message(top, os::WM_CLOSE, 0, 0);
}

void OnKeyDown(os::Desktop& desktop, os::Window window, os::WPARAM key, os::LPARAM lparam) {
  if (!IsMenuWindow(desktop, window)) return;
  // The key's code stands in for the character, so a letter clicks its item without Alt.
  desktop.send_message(window, os::WM_SYSCHAR, key, lparam);
  // The window with the keyboard is the innermost open menu.
  if (key == os::VK_ESCAPE) desktop.post_message(window, os::WM_CLOSE, 0, 0);
}

void OnDestroy(os::Desktop& desktop, os::Window window) {
  if (IsMenuWindow(desktop, window)) {
    for (const std::string_view name : kMenuProperties) desktop.remove_prop(window, name);
  }
  desktop.remove_prop(window, kMenuFlagsProperty);
}

}  // namespace

os::LRESULT PopupWindowFilter(os::Desktop& desktop, os::Window window, std::uint32_t message,
                              os::WPARAM wparam, os::LPARAM lparam) {
  switch (message) {
    case os::WM_ACTIVATE:
      if (os::low_word(wparam) == static_cast<int>(os::WA_INACTIVE)) {
        OnDeactivate(desktop, window, os::window_from_param(lparam));
      }
      break;
    case os::WM_KEYDOWN:
      OnKeyDown(desktop, window, wparam, lparam);
      break;
    case os::WM_DESTROY:
      OnDestroy(desktop, window);
      break;
    default:
      break;
  }
  return -1;
}

}  // namespace directui
