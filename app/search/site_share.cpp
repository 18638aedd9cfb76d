/*
 * Groups results by site and engine into SiteShare counts, and renders the entries that were
 * counted as one summary line.
 */
#include "app/search/site_share.h"

#include <cstdio>

#include "app/search/page_address.h"

namespace app {

void SiteShareTally::Add(std::string_view address, std::string_view engine_title,
                         std::optional<bool> indexed) {
  const std::string site = SiteOf(address);
  if (site.empty()) return;
  auto at = shares_.begin();
  while (at != shares_.end() && at->site != site) ++at;
  while (at != shares_.end() && at->site == site && at->engine_title != engine_title) ++at;
  if (at == shares_.end() || at->site != site) {
    at = shares_.insert(at, SiteShare{.site = site, .engine_title = std::string(engine_title)});
  }
  // An unknown verdict still creates the entry, but with zero counts.
  if (!indexed) return;
  ++at->checked;
  if (*indexed) ++at->indexed;
}

std::string IndexedSharesLine(std::span<const SiteShare> shares) {
  std::string line;
  for (const SiteShare& share : shares) {
    if (share.checked == 0) continue;
    char numbers[64];
    // Example: 2 indexed of 3 checked prints " 2/3 66.7%".
    std::snprintf(numbers, sizeof numbers, " %d/%d %.1f%%", share.indexed, share.checked,
                  100.0 * share.Share());
    line += (line.empty() ? "收录率 " : ", ") + share.site + " " + share.engine_title + numbers;
  }
  return line;
}

}  // namespace app
