#pragma once

#include <string_view>

#include "app/query/row_outcome.h"
#include "app/search/search_engine.h"
#include "app/settings/query_settings.h"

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
  // The answer a row's result was read from, told just before RowFinished, for a sink that
  // keeps pages.
  virtual void PageAnswered(int /*row*/, std::string_view /*engine*/, RowOutcome /*outcome*/,
                            std::string_view /*count*/, const WebResponse& /*page*/) {}
  // A run is about to start with these settings (on the window's thread).
  virtual void RunStarts(const QuerySettings& /*settings*/) {}
};

}  // namespace app
