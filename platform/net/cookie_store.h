#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// Where a cookie is received or sent: the request's scheme, lower-case host and path.
struct CookieOrigin {
  bool secure = false;
  std::string host;
  std::string path = "/";
};

// A cookie jar: what responses set and what SetCookie stores, sent back to the hosts and paths
// they belong to until they expire. The process's jar serves every direct session; each proxy
// has a jar of its own, so that requests leaving through different egresses never share a
// session with the engine. A session that must share with nobody (one engine's, through one
// egress) keeps a jar of its own.
class CookieStore {
 public:
  static CookieStore& Process();
  // The jar of the sessions that leave through `proxy` (a session's proxy text, as given);
  // Process() for an empty one. It lives as long as the process.
  static CookieStore& ForProxy(std::string_view proxy);

  // A Set-Cookie value ("name=value; Path=/; Domain=...; Expires=...; Max-Age=...; Secure")
  // received from `origin`. False when it is refused (no name and no value, a domain the host
  // does not belong to, a public suffix such as "com.cn" named by a host under it); an expired
  // one removes its namesake.
  bool Receive(const CookieOrigin& origin, std::string_view set_cookie);
  // The Cookie header value for a request to `origin` ("a=1; b=2"), empty when none applies.
  std::string CookiesFor(const CookieOrigin& origin) const;
  void Clear();

 private:
  struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower-case, no leading dot
    bool host_only = true;
    std::string path;
    bool secure = false;
    std::optional<std::int64_t> expires;  // seconds since the epoch; none: ends with the process
    unsigned long long serial = 0;        // creation order
  };

  mutable std::mutex mutex_;
  std::vector<Cookie> cookies_;
  unsigned long long next_serial_ = 1;
};

// Splits "http://host:port/path?query" into a cookie origin; nullopt for anything else.
std::optional<CookieOrigin> CookieOriginOf(std::string_view url);

}  // namespace platform::net
