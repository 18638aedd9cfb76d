#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// A proxy server as both clients hand it to libcurl: its address without credentials, and the
// user and password apart, percent-decoded, so that no character of a password can change where
// the requests go.
struct ProxyServer {
  std::string address;  // "scheme://host:port" (or without ":port")
  std::optional<std::string> user;
  std::optional<std::string> password;
  bool operator==(const ProxyServer&) const = default;
};

// ASCII letters in lower case, everything else as it is: for schemes and keywords.
std::string AsciiLower(std::string_view text);

// Reads one proxy address with libcurl's URL parser: "host:port" (an http proxy) or
// "scheme://[user[:password]@]host[:port][/]" with the scheme http, https, socks4, socks4a,
// socks5 or socks5h. Characters of a user or password that an address cannot hold ("@", "/",
// a space, ";") are written percent-encoded. nullopt, with the reason in `problem`, for anything
// else.
std::optional<ProxyServer> ParseProxyAddress(std::string_view text, std::string* problem = nullptr);

// The proxies of a request and of every redirect it follows: one address for every scheme, or
// "http=ADDRESS" and "https=ADDRESS" entries (a plain address among them serves the other
// schemes), separated by ";" or spaces. A scheme the list names no proxy for is refused, never
// sent direct.
class ProxyList {
 public:
  // nullopt, with the reason in `problem`, when the text holds no entry or an unusable one.
  static std::optional<ProxyList> Parse(std::string_view text, std::string* problem = nullptr);
  // Null when the list names no proxy for the scheme ("http" or "https").
  const ProxyServer* For(std::string_view scheme) const;

 private:
  std::vector<std::pair<std::string, ProxyServer>> entries_;  // scheme ("" for all), server
};

}  // namespace platform::net
