/*
 * The menu width for one item is its measured text width plus the framework's allowance plus
 * kMenuRightRoom.
 */
#include "app/window/menu_width.h"

#include "directui/controls/popup_menu_geometry.h"
#include "directui/controls/popup_menu_open.h"
#include "directui/core/base/ansi_text.h"

namespace app {

int MenuWidthFor(std::string_view text) {
  return directui::MenuTextWidth(directui::AnsiToWide(text)) + directui::kMenuTextAllowance +
         kMenuRightRoom;
}

}  // namespace app
