#include "app/cli/cli_plan.h"

#include "app/journal/journal.h"

namespace app::cli {

RowPlan PlanRows(int row_count, Shard shard, const CliJournal::EngineRows* prior,
                 bool retry_failed) {
  RowPlan plan;
  for (int index = shard.index; index < row_count; index += shard.count) {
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
