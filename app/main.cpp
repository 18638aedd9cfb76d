#include "app/cli/cli_main.h"
#include "app/cli/cli_subcommands.h"
#include "app/startup/process_startup.h"

// One program, two faces: arguments ask for the command line, which opens no display; none
// opens the window. A first argument that is a word names a subcommand.
int main(int argc, char** argv) {
  if (app::cli::NamesSubcommand(argc, argv)) return app::cli::RunSubcommand(argc, argv);
  if (app::cli::WantsCommandLine(argc, argv)) return app::cli::RunCommandLine(argc, argv);
  return app::RunProgram();
}
