#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The help page (docs/index.html): installed in the documentation folder that lies, from the
// program's folder, where the install put it (../share/doc/shoulu/ by default), else in the
// source tree the program was built from. Nullopt when neither is there.
std::optional<std::string> FindHelpPage();

// The same search for a program at `program_path`, with `source_page` as the fallback.
std::optional<std::string> FindHelpPage(std::string_view program_path,
                                        std::string_view source_page);

// The running program's own path; empty when the system does not tell.
std::string ProgramPath();

}  // namespace app
