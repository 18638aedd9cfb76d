#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app::cli {

// A word of the command line's first argument that asks for a task of its own rather than a
// query run: `shoulu reparse …`.
struct Subcommand {
  std::string_view name;
  std::string_view summary;           // one line for `shoulu --help`
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};

std::span<const Subcommand> Subcommands();

// Whether the arguments name a subcommand: a first argument that does not start with '-'.
bool WantsSubcommand(int argc, const char* const* argv);

// Runs the subcommand argv[1] names with the arguments after it; an unknown word is a usage
// error naming it and the subcommands there are.
int RunSubcommand(int argc, char** argv);

// "Subcommands:" and one line each, for `shoulu --help`.
std::string SubcommandHelp();

}  // namespace app::cli
