#pragma once

#include <string>
#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// A result page (code page 936) that asks for the security check instead of showing results.
bool IsSecurityPage(std::string_view page);

// Whether the page is worth a repeat: empty, or the security check.
bool NeedsRepeat(std::string_view page);

// The announced count of a result page: the text between ">百度为您找到相关结果约" (or, without
// it, ">百度为您找到相关结果") and "个", thousands separators removed; empty without a marker.
std::string ResultCount(std::string_view page);

// What the last page fetched for a row says about it, given the count cut out of it.
RowOutcome OutcomeOf(std::string_view page, std::string_view count);

}  // namespace app
