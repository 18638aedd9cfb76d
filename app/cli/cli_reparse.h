#pragma once

namespace app::cli {

// `shoulu reparse [--run latest|ID] [--output FILE] [--format …]`: reads the kept pages of a
// journalled run again with today's engine files and updates the results of the rows whose
// reading changes, asking no engine anything. One line on standard error says how many rows
// changed and how many pages were missing; --output writes the run's whole table as a run
// would. argv[0] is "reparse".
int RunReparse(int argc, char** argv);

}  // namespace app::cli
