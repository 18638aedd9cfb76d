/*
 * Picks which answered rows of one run hand their page to the PageStore: outcomes KeepsPageOf
 * lists always, a count_read row only for its engine's first one, any other outcome never. A
 * chosen page is copied with a wall-clock stamp and queued by Keep.
 */
#include "app/pages/page_keeper.h"

#include <algorithm>
#include <chrono>

namespace app {

bool KeepsPageOf(RowOutcome outcome) {
  return outcome == RowOutcome::no_count_marker || outcome == RowOutcome::zero_results ||
         outcome == RowOutcome::security_page || outcome == RowOutcome::blocked ||
         outcome == RowOutcome::unreadable_items;
}

RunPageKeeper::RunPageKeeper(std::shared_ptr<PageStore> store, std::int64_t run)
    : store_(std::move(store)), run_(run) {}

void RunPageKeeper::RowAnswered(int row, std::string_view engine, RowOutcome outcome,
                                std::string_view count, const WebResponse& page) {
  // Status 0 means no response arrived, so there is nothing to keep whatever the outcome.
  if (page.status == 0) return;  // nothing came to keep
  if (!KeepsPageOf(outcome)) {
    if (outcome != RowOutcome::count_read) return;
    const std::lock_guard lock(mutex_);
    // counted_ is shared by the run's threads; whichever count_read row locks first becomes its
    // engine's one counted page.
    if (std::find(counted_.begin(), counted_.end(), engine) != counted_.end()) return;
    counted_.emplace_back(engine);
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  store_->Keep(KeptPage{
      .run = run_,
      .row = row,
      .engine = std::string(engine),
      .asked_address = page.asked_address,
      .final_address = page.final_address,
      .redirects = page.redirects,
      .http_status = page.status,
      .answered_unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
      .outcome = outcome,
      .count = std::string(count),
      .headers = page.headers,
      .body = page.body,
  });
}

}  // namespace app
