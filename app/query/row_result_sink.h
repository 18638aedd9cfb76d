#pragma once

#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// Where a run's row results go besides the window (the run journal). Told on the run's worker
// thread with each row's result as it is written to its row, so a slow sink never holds the
// window up.
class RowResultSink {
 public:
  virtual ~RowResultSink() = default;
  // `row` is the list row from 1; `attempts` the requests the result took (0: not told);
  // `engine` the name of the engine that gave it; `answer` what its last answer was.
  virtual void RowFinished(int row, std::string_view count, RowOutcome outcome, int attempts,
                           std::string_view engine, const RowAnswer& answer) = 0;
};

}  // namespace app
