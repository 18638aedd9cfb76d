#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/keywords/keyword_export.h"

namespace app::cli {

// What a run reports while it goes.
struct RowDone {
  ExportRow row;  // texts in code page 936, the ID the input's line number
  // Which of the run's row-and-engine places it fills, from 0 to the total: a place told again
  // (a row asked anew after a block) replaces its outcome instead of counting once more. None:
  // a place of its own.
  std::optional<int> place{};
};
struct CooldownStarted {
  std::chrono::milliseconds length{};
};
struct CooldownEnded {};
struct Halted {
  std::string reason;  // UTF-8
};
// An engine whose pages no longer show a count its file can read halted; the others go on.
struct LayoutChanged {
  std::string engine;  // its name
  std::string reason;  // the notice, UTF-8
};
struct Finished {
  int exit_status = 0;
  // A run over pages: each site's share of pages indexed (IndexedSharesLine); empty otherwise.
  std::string shares{};
};
// A run over a proxy list: how its egresses stand.
struct EgressesChanged {
  int working = 0;
  int cooling = 0;
  int retired = 0;
};
// An automatic pace: the rows a minute an egress of an engine aims at now.
struct PaceChanged {
  std::string engine;  // its name
  std::string egress;  // "direct" or the proxy as a person reads it
  int rows_per_minute = 0;
};
using ProgressEvent = std::variant<RowDone, CooldownStarted, CooldownEnded, Halted, LayoutChanged,
                                   Finished, EgressesChanged, PaceChanged>;

// How progress is shown once "auto" and --quiet are resolved.
enum class ProgressView {
  bar,      // one line on the terminal, redrawn
  jsonl,    // one JSON object a line per event
  summary,  // one line at the end
  none,     // nothing but a halt, which is said as any error is
};
ProgressView ResolveProgressView(ProgressMode mode, bool quiet, bool error_is_terminal);

// Shows a run's events on standard error (or `out`). Calls may come from any thread.
class ProgressReport {
 public:
  using Now = std::function<std::chrono::steady_clock::time_point()>;
  ProgressReport(
      ProgressView view, int total, std::FILE* out = stderr,
      Now now = [] { return std::chrono::steady_clock::now(); });

  void Handle(const ProgressEvent& event);
  // Redraws the bar when it is due (the rate and a cool-down's countdown move with time).
  void Tick();

  // Ends the bar's line, so what comes next on the terminal (the data, when standard output is
  // the same terminal) starts on a line of its own.
  void EndBar();

  int done() const;

  // What a step counts in the summary: "rows", or "results" when each row is asked of several
  // engines (3 rows on 2 engines are 6 results, not 6 rows).
  void SetStepName(std::string name) { step_name_ = std::move(name); }

 private:
  void Draw(bool force);
  std::string BarLine() const;
  std::string SummaryLine(int exit_status, const std::string& shares = {}) const;
  void Emit(const std::string& text);

  const ProgressView view_;
  const int total_;
  std::string step_name_ = "rows";
  std::FILE* const out_;
  const Now now_;
  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mu_;
  int done_ = 0;
  std::map<RowOutcome, int> by_outcome_;
  std::map<std::string, int> by_kind_;  // failed results by why they failed
  struct Told {
    RowOutcome outcome = RowOutcome::not_queried;
    std::string kind{};
  };
  std::vector<std::optional<Told>> places_;  // each place's latest result, when told
  std::optional<std::chrono::steady_clock::time_point> cooldown_until_;
  std::optional<EgressesChanged> egresses_;
  std::map<std::pair<std::string, std::string>, int> pace_;  // rows a minute by engine and egress
  std::optional<std::chrono::steady_clock::time_point> drawn_at_;
  bool bar_shown_ = false;
};

}  // namespace app::cli
