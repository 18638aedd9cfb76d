#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app::cli {

// A word after the program's name that starts a task of its own rather than a run.
struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line for `shoulu --help`
  // Given the arguments from the subcommand's name on (argv[0] is the name); answers the exit
  // status.
  int (*run)(int argc, char** argv);
};

std::span<const Subcommand> Subcommands();

// Whether argv[1] is a word rather than a flag: the program's entry then hands the arguments to
// RunSubcommand before any flag is read.
bool NamesSubcommand(int argc, char** argv);

// Runs the subcommand argv[1] names; an unknown word is a usage error naming it and listing the
// subcommands.
int RunSubcommand(int argc, char** argv);

// "Subcommands:" and one line each, for the end of `shoulu --help`.
std::string SubcommandHelp();

}  // namespace app::cli
