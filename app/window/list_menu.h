#pragma once

#include <cstdint>

namespace app {

// The list's menu: "复制", "复制（含表头）", "打开结果页" (the selected rows' result pages, as
// Enter opens them), and, while no run is going, "重查此行" (a run of the selected rows alone).

// At the pointer, for a right click: a press on a row outside the selection makes that row the
// selection first. `point` is the press's lparam (window coordinates).
void OpenListMenuAt(std::intptr_t point);

// From the keyboard (Shift+F10): under the current row, the row brought into view first; under
// the list's top left corner when the list has no current row.
void OpenListMenuAtCurrentRow();

// F10 and the Menu key: the window menu under the caption's settings button, as its click
// opens it.
void OpenWindowMenuFromKeyboard();

}  // namespace app
