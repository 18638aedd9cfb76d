/*
 * Splits a result page into items at each occurrence of the item-start marker, and from each item
 * takes the text between the address markers and between the title markers. An item runs from its
 * marker up to the next marker, and the last item runs to the end of the page. Items without a
 * usable address are dropped and do not count toward `most`.
 */
#include "app/search/result_items.h"

#include <optional>

#include "app/search/page_text.h"
#include "web/text_between.h"

namespace app {
namespace {

// The text between `before` and `after` inside `item`; none when either is missing.
std::optional<std::string_view> Between(std::string_view item, std::string_view before,
                                        std::string_view after) {
  if (before.empty() || after.empty()) return std::nullopt;
  const std::size_t start = web::FindText(item, before);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + before.size();
  // The closing marker is searched for only after the opening one, so an `after` that also appears
  // earlier in the item is passed over.
  const std::size_t end = web::FindText(item, after, from);
  if (end == std::string_view::npos) return std::nullopt;
  return item.substr(from, end - from);
}

}  // namespace

std::vector<ResultItem> ReadResultItems(std::string_view page, const ResultItemMarkup& markup,
                                        std::size_t most) {
  std::vector<ResultItem> items;
  if (markup.item_start.empty()) return items;
  std::size_t start = web::FindText(page, markup.item_start);
  // With `most` at zero the loop never runs and nothing is read.
  while (start != std::string_view::npos && items.size() < most) {
    const std::size_t next =
        web::FindText(page, markup.item_start, start + markup.item_start.size());
    // Example: page "<li>a<li>b" with item_start "<li>" finds next=5, giving "<li>a" (length 5),
    // then finds no next, giving "<li>b" up to the page's end.
    const std::string_view item =
        page.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    const std::optional<std::string_view> address =
        Between(item, markup.address_before, markup.address_after);
    if (address && !AttributeText(*address).empty()) {
      const std::optional<std::string_view> title =
          Between(item, markup.title_before, markup.title_after);
      items.push_back(
          {.address = AttributeText(*address), .title = title ? ShownText(*title) : std::string()});
    }
    start = next;
  }
  return items;
}

}  // namespace app
