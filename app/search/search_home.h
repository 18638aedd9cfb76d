#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "app/search/search_address.h"

namespace app {

inline constexpr char kDefaultSearchHome[] = "https://www.baidu.com";

// The search engine's home address: SHOULU_SEARCH_HOME when it holds an http or https address
// (a local stand-in, a mirror), else the default. Any other value is ignored with one line on
// standard error. A trailing "/" is dropped, since the search address adds its own.
std::string SearchHomeAddress();
// Whether SHOULU_SEARCH_HOME gives a usable home address (SearchHomeAddress then answers it).
bool SearchHomeGiven();

// isid: the first 6 and the last 5 characters of the BAIDUID id (what it has of them), then the
// random number, padded with "0" to 16 characters.
std::string MakeIsid(std::string_view id, int random_number);

// The run's values from the home page (taken as it came) and the cookies its answer set.
SearchState ReadSearchState(std::string_view home_page, std::string_view returned_cookies,
                            int random_number);

// Fetches the home page (through `proxy` when not empty) and reads the run's values from it. An
// unreachable home page, or a stop, gives empty form values and an isid of the random number.
SearchState FetchSearchState(const std::string& home, const std::string& proxy,
                             std::stop_token stop);

}  // namespace app
