#include "app/cli/cli_plan.h"

#include <cstdint>

#include "app/journal/journal.h"

namespace app::cli {

RowPlan PlanRows(int row_count, Shard shard, const CliJournal::EngineRows* prior,
                 bool retry_failed) {
  RowPlan plan;
  // In 64 bits: the last index plus a large count passes what an int holds.
  for (std::int64_t next = shard.index; next < row_count; next += shard.count) {
    const int index = static_cast<int>(next);
    plan.covered.push_back(index);
    bool keep = false;
    if (prior) {
      const auto found = prior->find(index);
      keep = found != prior->end() && found->second.outcome != RowOutcome::not_queried &&
             !(retry_failed && IsFailedOutcome(found->second.outcome));
    }
    if (!keep) plan.to_ask.push_back(index);
  }
  return plan;
}

}  // namespace app::cli
