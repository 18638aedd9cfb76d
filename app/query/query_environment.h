#pragma once

#include <string>

#include "app/search/engine_description.h"

namespace app {

// What a run takes from the environment, read once when it starts.
struct QueryEnvironment {
  std::string home;   // the search engine's home address (SearchHomeAddress)
  std::string proxy;  // for the home address and so for every search address; empty: direct
  // A proxy variable that is set but unusable, and why; a run with one sends nothing.
  std::string proxy_problem;
};

// Reads the home address and its proxy, and trusts the authorities of the PEM file that
// SHOULU_EXTRA_CA names (in addition to the system's, for both clients). A file that cannot be
// read or holds no certificate, and an unusable proxy variable, are reported in one line each on
// standard error.
QueryEnvironment ReadQueryEnvironment();

// A run's environment for one engine: its home address (for Baidu the one SHOULU_SEARCH_HOME
// gives, when it does) and the proxy the variables name for its addresses. The proxy variables'
// problem is `base`'s, already reported.
QueryEnvironment EngineEnvironment(const QueryEnvironment& base, const EngineDescription& engine);

}  // namespace app
