#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "directui/core/base/call_routine.h"
#include "directui/core/drawing/colour.h"

namespace directui {

class PopupMenu;

// Item states.
inline constexpr int kMenuItemDisabled = -1;
inline constexpr int kMenuItemChecked = 4;  // the built-in check mark instead of the icon
inline constexpr int kMenuItemLeftOut = 5;  // neither measured, laid out nor shown

// Item kinds; other values are drawn as commands and do nothing when chosen.
inline constexpr int kMenuCommand = 0;
inline constexpr int kMenuSeparator = 1;
inline constexpr int kMenuSubmenu = 2;

// The text colour of an item that is given none: black at 210.
inline constexpr Argb kMenuTextColour = 0xD2000000;

// What choosing an item does. A command item calls its routine, or with the command flag sends
// WM_COMMAND with the number as identifier; a submenu item opens the PopupMenu whose handle
// the number holds.
struct MenuAction {
  MenuAction() = default;
  MenuAction(std::nullptr_t) {}
  MenuAction(Routine r) : routine(std::move(r)) {}
  template <StorableRoutine F>
  MenuAction(F&& f) : routine(std::forward<F>(f)) {}
  template <std::integral I>
  MenuAction(I number) : value(static_cast<std::intptr_t>(number)) {}
  MenuAction(PopupMenu* submenu) : value(reinterpret_cast<std::intptr_t>(submenu)) {}

  Routine routine{};
  std::intptr_t value = 0;
};

// One entry of a popup menu's list.
struct MenuItemRecord {
  std::u16string text{};             // "&" before a character marks its mnemonic
  std::vector<std::uint8_t> icon{};  // a whole picture file; empty: no icon
  // The same picture drawn at 2 pixels a unit, shown instead on high-density screens; empty:
  // the icon serves every scale.
  std::vector<std::uint8_t> icon_at_two{};
  int state = 0;
  int kind = kMenuCommand;
  int command_flag = 0;
  MenuAction action{};
  Argb text_colour = kMenuTextColour;
  int text_effect = 0;     // as DrawTextEffect takes it
  Argb glow_colour = 0;    // 0: automatic
  Argb accent_colour = 0;  // highlight; 0: the owner's colour at 225
};

// AddItem's optional arguments; each one left out is 0, the text colour kMenuTextColour.
struct MenuItemOptions {
  std::optional<int> state{};
  std::optional<int> kind{};
  std::optional<int> command_flag{};
  MenuAction action{};
  std::optional<Argb> text_colour{};
  std::optional<int> text_effect{};
  std::optional<Argb> glow_colour{};
  std::optional<Argb> accent_colour{};
  std::span<const std::uint8_t> icon_at_two{};  // none
};

}  // namespace directui
