#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Where a result page writes its items, as an engine file gives it: each item begins at
// `item_start`; its real address stands between `address_before` and `address_after`, its
// title between `title_before` and `title_after`. Texts are UTF-8.
struct ResultItemMarkup {
  std::string item_start{};
  std::string address_before{};
  std::string address_after{};
  std::string title_before{};
  std::string title_after{};
};

// One item of a result page: the page's address it points to and the title the engine shows.
struct ResultItem {
  std::string address;
  std::string title;
};

// The first `most` items of a result page, in the page's order. An item whose address cannot
// be found is skipped; its title may be empty. Nothing without an item start in the markup.
std::vector<ResultItem> ReadResultItems(std::string_view page, const ResultItemMarkup& markup,
                                        std::size_t most);

}  // namespace app
