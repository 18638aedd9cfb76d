#pragma once

#include "platform/os/desktop.h"

namespace app {

// Puts back the signal dispositions the program relies on, whatever the parent left: a child's
// end is reported and kept for its parent (SIGCHLD at its default; ignored, every dialog would
// be reaped unseen and count as cancelled), and a reader of the output that went away is an
// error to report, not the program's end (SIGPIPE ignored).
void ResetSignalDispositions();

// The start-up on a desktop, in its order: CreateGlobals, ReleaseGlobals as the exit routine,
// InitFramework and the caption controls, DetectCpuFeatures, then MainWindow created and shown.
// Returns MainWindow (none when it could not be made).
platform::os::Window StartProgram(platform::os::Desktop& desktop);

// Takes and dispatches the calling thread's messages until WM_QUIT; its exit code.
int RunMessageLoop(platform::os::Desktop& desktop);

// The whole program on the X display DISPLAY names: the signal dispositions, start-up, then the
// message loop. Without a
// display it says so in one line on the standard error and answers 1.
int RunProgram();

}  // namespace app
