/*
 * Works out which proxy the environment variables give for one address. ReadProxyEnvironment first
 * checks every proxy variable that is set with ParseProxyAddress. It then picks the value for the
 * address's scheme, falls back to all_proxy, and tests the host against no_proxy. The helpers
 * lower ASCII case, read the first non-empty variable from a list of names, and match host names
 * against no_proxy entries.
 */
#include "app/query/proxy_environment.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "platform/base/text_trim.h"
#include "platform/net/proxy_list.h"

namespace app {
namespace {

char LowerAscii(char c) {
  // Only A to Z change, whatever the C locale; other bytes are left as they are.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

std::string FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next name, the upper-case one, is
    // tried.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The first of `names` that is set, and its value.
std::optional<std::pair<std::string, std::string>> FirstSetNamed(
    std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::pair{std::string(name), value};
  }
  return std::nullopt;
}

std::string_view Trim(std::string_view text) {
  return platform::TrimBlanks(text);
}

// The lower-case host of an http(s) address, without user, port or brackets.
std::string HostOf(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  std::string_view rest =
      scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
  // Path, query and fragment are cut off before the user part, so an @ inside them is not taken
  // for credentials.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    rest = rest.substr(at + 1);
  }
  if (!rest.empty() && rest.front() == '[') {
    return Lower(rest.substr(1, rest.find(']') - 1));
  }
  return Lower(rest.substr(0, rest.find(':')));
}

bool Covers(std::string_view entry, std::string_view host) {
  if (entry == "*") return true;
  if (entry.starts_with("*.")) {
    entry.remove_prefix(2);
  } else if (entry.starts_with('.')) {
    entry.remove_prefix(1);
  }
  // An entry such as "example.com:8080" is matched as "example.com".
  if (!entry.starts_with('[')) entry = entry.substr(0, entry.find(':'));
  if (entry.empty()) return false;
  if (host == entry) return true;
  return host.size() > entry.size() && host.ends_with(entry) &&
         host[host.size() - entry.size() - 1] == '.';
}

bool NoProxyCovers(std::string_view host) {
  // The list is lowered once to match the host, which HostOf has already lowered.
  const std::string list = Lower(FirstSet({"no_proxy", "NO_PROXY"}));
  std::string_view rest = list;
  while (!rest.empty()) {
    // Commas and spaces both separate entries; an empty piece between two separators covers
    // nothing.
    const std::size_t end = rest.find_first_of(", ");
    if (Covers(Trim(rest.substr(0, end)), host)) return true;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return false;
}

}  // namespace

ProxyEnvironment ReadProxyEnvironment(std::string_view address) {
  const auto https = FirstSetNamed({"https_proxy", "HTTPS_PROXY"});
  const auto http = FirstSetNamed({"http_proxy", "HTTP_PROXY"});
  const auto all = FirstSetNamed({"all_proxy", "ALL_PROXY"});
  // Every variable that is set is checked, even one this address would not use: a redirect to
  // the other scheme would.
  for (const auto* variable : {&https, &http, &all}) {
    if (!*variable) continue;
    std::string reason;
    if (!platform::net::ParseProxyAddress((*variable)->second, &reason)) {
      // The first bad variable, in the order https, http, all, ends the read with an empty proxy.
      return ProxyEnvironment{.proxy = {}, .problem = (*variable)->first + ": " + reason};
    }
  }
  const bool secure = Lower(address.substr(0, 8)) == "https://";
  // A scheme's own variable wins over all_proxy; with neither set, the value is empty.
  const auto value = [&](const auto& own) { return own ? own->second : all ? all->second : ""; };
  const std::string own = value(secure ? https : http);
  const std::string other = value(secure ? http : https);
  // A host that no_proxy covers returns the empty default, meaning a direct connection.
  if (own.empty() || NoProxyCovers(HostOf(address))) return {};
  if (other.empty() || other == own) return ProxyEnvironment{.proxy = own, .problem = {}};
  const std::string& for_http = secure ? other : own;
  const std::string& for_https = secure ? own : other;
  // For an https address with https_proxy A and http_proxy B, the result is "http=B;https=A".
  return ProxyEnvironment{.proxy = "http=" + for_http + ";https=" + for_https, .problem = {}};
}

std::string ProxyFromEnvironment(std::string_view address) {
  return ReadProxyEnvironment(address).proxy;
}

}  // namespace app
