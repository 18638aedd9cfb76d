/*
 * Turns proxy setting text into proxy servers with libcurl's URL parser, and picks the server for
 * a request's scheme. ProxyList::Parse splits the text at spaces, tabs and ";", strips an "http="
 * or "https=" prefix from each entry, and hands the rest to ParseProxyAddress. ParseProxyAddress
 * rebuilds the entry as an address without credentials and keeps the decoded user and password
 * apart. One unusable entry fails the whole list, with the entry and the reason in `problem`.
 */
#include "platform/net/proxy_list.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform::net {
namespace {

// Lets unique_ptr free the parsed address with curl_url_cleanup on every early return.
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part of a parsed address; nullopt when it is not there.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  // libcurl allocates `text`; it is copied and released with curl_free, so the caller only ever
  // holds a std::string.
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

bool Fail(std::string* problem, std::string reason) {
  // A null `problem` drops the reason; callers return their own failure value.
  if (problem != nullptr) *problem = std::move(reason);
  return false;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

std::optional<ProxyServer> ParseProxyAddress(std::string_view text, std::string* problem) {
  if (text.empty()) {
    Fail(problem, "it is empty");
    return std::nullopt;
  }
  // The explicit length 6 keeps the embedded "\0" in the set, so a NUL byte is refused too; a
  // plain literal would stop at it.
  if (text.find_first_of(std::string_view(" \t\r\n;\0", 6)) != std::string_view::npos) {
    Fail(problem, "it holds a space, a \";\" or a line break (write them percent-encoded)");
    return std::nullopt;
  }
  // libcurl's own default scheme would be https; a proxy named without one is an http proxy.
  std::string full(text);
  if (full.find("://") == std::string::npos) full.insert(0, "http://");
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, full.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    Fail(problem, "it is not an address (an \"@\" of a password is written %40)");
    return std::nullopt;
  }
  const std::string scheme = AsciiLower(Part(url.get(), CURLUPART_SCHEME).value_or(""));
  static constexpr std::array kSchemes = {"http",    "https",  "socks4",
                                          "socks4a", "socks5", "socks5h"};
  if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) {
    Fail(problem, "\"" + scheme + "\" is no proxy scheme");
    return std::nullopt;
  }
  const std::string host = Part(url.get(), CURLUPART_HOST).value_or("");
  // With no path the default "/" passes, so "h:1080" and "h:1080/" are both accepted while
  // "h:1080/x" is refused.
  const std::string path = Part(url.get(), CURLUPART_PATH).value_or("/");
  if (host.empty() || (path != "/" && !path.empty()) || Part(url.get(), CURLUPART_QUERY) ||
      Part(url.get(), CURLUPART_FRAGMENT)) {
    Fail(problem, "a proxy address is a host and a port, without a path");
    return std::nullopt;
  }
  ProxyServer server;
  server.address = scheme + "://" + host;
  if (const auto port = Part(url.get(), CURLUPART_PORT)) server.address += ":" + *port;
  server.user = Part(url.get(), CURLUPART_USER, CURLU_URLDECODE);
  server.password = Part(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  return server;
}

std::optional<ProxyList> ProxyList::Parse(std::string_view text, std::string* problem) {
  ProxyList list;
  while (!text.empty()) {
    // Consecutive separators, as in "a;;b", give empty entries that are skipped.
    const std::size_t end = text.find_first_of(" \t;");
    std::string_view entry = text.substr(0, end);
    // With no separator left this is the last entry, and the empty rest ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (entry.empty()) continue;
    // "http=" names the scheme an entry serves; any other "=" belongs to the address (a
    // password may hold one).
    std::string scheme;
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos) {
      const std::string before = AsciiLower(entry.substr(0, equals));
      // Any other text before "=" is left in the entry and goes to ParseProxyAddress as part of
      // the address.
      if (before == "http" || before == "https") {
        scheme = before;
        entry.remove_prefix(equals + 1);
      }
    }
    std::string reason;
    std::optional<ProxyServer> server = ParseProxyAddress(entry, &reason);
    if (!server) {
      Fail(problem, "\"" + std::string(entry) + "\": " + reason);
      return std::nullopt;
    }
    // Entries keep their written order, which For relies on.
    list.entries_.emplace_back(std::move(scheme), std::move(*server));
  }
  // Text made only of separators gets here with no entries.
  if (list.entries_.empty()) {
    Fail(problem, "it names no proxy");
    return std::nullopt;
  }
  return list;
}

const ProxyServer* ProxyList::For(std::string_view scheme) const {
  const ProxyServer* plain = nullptr;
  // The first entry naming the scheme wins, otherwise the first plain one: with "https=a b",
  // For("https") gives a and For("http") gives b; with only "http=a", For("https") is null.
  for (const auto& [entry_scheme, server] : entries_) {
    if (entry_scheme == scheme) return &server;
    if (entry_scheme.empty() && plain == nullptr) plain = &server;
  }
  return plain;
}

}  // namespace platform::net
