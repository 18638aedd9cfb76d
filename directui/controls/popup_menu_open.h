#pragma once

#include <string_view>
#include <vector>

#include "directui/controls/menu_item_record.h"
#include "directui/core/base/call_routine.h"
#include "directui/core/drawing/colour.h"
#include "platform/os/desktop.h"

namespace directui {

// OpenMenu's arguments: what Popup and PopupSubmenu hand over of their menu.
struct OpenMenuArgs {
  platform::os::Desktop* desktop = nullptr;
  // The owner of a top-level menu (none: it has none), or the parent menu window of a submenu.
  platform::os::Window window{};
  int x = 0;  // screen; a top-level menu opens at the cursor when both are 0
  int y = 0;
  int width = 0;  // fixed width; 0 computes it from the texts
  // Copies: the menu's own list may change while this one is open.
  std::vector<MenuItemRecord> items{};
  bool top_level = true;
  Routine popup_routine{};
  Routine background_painter{};  // none: PaintMenuBackground
  Argb accent_colour = 0;        // 0: derived from the owner
};

// Sizes and places the menu window, creates it with its host and one MenuItem per item,
// calls the popup routine, shows the window and handles the thread's messages until the window
// has gone; then releases the items and the host. A submenu opens only while its parent menu
// has a current item. A quit message ends the loop at once and takes the menu window with it.
void OpenMenu(OpenMenuArgs args);

// The width of an item's text as stored ("&" included) in the default font; 0 without it.
int MenuTextWidth(std::u16string_view text);

}  // namespace directui
