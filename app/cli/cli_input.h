#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app::cli {

// The keywords of the input, code page 936, one per line of it, and its bytes' SHA-256 (lower-case
// hex), which names the input in the journal. Nullopt when it cannot be read: one line on
// standard error says why.
struct CliInput {
  std::vector<std::string> keywords;
  std::string sha256;
};
std::optional<CliInput> ReadCliInput(const std::string& path);

}  // namespace app::cli
