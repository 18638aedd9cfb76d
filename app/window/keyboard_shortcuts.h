#pragma once

namespace app {

// The main window's keys: Ctrl+O imports, F5 starts a run, Esc stops it, Ctrl+S exports (each
// as a click on its button, so a disabled button's key does nothing), Ctrl+A selects every row,
// Ctrl+C copies the selected rows; Enter on the list opens the selection's result pages.
void BindKeyboardShortcuts();

}  // namespace app
