/*
 * Tells whether an address leads to an engine's block page. The address is cut into host and path,
 * and it matches when its host equals a sign's host regardless of ASCII case, or when its path
 * starts with one of the prefixes, case included. WayShowsBlock applies this to each redirect and
 * then to the final address.
 */
#include "app/search/block_signs.h"

#include <algorithm>

namespace app {
namespace {

// Only A to Z change, so the bytes of UTF-8 text compare unchanged.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

struct AddressParts {
  std::string_view host;
  std::string_view path;
};

// The host (without user or port) and the path (without query) of an absolute address; a
// relative one is all path.
AddressParts PartsOf(std::string_view address) {
  AddressParts parts;
  const std::size_t scheme_end = address.find("://");
  if (scheme_end != std::string_view::npos &&
      address.substr(0, scheme_end).find_first_of("/?#") == std::string_view::npos) {
    std::string_view rest = address.substr(scheme_end + 3);
    const std::size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    // A bracketed IPv6 host keeps its brackets; any other host loses its port.
    if (authority.starts_with('[')) {
      authority = authority.substr(0, authority.find(']') + 1);
    } else {
      authority = authority.substr(0, authority.find(':'));
    }
    parts.host = authority;
    address =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  }
  parts.path = address.substr(0, address.find_first_of("?#"));
  return parts;
}

}  // namespace

bool IsBlockSign(const BlockSigns& signs, std::string_view address) {
  const AddressParts parts = PartsOf(address);
  return std::any_of(signs.hosts.begin(), signs.hosts.end(),
                     [&](const std::string& host) {
                       // Empty signs never match, since an empty prefix would otherwise start
                       // every path.
                       return !host.empty() && EqualsIgnoringCase(parts.host, host);
                     }) ||
         std::any_of(signs.path_prefixes.begin(), signs.path_prefixes.end(),
                     [&](const std::string& prefix) {
                       return !prefix.empty() && parts.path.starts_with(prefix);
                     });
}

bool WayShowsBlock(const BlockSigns& signs, const std::vector<std::string>& redirects,
                   std::string_view final_address) {
  return std::any_of(redirects.begin(), redirects.end(),
                     [&](const std::string& target) { return IsBlockSign(signs, target); }) ||
         (!final_address.empty() && IsBlockSign(signs, final_address));
}

}  // namespace app
