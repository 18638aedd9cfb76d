#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::shell {

// The full path of the executable `name` found along $PATH (an empty entry is the current
// folder), or nullopt. A name holding a "/" is taken as a path of its own.
std::optional<std::string> FindProgram(std::string_view name);

}  // namespace platform::shell
