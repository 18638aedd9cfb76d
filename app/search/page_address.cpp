/*
 * Compares and groups page addresses by parsing them with platform::net::ParseWebAddress and
 * building a text key from the parts. SamePage compares two such keys, and SiteOf keeps only the
 * host.
 */
#include "app/search/page_address.h"

#include "platform/net/web_address.h"

namespace app {
namespace {

std::string WithoutWww(std::string host) {
  if (host.starts_with("www.") && host.size() > 4) host.erase(0, 4);
  return host;
}

// Only `text` is folded to lower case, so `prefix` must be written in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsPageAddress(std::string_view line) {
  if (!StartsWithNoCase(line, "http://") && !StartsWithNoCase(line, "https://")) return false;
  // A blank or tab anywhere makes the line a keyword.
  if (line.find_first_of(" \t") != std::string_view::npos) return false;
  return platform::net::ParseWebAddress(line).has_value();
}

std::optional<std::string> PageKey(std::string_view address) {
  const std::optional<platform::net::WebAddressParts> parts =
      platform::net::ParseWebAddress(address);
  if (!parts) return std::nullopt;
  std::string key = WithoutWww(parts->host);
  const int own_port = parts->scheme == "https" ? 443 : 80;
  if (parts->port != own_port) key += ":" + std::to_string(parts->port);
  std::string path = parts->path;
  while (path.ends_with('/')) path.pop_back();
  key += path.empty() ? "/" : path;
  if (!parts->query.empty()) key += "?" + parts->query;
  return key;
}

bool SamePage(std::string_view a, std::string_view b) {
  const std::optional<std::string> first = PageKey(a);
  const std::optional<std::string> second = PageKey(b);
  return first && second && *first == *second;
}

std::string SiteOf(std::string_view address) {
  const std::optional<platform::net::WebAddressParts> parts =
      platform::net::ParseWebAddress(address);
  return parts ? WithoutWww(parts->host) : std::string();
}

}  // namespace app
