/*
 * Turns export rows into each site's indexed share. Each row's keyword is taken as a page address,
 * converted to UTF-8 and tallied once per engine with that engine's verdict.
 */
#include "app/keywords/indexed_share.h"

#include "web/code_page_text.h"

namespace app {

std::optional<bool> IndexedOf(RowOutcome outcome) {
  if (outcome == RowOutcome::indexed) return true;
  if (outcome == RowOutcome::not_indexed) return false;
  return std::nullopt;
}

std::vector<SiteShare> IndexedShares(std::span<const ExportRow> rows,
                                     std::span<const ExportEngine> engines) {
  SiteShareTally tally;
  for (const ExportRow& row : rows) {
    const std::string address = web::GbkToUtf8(row.keyword);
    for (std::size_t e = 0; e < engines.size(); ++e) {
      RowOutcome outcome = row.outcome;
      // Engine 0 reads the row's own outcome and engine e reads more[e-1]; a row with fewer cells
      // counts as a default RowOutcome.
      if (e > 0) outcome = e - 1 < row.more.size() ? row.more[e - 1].outcome : RowOutcome{};
      tally.Add(address, engines[e].title, IndexedOf(outcome));
    }
  }
  return tally.shares();
}

}  // namespace app
