/*
 * Holds the table of subcommands and dispatches on argv[1]. WantsSubcommand decides whether the
 * first argument is a word rather than a flag. RunSubcommand finds the matching entry and calls it
 * with argv shifted, so the subcommand's name is its argv[0]. SubcommandHelp lays the names and
 * summaries out in two columns for the help text.
 */
#include "app/cli/cli_subcommands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_history.h"
#include "app/cli/cli_reparse.h"
#include "app/cli/cli_schedule.h"

namespace app::cli {
namespace {

// The order here is the order of the help lines and of the names in the unknown-word message.
constexpr Subcommand kSubcommands[] = {
    {"history", "print the counts of earlier runs kept in the journal, keyword by keyword",
     RunHistory},
    {"reparse", "read a run's kept pages again with today's engine files; nothing is asked",
     RunReparse},
    {"schedule", "runs started by a timer, each day, hour or week: add, list, remove",
     RunScheduleCommand},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

bool WantsSubcommand(int argc, const char* const* argv) {
  // argv[1] is read only once argc > 1 proves it exists; an empty argument counts as no
  // subcommand.
  return argc > 1 && argv[1][0] != '-' && argv[1][0] != '\0';
}

int RunSubcommand(int argc, char** argv) {
  // The caller must have checked WantsSubcommand first, or argv[1] may not exist.
  const std::string_view word = argv[1];
  const auto found = std::find_if(std::begin(kSubcommands), std::end(kSubcommands),
                                  [word](const Subcommand& s) { return s.name == word; });
  if (found == std::end(kSubcommands)) {
    std::string names;
    for (const Subcommand& subcommand : kSubcommands) {
      // Joins the names with commas between them: "history, reparse, schedule".
      names += (names.empty() ? "" : ", ") + std::string(subcommand.name);
    }
    std::fprintf(stderr,
                 "shoulu: %s: no such subcommand (there are: %s)\nTry 'shoulu --help' for the "
                 "flags.\n",
                 argv[1], names.c_str());
    return kExitUsage;
  }
  // argc - 1 and argv + 1 drop the program's name, so the subcommand sees its own word as argv[0].
  return found->run(argc - 1, argv + 1);
}

std::string SubcommandHelp() {
  std::string help = "Subcommands (shoulu NAME --help):\n";
  std::size_t widest = 0;
  for (const Subcommand& subcommand : kSubcommands) {
    widest = std::max(widest, subcommand.name.size());
  }
  // Two spaces after the longest name, the summaries in one column.
  for (const Subcommand& subcommand : kSubcommands) {
    // The widest name, "schedule", is 8 long, so "history" gets 3 spaces and "schedule" gets 2
    // before its summary.
    help += "  " + std::string(subcommand.name) +
            std::string(widest + 2 - subcommand.name.size(), ' ') +
            std::string(subcommand.summary) + "\n";
  }
  return help;
}

}  // namespace app::cli
