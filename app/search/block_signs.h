#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Where an engine sends a client it takes for a robot: hosts (compared without case) and path
// prefixes (on any host). A redirect to either is a block and is never followed.
struct BlockSigns {
  std::vector<std::string> hosts{};
  std::vector<std::string> path_prefixes{};
};

bool IsBlockSign(const BlockSigns& signs, std::string_view address);

// Whether the way to a response (its redirects, then its final address) shows a block sign.
bool WayShowsBlock(const BlockSigns& signs, const std::vector<std::string>& redirects,
                   std::string_view final_address);

}  // namespace app
