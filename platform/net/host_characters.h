#pragma once

namespace platform::net {

// A character a host name may hold as it is: letters, digits, '.', '-' and '_'.
constexpr bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

}  // namespace platform::net
