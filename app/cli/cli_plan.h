#pragma once

#include <optional>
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

}  // namespace app::cli
