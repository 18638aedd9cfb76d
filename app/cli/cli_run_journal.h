#pragma once

#include <memory>
#include <string>

#include "app/cli/cli_journal.h"

namespace app::cli {

// The program's run journal as the command line uses it: the same file and runs as the window's,
// so a list imported in the window and given as --input is one run. `source_name` names the
// input in a new run. A journal that cannot be used is said once on standard error (unless
// quiet) and the run goes on without one.
std::unique_ptr<CliJournal> OpenProgramJournal(std::string source_name, bool quiet);

}  // namespace app::cli
