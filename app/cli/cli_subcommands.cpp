#include "app/cli/cli_subcommands.h"

#include <algorithm>
#include <cstdio>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_reparse.h"

namespace app::cli {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"reparse", "read a run's kept pages again with today's engine files; nothing is asked",
     RunReparse},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

bool WantsSubcommand(int argc, const char* const* argv) {
  return argc > 1 && argv[1][0] != '-' && argv[1][0] != '\0';
}

int RunSubcommand(int argc, char** argv) {
  const std::string_view word = argv[1];
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == word) return subcommand.run(argc - 1, argv + 1);
  }
  std::string names;
  for (const Subcommand& subcommand : kSubcommands) {
    names += (names.empty() ? "" : ", ") + std::string(subcommand.name);
  }
  std::fprintf(stderr,
               "shoulu: %s: no such subcommand (there are: %s)\nTry 'shoulu --help' for the "
               "flags.\n",
               argv[1], names.c_str());
  return kExitUsage;
}

std::string SubcommandHelp() {
  std::string help = "Subcommands (shoulu NAME --help for each):\n";
  for (const Subcommand& subcommand : kSubcommands) {
    std::string line = "  " + std::string(subcommand.name);
    line.resize(std::max<std::size_t>(line.size() + 2, 12), ' ');
    help += line + std::string(subcommand.summary) + "\n";
  }
  return help;
}

}  // namespace app::cli
