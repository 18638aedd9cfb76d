#include "app/keywords/indexed_share.h"

#include <cstdio>

#include "app/search/page_address.h"
#include "web/code_page_text.h"

namespace app {

std::vector<SiteShare> IndexedShares(std::span<const ExportRow> rows,
                                     std::span<const ExportEngine> engines) {
  std::vector<std::string> sites;
  std::vector<SiteShare> shares;  // sites.size() × engines.size(), a site's engines together
  for (const ExportRow& row : rows) {
    const std::string site = SiteOf(web::GbkToUtf8(row.keyword));
    if (site.empty()) continue;
    std::size_t at = 0;
    while (at < sites.size() && sites[at] != site) ++at;
    if (at == sites.size()) {
      sites.push_back(site);
      for (const ExportEngine& engine : engines) {
        shares.push_back({.site = site, .engine_title = engine.title});
      }
    }
    for (std::size_t e = 0; e < engines.size(); ++e) {
      RowOutcome outcome = row.outcome;
      if (e > 0) outcome = e - 1 < row.more.size() ? row.more[e - 1].outcome : RowOutcome{};
      if (outcome != RowOutcome::indexed && outcome != RowOutcome::not_indexed) continue;
      SiteShare& share = shares[at * engines.size() + e];
      ++share.checked;
      if (outcome == RowOutcome::indexed) ++share.indexed;
    }
  }
  return shares;
}

void SiteShareTally::Add(std::string_view address, std::string_view engine_title,
                         RowOutcome outcome) {
  const std::string site = SiteOf(address);
  if (site.empty()) return;
  auto at = shares_.begin();
  while (at != shares_.end() && at->site != site) ++at;
  while (at != shares_.end() && at->site == site && at->engine_title != engine_title) ++at;
  if (at == shares_.end() || at->site != site) {
    at = shares_.insert(at, SiteShare{.site = site, .engine_title = std::string(engine_title)});
  }
  if (outcome != RowOutcome::indexed && outcome != RowOutcome::not_indexed) return;
  ++at->checked;
  if (outcome == RowOutcome::indexed) ++at->indexed;
}

std::string IndexedSharesLine(std::span<const SiteShare> shares) {
  std::string line;
  for (const SiteShare& share : shares) {
    if (share.checked == 0) continue;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %d/%d %.1f%%", share.indexed, share.checked,
                  100.0 * share.Share());
    line += (line.empty() ? "收录率 " : ", ") + share.site + " " + share.engine_title + numbers;
  }
  return line;
}

}  // namespace app
