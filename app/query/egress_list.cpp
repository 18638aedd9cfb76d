#include "app/query/egress_list.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace app {

EgressListRead ReadEgressList(const std::string& path) {
  std::string full = path;
  if (full.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    full = std::string(home != nullptr ? home : "") + full.substr(1);
  }
  EgressListRead read;
  std::ifstream file(full, std::ios::binary);
  std::string text;
  if (file) {
    // One byte past the limit tells a file that is too large.
    text.resize(kMostProxyFileBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
  }
  if (!file && !file.eof()) {
    read.problem = "proxy list " + full + ": cannot be read";
    return read;
  }
  if (text.size() > kMostProxyFileBytes) {
    read.problem = "proxy list " + full + ": larger than 16 MiB";
    return read;
  }
  platform::net::ProxyFileContents contents = platform::net::ParseProxyFile(text);
  if (!contents.bad.empty()) {
    read.problem = "proxy list " + full + ": " + platform::net::DescribeBadProxyLines(contents.bad);
    return read;
  }
  if (contents.egresses.empty()) {
    read.problem = "proxy list " + full + ": names no egress (one a line, or direct)";
    return read;
  }
  read.egresses = std::move(contents.egresses);
  return read;
}

}  // namespace app
