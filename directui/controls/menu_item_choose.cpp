// What an item does: run its command, or open, replace and drop submenus.
#include "directui/controls/menu_item.h"
#include "directui/controls/popup_menu.h"
#include "directui/controls/popup_menu_pointer.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"

namespace directui {

namespace os = platform::os;

namespace {

// Whether the element is one of the host's own items: what a window property names is checked
// before it is used.
bool IsItemOf(const HostRecord& host, const Element* element) {
  for (const Element* e = host.first_root; e != nullptr; e = e->next_sibling) {
    if (e == element) return true;
  }
  return false;
}

}  // namespace

void MenuItem::Choose() {
  // The close below takes this item and its copy of the action with it, possibly while the
  // action still runs: everything needed afterwards is taken now.
  os::Desktop& desktop = *host_window.desktop;
  const os::Window menu = host_window.window;
  const MenuAction action = item_.action;
  const bool sends_command = item_.command_flag != 0;

  desktop.show_window(menu, os::SW_HIDE);
  const os::Window top = MenuTreeTop(desktop, menu);
  const os::Window owner = desktop.owner(top);
  const auto owner_element = desktop.get_prop(top, kMenuOwnerElementProperty);
  desktop.set_foreground_window(owner);
  if (top) desktop.post_message(top, os::WM_CLOSE, 0, 0);

  if (sends_command) {
    desktop.send_message(owner, os::WM_COMMAND, static_cast<WPARAM>(action.value), owner_element);
  } else {
    CallRoutine(action.routine);
  }
}

void MenuItem::UpdateSubmenu(bool force) {
  if (host == nullptr) return;
  os::Desktop& desktop = *host_window.desktop;
  const os::Window menu = host_window.window;
  const os::Window submenu = WindowProperty(desktop, menu, kMenuSubmenuProperty);
  if (!desktop.is_window(submenu)) {
    if (host->hovered_element == this && item_.kind == kMenuSubmenu) OpenSubmenu();
    return;
  }
  auto* opener = reinterpret_cast<Element*>(desktop.get_prop(menu, kMenuOpenerProperty));
  if (!IsItemOf(*host, opener)) opener = nullptr;
  if (desktop.window_from_point(desktop.cursor_pos()) == submenu) {
    // The pointer went on into the submenu: its item stays lit.
    if (opener != nullptr) {
      host->focused_element = opener;
      DispatchElementMessage(opener, EXM_MOUSELEAVE, 0, 0);
    }
    return;
  }
  if (ElementUnderPointer(desktop, menu) == opener) return;
  CloseSubmenu(submenu, force);
}

void MenuItem::CloseSubmenu(os::Window submenu, bool force) {
  os::Desktop& desktop = *host_window.desktop;
  const os::Window menu = host_window.window;
  desktop.set_foreground_window(desktop.owner(submenu));
  desktop.set_prop(menu, kMenuSubmenuProperty, 0);
  desktop.post_message(submenu, os::WM_CLOSE, 0, 0);
  if (force) {
    UpdateSubmenu(false);
  } else {
    SetElementTimer(host_window, this, kSubmenuReopenMs);
  }
}

void MenuItem::OpenSubmenu() {
  auto* submenu = reinterpret_cast<PopupMenu*>(item_.action.value);
  if (!IsLivePopupMenu(submenu)) return;  // no menu behind the item: nothing to open
  const HostWindow menu = host_window;
  host->focused_element = this;
  PaintItem(this, false);  // lit through the focus
  menu.desktop->set_prop(menu.window, kMenuOpenerProperty, reinterpret_cast<std::intptr_t>(this));
  // Returns once the submenu has closed; by then this item may be gone with its window.
  submenu->PopupSubmenu(menu);
}

}  // namespace directui
