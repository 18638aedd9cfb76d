#pragma once

#include "platform/os/desktop.h"

namespace app {

// MainWindow: an ordinary top-level window at (50, 50), 383 × 343 outside, with the program's
// caption and icon.
inline constexpr platform::os::Point kMainWindowPosition{50, 50};
inline constexpr platform::os::Size kMainWindowSize{383, 343};
inline constexpr char16_t kMainWindowCaption[] = u"Tarnel软件";
inline constexpr const char* kMainWindowClass = "Shoulu_MainWindow";

// Creates MainWindow, runs its "created" event (OnMainWindowCreated) and shows it. None when
// the window system refuses the window.
platform::os::Window CreateMainWindow(platform::os::Desktop& desktop);

// The close request: the process ends at once with exit code 0. Nothing runs after it, not
// even the exit routine; a running query dies with the process.
// While a file dialog is open the thread is inside the dialog's action, which must not be lost
// silently: the request then ends the thread's loop instead, so the dialog is dismissed, its
// action refuses itself on standard error, and the program ends through its normal exit.
void OnCloseRequest();

// Whether a close request came while a file dialog was open.
bool ClosingWithDialogOpen();

}  // namespace app
