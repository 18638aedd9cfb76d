/*
 * Decides from a result page whether the page searched for is indexed, then turns that into the
 * common PageReading. IndexingReader wraps the decision for raw pages: it cuts each page at a NUL
 * and converts GBK pages to UTF-8 before the result items and zero markers are read.
 */
#include "app/search/page_indexing.h"

#include <algorithm>
#include <vector>

#include "app/search/page_address.h"
#include "app/search/result_items.h"
#include "web/code_page_text.h"
#include "web/text_between.h"

namespace app {

PageIndexing ReadPageIndexing(std::string_view page, const EngineDescription& engine,
                              std::string_view address) {
  // An items_checked of 0 or below still checks one item.
  const std::vector<ResultItem> items = ReadResultItems(
      page, engine.items, static_cast<std::size_t>(std::max(engine.items_checked, 1)));
  for (const ResultItem& item : items) {
    if (SamePage(item.address, address)) {
      return {
          .verdict = IndexingVerdict::indexed, .title = item.title, .shown_address = item.address};
    }
  }
  // Items that are all other pages settle the case, so zero markers are looked for only on a page
  // with no items.
  if (!items.empty()) return {.verdict = IndexingVerdict::not_indexed};
  for (const std::string& marker : engine.zero_markers) {
    if (web::FindText(page, marker) != std::string_view::npos) {
      return {.verdict = IndexingVerdict::not_indexed};
    }
  }
  return {.verdict = IndexingVerdict::unreadable};
}

PageReading ReadingOf(PageIndexing indexing) {
  PageVerdict verdict = PageVerdict::unreadable;
  if (indexing.verdict == IndexingVerdict::indexed) verdict = PageVerdict::indexed;
  if (indexing.verdict == IndexingVerdict::not_indexed) verdict = PageVerdict::not_indexed;
  return {.verdict = verdict,
          .title = std::move(indexing.title),
          .shown_address = std::move(indexing.shown_address)};
}

std::function<PageIndexing(std::string_view page, std::string_view address)> IndexingReader(
    EngineDescription engine) {
  // The engine is moved into the closure, so the returned function holds its own copy and can
  // outlive the argument.
  return [engine = std::move(engine)](std::string_view page, std::string_view address) {
    page = page.substr(0, page.find('\0'));
    if (engine.encoding == PageEncoding::gbk) {
      return ReadPageIndexing(web::GbkToUtf8(page), engine, address);
    }
    return ReadPageIndexing(page, engine, address);
  };
}

}  // namespace app
