#pragma once

#include <string>
#include <string_view>

namespace app {

// The proxy the environment names for an address, as network programs read it: https_proxy
// for https addresses, http_proxy for http ones, all_proxy for both when the own one is not
// set; each in lower case first, then upper case. Empty (a direct connection) when none is set
// or no_proxy covers the host: "*", the host itself, or a domain it lies in (a leading "." or
// "*." and a ":port" of an entry are ignored). When the other scheme's proxy differs, the
// answer is a list naming both ("http=…;https=…"), so that a redirect to the other scheme takes
// its own proxy.
struct ProxyEnvironment {
  std::string proxy;
  // Set when a proxy variable is set but is no usable proxy address: its name and what is
  // wrong. The proxy is then empty, and nothing may be sent: never direct instead.
  std::string problem;
};
ProxyEnvironment ReadProxyEnvironment(std::string_view address);

// ReadProxyEnvironment's proxy alone.
std::string ProxyFromEnvironment(std::string_view address);

}  // namespace app
