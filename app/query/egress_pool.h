#pragma once

namespace app {

struct QueryRun;

// Connection failures in a row after which an egress is retired for the run.
inline constexpr int kMostConnectionFailures = 3;

// A run over the environment's proxy list. Every egress prepares a session of its own from
// the home page first; those that cannot reach the engine are named (standard error, title)
// and left out. Then each remaining egress asks one row at a time on a thread of its own, the
// next row in list order going to the first free egress in list order, with its own pacing and
// cool-downs. An egress is retired after kMostConnectionFailures failures in a row or after
// max_blocks blocks in a row, its row going back to the front of the queue. While every
// remaining egress cools down the title counts down the shortest wait; with none remaining
// the run halts, the rows not asked left as they are. Returns once every egress thread ended.
void RunEgressPool(const QueryRun& run);

}  // namespace app
