#pragma once

#include <string>
#include <string_view>

namespace app {

// The values a run takes once from the search engine's home page and puts into every search
// address of the run.
struct SearchState {
  std::string rsv_pq;
  std::string rsv_t;
  std::string isid;
};

// The result page address of one keyword: the home address, then the query in its fixed order.
// `wd` is the encoded keyword, `suffix` three random digits ending "_cr1=20". The state's values
// are percent-encoded; letters, digits, "-", "_", "." and "~" stay as they are.
std::string SearchAddress(std::string_view home, const SearchState& state, std::string_view wd,
                          std::string_view suffix);

// A fresh search address for a keyword (code page 936): its UTF-8 percent-encoded form and new
// random digits.
std::string SearchAddressFor(std::string_view home, const SearchState& state,
                             std::string_view keyword);

}  // namespace app
