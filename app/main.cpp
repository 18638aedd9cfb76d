#include "app/cli/cli_main.h"
#include "app/cli/cli_subcommands.h"
#include "app/startup/process_startup.h"

// One program, two faces: arguments ask for the command line, which opens no display (a first
// word that is no flag names a subcommand: `shoulu history`); none opens the window.
int main(int argc, char** argv) {
  if (app::cli::WantsSubcommand(argc, argv)) return app::cli::RunSubcommand(argc, argv);
  if (app::cli::WantsCommandLine(argc, argv)) return app::cli::RunCommandLine(argc, argv);
  return app::RunProgram();
}
