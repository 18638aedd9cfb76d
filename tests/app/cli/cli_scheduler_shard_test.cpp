/*
 * Checks how ShardFromScheduler turns a Kubernetes Indexed Job's or a Slurm array's variables,
 * plus an optional --shard-count, into an "index/count" shard or a refusal. In every case the
 * message must start with "--shard auto: ". An accepted shard must name itself and the variables
 * it came from. The table test reads from an in-memory map through LookupIn. The second test goes
 * through ParseArguments with the process environment set by ScopedEnvironment guards. There,
 * --shard auto must take JOB_COMPLETION_INDEX, and a missing, stray or malformed --shard-count
 * must end in kExitUsage.
 */
#include "app/cli/cli_scheduler_shard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/scoped_environment.h"

namespace app::cli {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// The lambda captures the map by reference, so the lookup is valid only while that map lives; in
// the loop each Case outlives its call. The std::less<> comparator lets find take the string_view
// without building a std::string.
EnvironmentLookup LookupIn(const Variables& variables) {
  return [&variables](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(SchedulerShard, EachSchedulersVariablesGiveTheShardOrNameWhatIsWrong) {
  // shard_count is what --shard-count would pass. shard is the expected "index/count" text, or
  // none when the scheduler's values are refused. said lists substrings the message must hold in
  // both outcomes.
  struct Case {
    Variables variables;
    std::optional<int> shard_count;
    std::optional<std::string> shard;  // none: refused
    std::vector<std::string> said;     // parts of the line, in either case
  };
  // The Slurm rows fit index = (ID - MIN) / STEP, with MIN 0 and STEP 1 when unset. ID 8 with MIN
  // 1 gives 7/8. ID 20, MIN 0, STEP 10 gives 2/4. ID 15 with STEP 10 is off the step, and ID 8
  // with COUNT 8 and no MIN is past the end, so both are refused.
  const Case cases[] = {
      // A Kubernetes Indexed Job: the index, the count from the flag.
      {{{"JOB_COMPLETION_INDEX", "3"}}, 8, "3/8", {"JOB_COMPLETION_INDEX=3", "--shard-count 8"}},
      {{{"JOB_COMPLETION_INDEX", "0"}}, 1, "0/1", {"JOB_COMPLETION_INDEX=0"}},
      {{{"JOB_COMPLETION_INDEX", "3"}}, std::nullopt, std::nullopt, {"needs --shard-count"}},
      {{{"JOB_COMPLETION_INDEX", "8"}}, 8, std::nullopt, {"JOB_COMPLETION_INDEX=8", "below"}},
      {{{"JOB_COMPLETION_INDEX", "x1"}}, 8, std::nullopt, {"JOB_COMPLETION_INDEX=x1"}},
      {{{"JOB_COMPLETION_INDEX", "-1"}}, 8, std::nullopt, {"JOB_COMPLETION_INDEX=-1"}},
      // The Job's variable wins over a Slurm array's.
      {{{"JOB_COMPLETION_INDEX", "2"},
        {"SLURM_ARRAY_TASK_ID", "5"},
        {"SLURM_ARRAY_TASK_COUNT", "6"}},
       4,
       "2/4",
       {"JOB_COMPLETION_INDEX=2"}},
      // A Slurm array from 0, from 1 (--array=1-8), with a step (--array=0-30:10).
      {{{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       std::nullopt,
       "0/4",
       {"SLURM_ARRAY_TASK_ID=0", "SLURM_ARRAY_TASK_COUNT=4"}},
      {{{"SLURM_ARRAY_TASK_ID", "1"},
        {"SLURM_ARRAY_TASK_COUNT", "8"},
        {"SLURM_ARRAY_TASK_MIN", "1"}},
       std::nullopt,
       "0/8",
       {"SLURM_ARRAY_TASK_MIN=1"}},
      {{{"SLURM_ARRAY_TASK_ID", "8"},
        {"SLURM_ARRAY_TASK_COUNT", "8"},
        {"SLURM_ARRAY_TASK_MIN", "1"},
        {"SLURM_ARRAY_TASK_MAX", "8"}},
       std::nullopt,
       "7/8",
       {"SLURM_ARRAY_TASK_ID=8"}},
      {{{"SLURM_ARRAY_TASK_ID", "20"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "10"}},
       std::nullopt,
       "2/4",
       {"SLURM_ARRAY_TASK_STEP=10"}},
      // The flag may repeat the array's count, not contradict it.
      {{{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 4, "1/4", {}},
      {{{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       5,
       std::nullopt,
       {"--shard-count 5"}},
      // Ids that have no place in the array: from 1 without its min, off the step, a list.
      {{{"SLURM_ARRAY_TASK_ID", "8"}, {"SLURM_ARRAY_TASK_COUNT", "8"}},
       std::nullopt,
       std::nullopt,
       {"SLURM_ARRAY_TASK_ID=8", "--array="}},
      {{{"SLURM_ARRAY_TASK_ID", "15"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_STEP", "10"}},
       std::nullopt,
       std::nullopt,
       {"SLURM_ARRAY_TASK_ID=15"}},
      {{{"SLURM_ARRAY_TASK_ID", "0"},
        {"SLURM_ARRAY_TASK_COUNT", "2"},
        {"SLURM_ARRAY_TASK_MIN", "1"}},
       std::nullopt,
       std::nullopt,
       {"SLURM_ARRAY_TASK_MIN=1"}},
      {{{"SLURM_ARRAY_TASK_ID", "3"}}, std::nullopt, std::nullopt, {"SLURM_ARRAY_TASK_COUNT"}},
      {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "0"}},
       std::nullopt,
       std::nullopt,
       {"SLURM_ARRAY_TASK_COUNT=0"}},
      {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "1000001"}},
       std::nullopt,
       std::nullopt,
       {"1000000"}},
      // No scheduler at all: both are named.
      {{}, std::nullopt, std::nullopt, {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID"}},
      {{{"SLURM_ARRAY_TASK_COUNT", "4"}}, 4, std::nullopt, {"SLURM_ARRAY_TASK_ID"}},
  };
  // Each case is checked three ways: the outcome, the message prefix, and every expected
  // substring.
  for (const Case& c : cases) {
    const SchedulerShard found = ShardFromScheduler(LookupIn(c.variables), c.shard_count);
    // A refusal is mapped to the word "refused" so that one EXPECT_EQ compares accepted and
    // refused results alike.
    const std::string shown = found.shard ? ShardText(*found.shard) : "refused";
    EXPECT_EQ(shown, c.shard.value_or("refused")) << found.said;
    EXPECT_TRUE(found.said.starts_with("--shard auto: ")) << found.said;
    if (found.shard) {
      // An accepted shard must be named in the message as " i/n from ", for example " 3/8 from ",
      // followed by its source.
      EXPECT_NE(found.said.find(" " + shown + " from "), std::string::npos) << found.said;
    }
    for (const std::string& part : c.said) {
      // The whole message is printed on failure together with the part it lacks.
      EXPECT_NE(found.said.find(part), std::string::npos) << found.said << " lacks " << part;
    }
  }
}

// ParseArguments expects a real argv, so a program name is put first as argv[0]. The c_str
// pointers point into args, which stays alive until ParseArguments returns.
ParsedArguments Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "shoulu");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(SchedulerShard, TheCommandLineTakesTheShardFromTheEnvironment) {
  // These guards, given nullptr, keep any Slurm variables of the machine running the test out of
  // every parse below.
  const test_support::ScopedEnvironment no_slurm_id("SLURM_ARRAY_TASK_ID", nullptr);
  const test_support::ScopedEnvironment no_slurm_count("SLURM_ARRAY_TASK_COUNT", nullptr);
  {
    const test_support::ScopedEnvironment index("JOB_COMPLETION_INDEX", "5");
    const ParsedArguments parsed =
        Parse({"--input", "k.txt", "--shard", "auto", "--shard-count", "6"});
    ASSERT_TRUE(parsed.options);
    // Index 5 from the Job and the count 6 from the flag give 5/6.
    EXPECT_EQ(ShardText(parsed.options->shard), "5/6");
    // The Job's index alone, without a count, is refused, and the parser turns that refusal into
    // kExitUsage.
    EXPECT_EQ(Parse({"--input", "k.txt", "--shard", "auto"}).exit_status, kExitUsage);
  }
  // With neither scheduler's index set, auto fails even when a count is given.
  const test_support::ScopedEnvironment no_index("JOB_COMPLETION_INDEX", nullptr);
  EXPECT_EQ(Parse({"--input", "k.txt", "--shard", "auto", "--shard-count", "6"}).exit_status,
            kExitUsage);
  // The count belongs to auto only, and is checked as a count.
  EXPECT_EQ(Parse({"--input", "k.txt", "--shard", "1/2", "--shard-count", "2"}).exit_status,
            kExitUsage);
  // --shard-count without --shard is also a usage error.
  EXPECT_EQ(Parse({"--input", "k.txt", "--shard-count", "2"}).exit_status, kExitUsage);
  // Index 0 is valid for every count, so in the loop below only the count itself can cause the
  // failure.
  const test_support::ScopedEnvironment index("JOB_COMPLETION_INDEX", "0");
  // The cases are zero, one above the 1000000 cap, a non-number and a negative value.
  for (const char* count : {"0", "1000001", "x", "-2"}) {
    EXPECT_EQ(Parse({"--input", "k.txt", "--shard", "auto", "--shard-count", count}).exit_status,
              kExitUsage)
        << count;
  }
}

}  // namespace
}  // namespace app::cli
