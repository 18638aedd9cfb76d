#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/pages/page_store.h"
#include "app/query/row_outcome.h"
#include "app/search/search_engine.h"

namespace app {

// Whether a row's page is kept whatever came before: a page without a count, a page saying
// there is nothing, a security page, a block's verification page. These are the pages a mended
// engine file may read otherwise.
bool KeepsPageOf(RowOutcome outcome);

// Chooses the pages of one journal run that are kept: every page KeepsPageOf takes, and each
// engine's first counted page, so there is a page to compare when the engine's layout changes.
// Told from any run's thread.
class RunPageKeeper {
 public:
  RunPageKeeper(std::shared_ptr<PageStore> store, std::int64_t run);

  // Row `row` (from 1) of the run got `page` from `engine`, read as `outcome` and `count`.
  void RowAnswered(int row, std::string_view engine, RowOutcome outcome, std::string_view count,
                   const WebResponse& page);

  PageStore& store() { return *store_; }

 private:
  std::shared_ptr<PageStore> store_;
  const std::int64_t run_;
  std::mutex mutex_;
  std::vector<std::string> counted_;  // engines whose first counted page was kept
};

}  // namespace app
