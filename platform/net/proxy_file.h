#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/proxy_list.h"

namespace platform::net {

// One way out to the network: the machine's own address, or one proxy.
struct Egress {
  bool direct = false;
  ProxyServer server;  // unset when direct
  // How the egress is named wherever a person may read it: its password never shows
  // ("direct", "host:port", "user:***@host:port", "socks5://user:***@[::1]:1080").
  std::string shown;
  // The proxy as the clients take it (empty when direct): ProxyList's text with the
  // credentials percent-encoded. It holds the password, so it is never shown.
  std::string proxy;
};

// A line of a proxy list that is no egress: its number from 1 and why.
struct BadProxyLine {
  int line = 0;
  std::string reason;
  bool operator==(const BadProxyLine&) const = default;
};

struct ProxyFileContents {
  std::vector<Egress> egresses;  // in the file's order
  std::vector<BadProxyLine> bad;
};

// A proxy list: one egress a line, "#" comments and blank lines ignored, lines ending in LF or
// CR LF, a UTF-8 byte-order mark allowed. A line is
//   host:port                      an http proxy
//   host:port:user:password        the first three ":" split, so the password may hold ":"
//   [2001:db8::1]:8080[:user:password]
//   scheme://[user:password@]host:port   http, https, socks5 or socks5h; user and password
//                                  percent-decoded (the last "@" ends them)
//   direct                         the machine's own address
// A bad line's reason never quotes the line: it may hold a password.
ProxyFileContents ParseProxyFile(std::string_view text);

// "user:***@host:port" and the like, for a server parsed from anywhere.
std::string ShownProxy(const ProxyServer& server);

// The bad lines' numbers and reasons for one message: "line 3: …; line 7: …".
std::string DescribeBadProxyLines(const std::vector<BadProxyLine>& bad);

}  // namespace platform::net
