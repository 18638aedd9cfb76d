#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "app/search/search_engine.h"

namespace app {

// The longest wait a Retry-After is taken for; a longer one is cut to it.
inline constexpr std::chrono::seconds kLongestRetryAfter{86'400};

// What an answer's HTTP status says before its page is read: an answer outside 2xx (after the
// redirects it followed) is never a page. 429, and 503 with Retry-After, are a block, carrying
// the wait the engine asked for when it gave one; any other status is a server error. None for
// a 2xx answer, or when no answer came.
std::optional<PageReading> ReadHttpStatus(
    const WebResponse& response,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The wait a Retry-After header line in `headers` asks for: its seconds, or the time from `now`
// to its HTTP date (none past), at most kLongestRetryAfter. None when there is no such line or
// it holds neither.
std::optional<std::chrono::seconds> RetryAfter(std::string_view headers,
                                               std::chrono::system_clock::time_point now);

}  // namespace app
