/*
 * Works out which shard this task is from the variables a batch scheduler sets, for `--shard
 * auto`. ShardFromScheduler looks for a Kubernetes Indexed Job first, then a Slurm job array. It
 * reads them through an EnvironmentLookup passed in, so a caller can give any source of variables.
 * Each route parses the values with ParseWhole. It then answers either a Shard with a line saying
 * where it came from, or a refusal through Refused naming every value it found.
 */
#include "app/cli/cli_scheduler_shard.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace app::cli {
namespace {

// A whole number of digits only, at most what an int holds.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  std::int64_t value = 0;
  // from_chars skips no blanks and accepts a leading '-' but not '+': "-3" parses and is refused
  // below, while " 3" and "+3" fail here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "3x". The upper bound is INT_MAX, so the later
  // casts to int keep the value.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > 2'147'483'647) {
    return std::nullopt;
  }
  return value;
}

SchedulerShard Refused(std::string why) {
  return {.shard = std::nullopt, .said = "--shard auto: " + std::move(why)};
}

std::string Named(std::string_view name, const std::string& value) {
  return std::string(name) + "=" + value;
}

SchedulerShard FromIndexedJob(const std::string& index_text, std::optional<int> shard_count) {
  const std::string found = Named("JOB_COMPLETION_INDEX", index_text);
  // No variable holds the Job's completions, so the count must come from the flag.
  if (!shard_count) return Refused(found + " needs --shard-count N, the Job's completions");
  const std::optional<std::int64_t> index = ParseWhole(index_text);
  if (!index) return Refused(found + " is not a whole number");
  // With --shard-count 8 the indexes 0 to 7 pass and 8 is refused; a count of 0 or less refuses
  // every index.
  if (*index >= *shard_count) {
    return Refused(found + " is not below --shard-count " + std::to_string(*shard_count));
  }
  const Shard shard{.index = static_cast<int>(*index), .count = *shard_count};
  return {.shard = shard,
          .said = "--shard auto: " + ShardText(shard) + " from " + found + " and --shard-count " +
                  std::to_string(*shard_count)};
}

SchedulerShard FromSlurmArray(const EnvironmentLookup& lookup, const std::string& id_text,
                              std::optional<int> shard_count) {
  std::string found = Named("SLURM_ARRAY_TASK_ID", id_text);
  const std::optional<std::string> count_text = lookup("SLURM_ARRAY_TASK_COUNT");
  if (!count_text) return Refused(found + " without SLURM_ARRAY_TASK_COUNT");
  found += ", " + Named("SLURM_ARRAY_TASK_COUNT", *count_text);
  const std::optional<std::string> min_text = lookup("SLURM_ARRAY_TASK_MIN");
  const std::optional<std::string> step_text = lookup("SLURM_ARRAY_TASK_STEP");
  // The optional values join the text only when set, so a refusal shows exactly what the
  // environment held.
  if (min_text) found += ", " + Named("SLURM_ARRAY_TASK_MIN", *min_text);
  if (step_text) found += ", " + Named("SLURM_ARRAY_TASK_STEP", *step_text);

  const std::optional<std::int64_t> id = ParseWhole(id_text);
  const std::optional<std::int64_t> count = ParseWhole(*count_text);
  // Unset MIN and STEP default to 0 and 1; a value that is set but is not a whole number gives
  // nullopt and is refused just below.
  const std::optional<std::int64_t> min = min_text ? ParseWhole(*min_text) : 0;
  const std::optional<std::int64_t> step = step_text ? ParseWhole(*step_text) : 1;
  if (!id || !count || !min || !step || *count < 1 || *step < 1) {
    return Refused(found + ": not whole numbers (a count and a step of at least 1)");
  }
  // More than kMostShards is refused before the count is narrowed to int.
  if (*count > kMostShards) {
    return Refused(found + ": more than " + std::to_string(kMostShards) + " shards");
  }
  // A flag that disagrees with the array's own count is refused rather than one of them being
  // chosen.
  if (shard_count && *shard_count != *count) {
    return Refused(found + ": --shard-count " + std::to_string(*shard_count) +
                   " is not the array's count");
  }
  // For --array=0-70:10 (MIN 0, STEP 10, COUNT 8): id 30 gives offset 30 and index 3, so shard
  // 3/8. Id 35 leaves a remainder of 5, and id 80 gives index 8, which is not below 8; both are
  // refused. For --array=1-8, id 1 gives index 0.
  const std::int64_t offset = *id - *min;
  if (offset < 0 || offset % *step != 0 || offset / *step >= *count) {
    return Refused(found +
                   ": the id has no place in an array of evenly spaced ids; give the "
                   "array as a range (--array=0-7, --array=1-8 or --array=0-70:10)");
  }
  // Both casts keep their values: count is at most kMostShards and the index is below count.
  const Shard shard{.index = static_cast<int>(offset / *step), .count = static_cast<int>(*count)};
  return {.shard = shard, .said = "--shard auto: " + ShardText(shard) + " from " + found};
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty value counts as unset, so a variable set to nothing acts as if absent.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

SchedulerShard ShardFromScheduler(const EnvironmentLookup& lookup, std::optional<int> shard_count) {
  // When both schedulers' variables are set, the Job's wins and the Slurm variables are not read.
  if (const std::optional<std::string> index = lookup("JOB_COMPLETION_INDEX")) {
    return FromIndexedJob(*index, shard_count);
  }
  if (const std::optional<std::string> id = lookup("SLURM_ARRAY_TASK_ID")) {
    return FromSlurmArray(lookup, *id, shard_count);
  }
  return Refused(
      "no scheduler's shard in the environment: neither JOB_COMPLETION_INDEX (a Kubernetes "
      "Indexed Job, with --shard-count N) nor SLURM_ARRAY_TASK_ID (a Slurm job array) is set");
}

}  // namespace app::cli
