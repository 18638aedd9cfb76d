#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/cli_options.h"

namespace app::cli {

// A variable's value from the environment, or none when it is unset or empty.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvironmentLookup ProcessEnvironment();

// What `--shard auto` found: the shard and a line saying where it came from ("3/8 from
// JOB_COMPLETION_INDEX=3 and --shard-count 8"), or no shard and a line naming what was
// missing or wrong.
struct SchedulerShard {
  std::optional<Shard> shard;
  std::string said;
};

// The shard a scheduler gave this task. A Kubernetes Indexed Job sets JOB_COMPLETION_INDEX
// (0-based) and the count comes from `shard_count` (the Job's completions, which no variable
// holds). A Slurm job array sets SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT; its ids need not
// start at 0 nor follow each other (--array=1-8, --array=0-30:10), so the shard is the id's place
// in the array: (ID - SLURM_ARRAY_TASK_MIN) / SLURM_ARRAY_TASK_STEP, MIN 0 and STEP 1 when unset.
// An id that has no such place (an array given as a list) is refused. The Job's variable is
// looked at first; a `shard_count` given to a Slurm task must equal its array's count.
SchedulerShard ShardFromScheduler(const EnvironmentLookup& lookup, std::optional<int> shard_count);

}  // namespace app::cli
