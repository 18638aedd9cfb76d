#include "app/query/proxy_environment.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace app {
namespace {

char LowerAscii(char c) {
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
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The lower-case host of an http(s) address, without user, port or brackets.
std::string HostOf(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  std::string_view rest =
      scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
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
  if (!entry.starts_with('[')) entry = entry.substr(0, entry.find(':'));
  if (entry.empty()) return false;
  if (host == entry) return true;
  return host.size() > entry.size() && host.ends_with(entry) &&
         host[host.size() - entry.size() - 1] == '.';
}

bool NoProxyCovers(std::string_view host) {
  const std::string list = Lower(FirstSet({"no_proxy", "NO_PROXY"}));
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(", ");
    if (Covers(Trim(rest.substr(0, end)), host)) return true;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return false;
}

}  // namespace

std::string ProxyFromEnvironment(std::string_view address) {
  const bool secure = Lower(address.substr(0, 8)) == "https://";
  std::string proxy =
      secure ? FirstSet({"https_proxy", "HTTPS_PROXY"}) : FirstSet({"http_proxy", "HTTP_PROXY"});
  if (proxy.empty()) proxy = FirstSet({"all_proxy", "ALL_PROXY"});
  // Line breaks or spaces would only break the request; such a value is no proxy.
  if (proxy.empty() || proxy.find_first_of(" \t\r\n;") != std::string::npos) return {};
  if (NoProxyCovers(HostOf(address))) return {};
  return proxy;
}

}  // namespace app
