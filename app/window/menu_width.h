#pragma once

#include <string_view>

namespace app {

// The framework sizes a menu to its longest text and leaves that text a few pixels from the
// frame, which reads as cut off: the program's menus are given this much more on the right.
inline constexpr int kMenuRightRoom = 12;

// The menu width one item's text (program text, code page 936) asks for; a menu takes the
// largest of its items'.
int MenuWidthFor(std::string_view text);

}  // namespace app
