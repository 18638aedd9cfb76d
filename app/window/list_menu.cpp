/*
 * Builds and opens the keyword list's context menu, and opens the window menu from the keyboard.
 * PopupListMenu assembles the items anew on each call and pops the menu either at the pointer or
 * at a window point that it turns into a screen point. The two list entry points return early
 * unless KeywordList, MainHost and ProgramDesktop are all set. A right click may first change the
 * selection, while the keyboard path picks a row and a point under it. OpenWindowMenuFromKeyboard
 * finds the caption's settings button and pops WindowMenu under it.
 */
#include "app/window/list_menu.h"

#include <optional>
#include <vector>

#include "app/startup/globals.h"
#include "app/window/list_copy.h"
#include "app/window/list_double_click.h"
#include "app/window/menu_width.h"
#include "directui/controls/caption_buttons.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/messages.h"

namespace app {
namespace {

namespace os = platform::os;
using directui::WideToAnsi;

// Opens the menu at a point of the window (none: at the pointer).
void PopupListMenu(std::optional<os::Point> in_window) {
  directui::PopupMenu menu;
  // The width is sized for "复制（含表头）", which has the most characters of any label, so every item
  // fits.
  menu.SetMenuWidth(MenuWidthFor(WideToAnsi(u"复制（含表头）")));
  menu.AddItem(WideToAnsi(u"复制"), {}, {.command_flag = 0, .action = [] { CopySelectedRows(); }});
  menu.AddItem(WideToAnsi(u"复制（含表头）"), {},
               {.command_flag = 0, .action = [] { CopySelectedRows(true); }});
  menu.AddItem(WideToAnsi(u"打开结果页"), {},
               {.command_flag = 0, .action = [] { OpenSelectedRowPages(); }});
  // The re-run item is offered only when a controller exists and no run is going.
  if (QueryRuns && !QueryRuns->Running()) {
    menu.AddItem(WideToAnsi(u"重查此行"), {},
                 {.command_flag = 0, .action = [] {
                    // This runs later, when the item is chosen, so the globals are checked again
                    // rather than trusted from build time.
                    if (!QueryRuns || !KeywordList) return;
                    QueryRuns->StartRows(KeywordList->GetSelectedRowsInOrder());
                  }});
  }
  // With no point given, the menu opens at the pointer.
  if (!in_window) return menu.Popup(*ProgramDesktop, MainWindow);
  const os::Rect window = ProgramDesktop->window_rect(MainWindow);
  // The given point is relative to the window's outer rectangle, and adding its left and top gives
  // screen coordinates. For example, a window at (50, 50) and a point (12, 30) pop the menu at
  // (62, 80).
  menu.Popup(*ProgramDesktop, MainWindow, window.left + in_window->x, window.top + in_window->y);
}

}  // namespace

void OpenListMenuAt(std::intptr_t point) {
  if (!KeywordList || !MainHost || ProgramDesktop == nullptr) return;
  int row = 0;
  // The press's lparam packs x and y, which x_of_lparam and y_of_lparam unpack.
  const os::LPARAM where = point;
  if (KeywordList->HitTest(os::x_of_lparam(where), os::y_of_lparam(where), &row, nullptr, false) !=
          0 &&
      KeywordList->IsRowSelected(row) == 0) {
    // This runs only when the press hits a row that is not already selected; a press inside the
    // selection leaves the selection as it is.
    KeywordList->GetSelectedRow(row);
    KeywordList->RepaintRowsFrom(KeywordList->first_visible);
  }
  // The menu opens at the pointer whether or not a row was hit.
  PopupListMenu(std::nullopt);
}

void OpenListMenuAtCurrentRow() {
  if (!KeywordList || !MainHost || ProgramDesktop == nullptr) return;
  const directui::RectF list = KeywordList->bounds;
  // The start point is the list's top left, offset by its body, in window coordinates; it is used
  // as is when no row is found.
  os::Point at{static_cast<int>(list.x + KeywordList->body.x),
               static_cast<int>(list.y + KeywordList->body.y)};
  int row = KeywordList->current_row;
  // Rows count from 1. If current_row is out of range, the first selected row is used instead, or
  // 0 when nothing is selected.
  if (row < 1 || row > KeywordList->GetRowCount()) {
    const std::vector<int> selected = KeywordList->GetSelectedRowsInOrder();
    row = selected.empty() ? 0 : selected.front();
  }
  if (row != 0) {
    KeywordList->EnsureVisible(row);
    const directui::RectF rect = KeywordList->GetRowRect(row);
    // The point is 20 in from the row's left edge and at its bottom edge, so the menu opens just
    // under the row.
    at.x += static_cast<int>(rect.x) + 20;
    at.y += static_cast<int>(rect.y + rect.height);
  }
  PopupListMenu(at);
}

void OpenWindowMenuFromKeyboard() {
  if (!MainHost || !WindowMenu || ProgramDesktop == nullptr) return;
  // Only the first CaptionButtons whose code is CF_SETTINGS counts; with no such button, nothing
  // opens.
  for (const auto& button : MainHost->caption_buttons) {
    const auto* caption = dynamic_cast<const directui::CaptionButtons*>(button.get());
    if (caption == nullptr || caption->GetButtonCode() != directui::CF_SETTINGS) continue;
    const os::Rect window = ProgramDesktop->window_rect(MainWindow);
    WindowMenu->Popup(*ProgramDesktop, MainWindow,
                      window.left + static_cast<int>(caption->bounds.x),
                      window.top + static_cast<int>(caption->bounds.y + caption->bounds.height));
    return;
  }
}

}  // namespace app
