/*
 * Keeps the window's size and column widths in function-local statics. NoteWindowSize tracks the
 * size, ApplyRememberedColumnWidths sets the widths and takes a snapshot of the window as opened,
 * and RememberWindow writes only when the current state differs from that snapshot. Until the
 * snapshot is taken, any state unlike a default WindowSettings counts as changed.
 */
#include "app/window/window_memory.h"

#include <cstdio>
#include <string>

#include "app/startup/globals.h"

namespace app {
namespace {

WindowSettings& NormalSize() {
  static WindowSettings size;
  return size;
}

// The window as it opened, so that an unchanged window leaves the file alone.
WindowSettings& AsOpened() {
  static WindowSettings opened;
  return opened;
}

}  // namespace

const WindowSettings& RememberedWindowSettings() {
  // The static is set on the first call, so the file is read once; later changes to it are not
  // seen.
  static const WindowSettings remembered = ReadWindowSettings();
  return remembered;
}

void NoteWindowSize(int width, int height) {
  NormalSize().width = width;
  NormalSize().height = height;
}

WindowSettings WindowSettingsNow() {
  WindowSettings now = NormalSize();
  now.column_widths.clear();
  if (KeywordList) {
    const int columns = KeywordList->GetColumnCount();
    // Columns are numbered from 1, and column_widths[0] holds column 1.
    for (int column = 1; column <= columns; ++column) {
      now.column_widths.push_back(KeywordList->GetColumnWidth(column));
    }
  }
  return now;
}

void RememberWindow() {
  const WindowSettings now = WindowSettingsNow();
  if (now == AsOpened()) return;
  std::string error;
  if (!WriteWindowSettings(SettingsFilePath(), now, error)) {
    std::fprintf(stderr, "shoulu: the window's size is not remembered: %s\n", error.c_str());
  }
}

void ApplyRememberedColumnWidths(const WindowSettings& settings) {
  if (!KeywordList) return;
  const int columns = KeywordList->GetColumnCount();
  // A count of widths unlike the list's column count sets none of them, but the snapshot below is
  // still taken.
  if (static_cast<int>(settings.column_widths.size()) == columns) {
    for (int column = 1; column <= columns; ++column) {
      KeywordList->SetColumnWidth(column,
                                  settings.column_widths[static_cast<std::size_t>(column - 1)]);
    }
  }
  // The snapshot is taken after the widths are applied, so a window left as it opened compares
  // equal and is not written.
  AsOpened() = WindowSettingsNow();
}

}  // namespace app
