#pragma once

#include <string_view>

namespace platform {

// The text without `blanks` at either end; empty when it is all blanks. Settings, engine files,
// proxy lists and header lines each say which characters they take as blanks.
constexpr std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t") {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace platform
