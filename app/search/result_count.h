#pragma once

#include <string>
#include <string_view>

namespace app {

// A result page (code page 936) that asks for the security check instead of showing results.
bool IsSecurityPage(std::string_view page);

// The announced count of a result page: the text between ">百度为您找到相关结果约" (or, without
// it, ">百度为您找到相关结果") and "个", thousands separators removed; empty without a marker.
std::string ResultCount(std::string_view page);

}  // namespace app
