#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/keywords/keyword_export.h"
#include "app/search/site_share.h"

namespace app {

// Whether a page's outcome says it is indexed; none when it does not say.
std::optional<bool> IndexedOf(RowOutcome outcome);

// Each site's share per engine of an export's rows, the sites in the order their first page
// comes, each site's engines in their columns' order. Rows that are no page's address are left
// out.
std::vector<SiteShare> IndexedShares(std::span<const ExportRow> rows,
                                     std::span<const ExportEngine> engines);

}  // namespace app
