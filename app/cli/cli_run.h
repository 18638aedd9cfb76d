#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/query_worker.h"
#include "app/query/row_outcome.h"
#include "app/search/engine_description.h"
#include "app/search/search_engine.h"
#include "app/settings/query_settings.h"

namespace app::cli {

// The callbacks name the engine by its place in `engines` (0 without a choice). With several
// engines they come from each engine's run, one at a time.
struct CliRunOptions {
  std::stop_token stop{};
  // Called for each row as its result comes: its index in `keywords`, the count, the outcome,
  // the requests it took so far and what the engine last answered.
  std::function<void(int engine, int index, std::string_view count, RowOutcome outcome,
                     int attempts, const RowAnswer& answer)>
      on_row{};
  // Called on the asking thread with the answer each row's result was read from (before
  // on_row), for keeping pages.
  std::function<void(int engine, int index, RowOutcome outcome, std::string_view count,
                     const WebResponse& page)>
      on_page{};
  // Pacing, cool-downs and the query template: the settings file's, under the flags.
  QuerySettings settings{};
  // The engines asked, each in a run of its own beside the others; none: Baidu.
  std::vector<EngineDescription> engines{};
  // Per engine, the indices into `keywords` (ascending) it asks; none given: every keyword. An
  // engine with none to ask is not asked at all.
  std::vector<std::vector<int>> engine_rows{};
  // A cool-down's start (its length) and end, and a halt (the notice, UTF-8, and why).
  std::function<void(int engine, std::chrono::milliseconds length)> on_cool_down{};
  std::function<void(int engine)> on_cool_down_end{};
  std::function<void(int engine, const std::string& reason, HaltCause cause)> on_halt{};
  // A run over a proxy list: its egresses working, cooling and retired, as they change.
  std::function<void(int working, int cooling, int retired)> on_egresses{};
  // With the delay "auto": an egress's pace in rows a minute, now and then.
  std::function<void(int engine, const std::string& egress, int rows_per_minute)> on_pace{};
  // How much faster than real time the run's pauses and time-outs pass (tests shorten a
  // minute's time-out this way); 1 is real time.
  double time_scale = 1;
};

// `refused`: the proxy list or a proxy variable cannot be used (said on standard error); nothing
// was sent. `engine_halted`: an engine whose pages could not be read halted while another
// finished.
enum class RunEnd { finished, stopped, halted, refused, engine_halted };

// Asks the search engines for each keyword (code page 936), in order, with the run the window
// uses: one engine on the calling thread, several each on a thread of its own with its own
// session, pacing and cool-downs. Returns when every row is done or at once after a stop; no
// request starts after the stop. Halted when any engine's run halted on blocks or an outage, or
// when every engine halted.
RunEnd RunKeywords(std::vector<std::string> keywords, const CliRunOptions& options);

}  // namespace app::cli
