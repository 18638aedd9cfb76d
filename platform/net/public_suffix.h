#pragma once

#include <string_view>

namespace platform::net {

// Whether `domain` (lower-case, no leading dot) is a public suffix such as "com", "com.cn" or
// "github.io", under which unrelated parties register names: the list curl and the browsers
// use (libpsl, with the system's newest copy of the list). A name of one label is always one.
bool IsPublicSuffix(std::string_view domain);

}  // namespace platform::net
