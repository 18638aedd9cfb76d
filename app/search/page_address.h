#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Whether a line of an input list is a page's address (http:// or https:// and a host) rather
// than a keyword.
bool IsPageAddress(std::string_view line);

// What makes two addresses the same page: the host in lower case without a leading "www.", a
// port only when it is not its scheme's own, the path without a trailing "/", and the query.
// The scheme and the fragment do not matter. None for what is not an http(s) address.
std::optional<std::string> PageKey(std::string_view address);

// Whether both are addresses of one page, by their keys.
bool SamePage(std::string_view a, std::string_view b);

// The site a page belongs to, for its share of pages indexed: its host in lower case without
// a leading "www."; empty for what is not an http(s) address.
std::string SiteOf(std::string_view address);

}  // namespace app
