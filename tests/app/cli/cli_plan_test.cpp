/*
 * Checks PlanRows, which works out from a row count, a shard and an optional prior journal which
 * rows a run covers and which it still asks. covered holds the rows whose index modulo the shard
 * count equals the shard index; to_ask drops from those the rows the journal already holds a
 * result for, and with the retry flag asks failed rows again.
 */
#include "app/cli/cli_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace app::cli {
namespace {

using ::testing::ElementsAre;

TEST(CliPlan, ShardsSplitTheRowsByIndexModuloCount) {
  std::vector<int> seen;
  for (int k = 0; k < 3; ++k) {
    // With no journal (nullptr) every covered row is asked, so covered and to_ask are equal.
    const RowPlan plan = PlanRows(8, {.index = k, .count = 3}, nullptr, false);
    EXPECT_EQ(plan.covered, plan.to_ask);
    for (const int index : plan.covered) {
      EXPECT_EQ(index % 3, k);
      seen.push_back(index);
    }
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_THAT(seen, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
  // A shard index past the last row gives an empty plan, not an error.
  EXPECT_TRUE(PlanRows(2, {.index = 4, .count = 5}, nullptr, false).covered.empty());
  // The index after the last row passes what an int holds with the largest counts.
  EXPECT_THAT(PlanRows(3, {.index = 2, .count = kMostShards}, nullptr, false).covered,
              ElementsAre(2));
  EXPECT_THAT(PlanRows(3, {.index = 1, .count = 2147483647}, nullptr, false).covered,
              ElementsAre(1));
}

TEST(CliPlan, AResumedRunAsksOnlyRowsWithoutAResult) {
  CliJournal::EngineRows prior;
  prior[0] = {.count = "12", .outcome = RowOutcome::count_read};
  prior[1] = {.count = "", .outcome = RowOutcome::no_count_marker};
  prior[2] = {.count = "", .outcome = RowOutcome::timed_out};
  prior[3] = {.count = "", .outcome = RowOutcome::security_page};
  prior[4] = {.count = "", .outcome = RowOutcome::not_queried};
  // Row 5 has no entry at all.
  const Shard whole{};
  // Without retry only rows marked not_queried or with no entry are asked; count_read and
  // no_count_marker count as results. With retry, timed_out and security_page rows are asked again
  // too.
  EXPECT_THAT(PlanRows(6, whole, &prior, false).to_ask, ElementsAre(4, 5));
  EXPECT_THAT(PlanRows(6, whole, &prior, true).to_ask, ElementsAre(2, 3, 4, 5));
  // Shard 1 of 2 covers rows 1, 3 and 5; row 1 already has a count, so only 3 and 5 are asked.
  EXPECT_THAT(PlanRows(6, {.index = 1, .count = 2}, &prior, true).to_ask, ElementsAre(3, 5));
  EXPECT_THAT(PlanRows(6, {.index = 1, .count = 2}, &prior, true).covered, ElementsAre(1, 3, 5));
}

}  // namespace
}  // namespace app::cli
