#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/proxy_file.h"

#include "app/search/engine_description.h"

namespace app {

// What a run takes from the environment, read once when it starts.
struct QueryEnvironment {
  std::string home;   // the search engine's home address (SearchHomeAddress)
  std::string proxy;  // for the home address and so for every search address; empty: direct
  // A proxy variable that is set but unusable, or a proxy list that cannot be used, and why; a
  // run with one sends nothing.
  std::string proxy_problem;
  // The proxy list's egresses, in its order; empty without a list: the run has one egress,
  // `proxy`. With a list the proxy variables are not used.
  std::vector<platform::net::Egress> egresses;
};

// Reads the home address and its proxy, and trusts the authorities of the PEM file that
// SHOULU_EXTRA_CA names (in addition to the system's, for both clients). A file that cannot be
// read or holds no certificate, an unusable proxy variable or proxy list, are reported in one line
// each on standard error. `proxy_file`, when given, is the proxy list the run spreads its rows
// over.
QueryEnvironment ReadQueryEnvironment(std::string_view proxy_file = {});

// A run's environment for one engine: its home address (for Baidu the one SHOULU_SEARCH_HOME
// gives, when it does) and the proxy the variables name for its addresses. The proxy variables'
// problem is `base`'s, already reported.
QueryEnvironment EngineEnvironment(const QueryEnvironment& base, const EngineDescription& engine);

}  // namespace app
