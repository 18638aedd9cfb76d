#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app::cli {

// A word of its own after "shoulu" (`shoulu history …`): its name, one line for `shoulu --help`
// and the routine that takes the arguments from the word on (argv[0] is the word).
struct Subcommand {
  std::string_view name;
  std::string_view summary;
  int (*run)(int argc, char** argv);
};

std::span<const Subcommand> Subcommands();

// Whether the arguments name a subcommand: a first argument that is no flag.
bool WantsSubcommand(int argc, const char* const* argv);

// Runs the subcommand argv[1] names; an unknown word is a usage error naming it and the
// subcommands there are.
int RunSubcommand(int argc, char** argv);

// The subcommands for `shoulu --help`, one a line.
std::string SubcommandHelp();

}  // namespace app::cli
