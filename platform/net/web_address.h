#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// An http or https address taken apart as libcurl reads it. Non-ASCII text and spaces in the
// path and query are percent-encoded, and every percent escape is written in upper case, so one
// page written two ways gives the same parts.
struct WebAddressParts {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
  int port = 0;        // the scheme's own port when the address names none
  std::string path;    // "/" at least
  std::string query;   // without its "?"; empty when there is none
};

// The parts of `address`; none for anything that is not an http(s) address with a host.
std::optional<WebAddressParts> ParseWebAddress(std::string_view address);

}  // namespace platform::net
