#include "app/cli/cli_subcommands.h"

#include <cstdio>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_schedule.h"

namespace app::cli {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"schedule", "runs started by a timer, each day, hour or week: add, list, remove",
     RunScheduleCommand},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

bool NamesSubcommand(int argc, char** argv) {
  return argc > 1 && argv[1][0] != '-';
}

int RunSubcommand(int argc, char** argv) {
  const std::string_view word = argv[1];
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == word) return subcommand.run(argc - 1, argv + 1);
  }
  std::string names;
  for (const Subcommand& subcommand : kSubcommands) {
    names += names.empty() ? "" : ", ";
    names += subcommand.name;
  }
  std::fprintf(stderr,
               "shoulu: %s: no such subcommand (there are: %s)\nTry 'shoulu --help' for the "
               "flags.\n",
               argv[1], names.c_str());
  return kExitUsage;
}

std::string SubcommandHelp() {
  std::string help = "Subcommands (shoulu NAME --help tells more):\n";
  for (const Subcommand& subcommand : kSubcommands) {
    help += "  " + std::string(subcommand.name) + "  " + std::string(subcommand.summary) + "\n";
  }
  return help;
}

}  // namespace app::cli
