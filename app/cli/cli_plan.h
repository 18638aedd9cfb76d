#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_journal.h"
#include "app/cli/cli_options.h"

namespace app::cli {

// Which rows of the input a run covers and which of them it asks. Indices are 0-based into the
// input's keywords, ascending.
struct RowPlan {
  std::vector<int> covered;  // the shard's rows: what the output holds once they have results
  std::vector<int> to_ask;   // of those, the rows without a result to keep
};

// The shard's rows for one engine; with that engine's results of an earlier run, those that
// have a result there are kept and not asked again (failed ones are asked again when
// `retry_failed`).
RowPlan PlanRows(int row_count, Shard shard, const CliJournal::EngineRows* prior,
                 bool retry_failed);

// What sets an earlier run's query apart from this one's, for a message ("--template
// site:{keyword}, not {keyword}"); empty when this run may continue it. What the earlier run
// did not record counts as the same.
std::string HowQueriesDiffer(const CliJournal::PriorRun& prior, const RunQuery& query);

// Whether every row of the query's shard has a result there that is no failure, of every
// engine of the query: nothing is left to continue.
bool IsFinished(const CliJournal::PriorRun& prior, int row_count, const RunQuery& query);

}  // namespace app::cli
