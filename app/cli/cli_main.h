#pragma once

namespace app::cli {

// Whether the arguments ask for the command line rather than the window: any argument does.
bool WantsCommandLine(int argc, const char* const* argv);

// The program without a window: reads the input, asks for every row of it, writes the results
// and answers the exit status. Without `journal` the program's own run journal is used (when it
// can be: else the run is not recorded).
class CliJournal;
int RunCommandLine(int argc, const char* const* argv, CliJournal* journal = nullptr);

}  // namespace app::cli
