#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace app::cli {

// The keywords of the input, code page 936, one per line of it, and its bytes' SHA-256 (lower-case
// hex), which names the input in the journal. Nullopt when it cannot be read: one line on
// standard error says why. A stop ends a wait for standard input at once (nullopt, unsaid).
struct CliInput {
  std::vector<std::string> keywords;
  std::string sha256;
};
std::optional<CliInput> ReadCliInput(const std::string& path, std::stop_token stop = {});

}  // namespace app::cli
