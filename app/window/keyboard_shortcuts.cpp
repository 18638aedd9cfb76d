/*
 * Binds the main window's keyboard shortcuts and tab order on MainHost. Four keys act as clicks on
 * their buttons and the rest run routines that select, copy, open menus or open result pages;
 * Enter on a row goes through the list's row activate handler. It reads the window's elements, so
 * they must exist when it runs.
 */
#include "app/window/keyboard_shortcuts.h"

#include <array>

#include "app/startup/globals.h"
#include "app/window/list_copy.h"
#include "app/window/list_double_click.h"
#include "app/window/list_menu.h"
#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"

namespace app {
namespace {

namespace os = platform::os;

constexpr directui::KeyChord Control(unsigned key) {
  return {.key = key, .control = true};
}

// The function keys' codes follow F1 in order, so F5 and F10 are F1 plus 4 and 9.
constexpr unsigned kF5 = os::VK_F1 + 4;
constexpr unsigned kF10 = os::VK_F1 + 9;

}  // namespace

void BindKeyboardShortcuts() {
  if (!MainHost) return;
  MainHost->SetShortcut(Control('O'), ImportButton.get());
  MainHost->SetShortcut({.key = kF5}, StartButton.get());
  MainHost->SetShortcut({.key = os::VK_ESCAPE}, StopButton.get());
  MainHost->SetShortcut(Control('S'), ExportButton.get());
  // A routine runs straight on the key, without a button's disabled state in between.
  MainHost->SetShortcut(Control('A'), directui::Routine([] { KeywordList->SelectAll(); }));
  MainHost->SetShortcut(Control('C'), directui::Routine([] { CopySelectedRows(); }));
  MainHost->SetShortcut({.key = kF10}, directui::Routine([] { OpenWindowMenuFromKeyboard(); }));
  MainHost->SetShortcut({.key = os::VK_APPS},
                        directui::Routine([] { OpenWindowMenuFromKeyboard(); }));
  // Shift+F10 opens the list's menu at the current row, while plain F10 and the menu key open the
  // window menu.
  MainHost->SetShortcut({.key = kF10, .shift = true},
                        directui::Routine([] { OpenListMenuAtCurrentRow(); }));
  KeywordList->SetRowActivateHandler(directui::Routine([] { OpenSelectedRowPages(); }));
  // The list and the buttons, as they lie from the top left; the icon is no stop.
  const std::array<directui::Element*, 5> stops = {KeywordList.get(), ImportButton.get(),
                                                   StartButton.get(), StopButton.get(),
                                                   ExportButton.get()};
  // Tab moves through these five in the array's order.
  MainHost->SetTabOrder(stops);
}

}  // namespace app
