#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/query/adaptive_pace.h"
#include "app/query/pace_memory.h"
#include "app/settings/query_settings.h"
#include "platform/os/clock.h"

namespace app {

// What pacing needs when the delay is "auto".
struct AutoPaceOptions {
  const platform::os::Clock* clock = nullptr;  // none: an automatic delay paces at the start rate
  // The names its learned rate is kept under.
  std::string engine{};
  std::string egress{};
  std::shared_ptr<PaceMemory> memory{};  // none: nothing recalled or kept
};

// The run's rhythm against an engine that may block it: the pause before each result request,
// the cool-down after a block, and when the run should give up.
//
// A block sends the run into a cool-down: the configured one first, doubling with each further
// block in a row up to four times the first, each with +-20 % jitter. It also raises the pause
// to at least 2 s, doubling with each further block up to 30 s; every 20 rows with a page halve
// the raise, and below 1 s it is gone. A row with a page ends a row of blocks.
//
// Settings past their bounds (a cool-down over a day, a delay over an hour) are taken at the
// bound, so no wait of a run can outgrow its clock.
//
// With the delay "auto" the pause comes from an AdaptivePace instead (which replaces the raise
// after a block), started near the rate the memory recalls for the engine and egress; the rate
// it learns goes back into the memory now and then and when the pacing ends.
class RunPacing {
 public:
  using Duration = std::chrono::milliseconds;
  // `uniform` draws from [0, 1).
  RunPacing(const QuerySettings& settings, std::function<double()> uniform,
            AutoPaceOptions automatic = {});
  ~RunPacing();
  RunPacing(const RunPacing&) = delete;
  RunPacing& operator=(const RunPacing&) = delete;

  // The pause before the next result request.
  Duration NextPause();
  // A block happened: the number of blocks in a row, the pause raised. `retry_after`: the wait
  // the engine asked for with it, which the cool-down then lasts at least.
  int OnBlock(std::optional<std::chrono::seconds> retry_after = std::nullopt);
  // The cool-down after the latest block.
  Duration CoolDown();
  // Whether the blocks in a row have reached the most the run takes.
  bool ShouldHalt() const { return blocks_in_row_ >= max_blocks_; }
  // A row yielded a page.
  void OnPage();
  // A request to the engine starts (an automatic pace counts its interval from it).
  void OnRequest();
  // The automatic pace in rows a minute when it is worth showing: the first time, when it was
  // cut, and when it rose and kShowInterval has passed since it was last shown. None with a
  // fixed delay.
  std::optional<int> PaceToShow();

  int blocks_in_row() const { return blocks_in_row_; }
  double raised_pause_s() const { return raised_s_; }

  static constexpr double kJitter = 0.2;
  static constexpr double kMostCoolDownFactor = 4;
  static constexpr double kFirstRaisedPauseS = 2;
  static constexpr double kMostRaisedPauseS = 30;
  static constexpr int kPagesToRelax = 20;
  static constexpr std::chrono::seconds kShowInterval{5};
  static constexpr std::chrono::seconds kKeepInterval{60};

 private:
  static Duration Seconds(double s);
  platform::os::Clock::TimePoint Now() const;
  // Puts the learned rate into the memory when it changed, at most every kKeepInterval unless
  // `now_or_never`.
  void Keep(bool now_or_never);

  double cooldown_s_;
  int max_blocks_;
  DelayRange delay_;
  std::function<double()> uniform_;
  int blocks_in_row_ = 0;
  double raised_s_ = 0;  // 0: the configured delay alone
  int pages_since_change_ = 0;
  std::optional<std::chrono::seconds> retry_after_;  // of the latest block

  AutoPaceOptions auto_;
  std::optional<AdaptivePace> adaptive_;  // with the delay "auto"
  std::optional<double> kept_rate_;
  std::optional<platform::os::Clock::TimePoint> kept_at_;
  std::optional<int> shown_per_minute_;
  std::optional<platform::os::Clock::TimePoint> shown_at_;
};

// The moment `length` after `now` on a run's clock; the clock's last moment when that lies
// beyond it, so a long wait never wraps round into one that is already over.
platform::os::Clock::TimePoint DeadlineAfter(platform::os::Clock::TimePoint now,
                                             std::chrono::milliseconds length);

}  // namespace app
