#pragma once

#include <string>
#include <vector>

#include "platform/net/proxy_file.h"

namespace app {

// A proxy list file as a run takes it: every egress, or why the run may not start (the file
// named, every bad line's number; never a password).
struct EgressListRead {
  std::vector<platform::net::Egress> egresses;
  std::string problem;
};

// Reads the list at `path` ("~/" is the home folder). A file that cannot be read, is larger
// than kMostProxyFileBytes, holds a bad line or names no egress is a problem.
EgressListRead ReadEgressList(const std::string& path);

inline constexpr std::size_t kMostProxyFileBytes = 16u << 20;

}  // namespace app
