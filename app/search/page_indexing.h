#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/search/engine_description.h"
#include "app/search/search_engine.h"

namespace app {

enum class IndexingVerdict {
  indexed,      // one of the first items is the page
  not_indexed,  // the items are others, or the engine says it found nothing
  unreadable,   // a page with neither items nor a "no results" text: its layout is not known
};

// What a result page, asked for a page's own address, says of that page.
struct PageIndexing {
  IndexingVerdict verdict = IndexingVerdict::unreadable;
  std::string title{};          // the indexed item's title
  std::string shown_address{};  // the address the engine showed for it
};

// Reads a result page (UTF-8) of `engine` asked for `address`: the first items_checked items,
// the page indexed when one of them is the same page (by SamePage), else not; a page without
// items that holds one of the engine's zero markers is not indexed; any other is unreadable.
PageIndexing ReadPageIndexing(std::string_view page, const EngineDescription& engine,
                              std::string_view address);

// The reading of a result page that a page's indexing gives (indexed, not_indexed, unreadable).
PageReading ReadingOf(PageIndexing indexing);

// ReadPageIndexing for `engine`'s pages as they come: the text up to a NUL, in the engine's
// encoding.
std::function<PageIndexing(std::string_view page, std::string_view address)> IndexingReader(
    EngineDescription engine);

}  // namespace app
