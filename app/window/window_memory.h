#pragma once

#include "app/settings/window_settings.h"

namespace app {

// The window's size and the list's column widths, kept in [window] of the settings file from
// one session to the next.

// The settings file's [window], read once, on the first call.
const WindowSettings& RememberedWindowSettings();

// The size of the window when not maximised; a maximised window is remembered at the size it
// had before.
void NoteWindowSize(int width, int height);

// What RememberWindow would write now.
WindowSettings WindowSettingsNow();

// Writes WindowSettingsNow() into the settings file; a failure is one line on standard error.
void RememberWindow();

// The remembered column widths, when there is one for every column the list has.
void ApplyRememberedColumnWidths(const WindowSettings& settings);

}  // namespace app
