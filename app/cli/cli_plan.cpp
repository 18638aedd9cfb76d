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

std::string HowQueriesDiffer(const CliJournal::PriorRun& prior, const RunQuery& query) {
  std::string differs;
  if (prior.query_template && *prior.query_template != query.query_template) {
    differs = "--template " + *prior.query_template + ", not " + query.query_template;
  }
  if (prior.engine_names && *prior.engine_names != query.engines) {
    if (!differs.empty()) differs += "; ";
    differs +=
        "--engines " + JoinedNames(*prior.engine_names) + ", not " + JoinedNames(query.engines);
  }
  return differs;
}

bool IsFinished(const CliJournal::PriorRun& prior, int row_count, const RunQuery& query) {
  for (const std::string& engine : query.engines) {
    if (!PlanRows(row_count, query.shard, prior.RowsOf(engine), true).to_ask.empty()) return false;
  }
  return true;
}

}  // namespace app::cli
