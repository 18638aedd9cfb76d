#pragma once

#include <stop_token>

#include "app/query/query_environment.h"
#include "app/query/query_run_window.h"

namespace platform::os {
class Desktop;
}

namespace app {

// Everything one run works with; nothing in it is shared with another run.
struct QueryRun {
  platform::os::Desktop& desktop;  // the clock of pauses and time-outs, the thread's messages
  QueryRunWindow window;
  QueryEnvironment environment;
  std::stop_token stop;  // a stop wakes every request and pause of the run at once
};

// The most requests for one keyword: the first and ten repeats.
inline constexpr int kMostRepeats = 10;
inline constexpr int kRepeatPauseMs = 1000;

// The thread routine of a run: the home page once, then row after row the keyword's result
// page, repeated while it is empty or the security check, its count written into the row. It
// returns as soon as the run is stopped.
void QueryWorker(const QueryRun& run);

}  // namespace app
