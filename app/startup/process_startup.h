#pragma once

#include <filesystem>
#include <optional>

#include "platform/os/desktop.h"

namespace app {

struct StartOptions {
  // The run journal's file: its latest run is restored into the list and every run recorded.
  // None: the program keeps no journal.
  std::optional<std::filesystem::path> journal{};
};

// Puts back the signal dispositions the program relies on, whatever the parent left: a child's
// end is reported and kept for its parent (SIGCHLD at its default; ignored, every dialog would
// be reaped unseen and count as cancelled), and a reader of the output that went away is an
// error to report, not the program's end (SIGPIPE ignored).
void ResetSignalDispositions();

// The start-up on a desktop, in its order: CreateGlobals, ReleaseGlobals as the exit routine,
// InitFramework and the caption controls, DetectCpuFeatures, then MainWindow created and shown,
// then the journal opened and its latest run restored. Returns MainWindow (none when it could
// not be made).
platform::os::Window StartProgram(platform::os::Desktop& desktop, const StartOptions& options = {});

// Takes and dispatches the calling thread's messages until WM_QUIT; its exit code.
int RunMessageLoop(platform::os::Desktop& desktop);

// The whole program on the X display DISPLAY names: the signal dispositions, start-up with the
// journal in its default place, then the message loop. Without a display it says so in one line
// on the standard error and answers 1.
int RunProgram();

}  // namespace app
