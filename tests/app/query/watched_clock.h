#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/os/clock.h"

namespace app::testing_support {

// Manual time that also tells how far ahead the latest timed sleep aims: a pause between
// repeats sleeps 1 s ahead, a result request's wait 60 s, so a test can tell which one a worker
// is in and move time exactly when it is there.
class WatchedClock final : public platform::os::Clock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  int real_wait_ms(TimePoint deadline) const override {
    std::lock_guard lock(mu_);
    last_deadline_ = deadline;
    // A wait is told by how far ahead it aimed when armed: a request that has waited a while
    // still aims at its own minute, not at a pause of what is left.
    Sleep& sleep = sleeps_[std::this_thread::get_id()];
    if (sleep.deadline != deadline) sleep = {.deadline = deadline, .armed_for = deadline - now_};
    return -1;
  }
  void advance(Duration by) {
    {
      std::lock_guard lock(mu_);
      now_ += by;
    }
    wake_listeners();
  }
  // Whether a thread sleeps on this clock towards a moment exactly `span` from now.
  bool SleepsFor(Duration span) const {
    if (listener_count() == 0) return false;
    std::lock_guard lock(mu_);
    return last_deadline_ && *last_deadline_ - now_ == span;
  }
  // How far ahead a thread sleeping on this clock aims; none when none sleeps towards a moment
  // still to come.
  std::optional<Duration> SleepSpan() const {
    if (listener_count() == 0) return std::nullopt;
    std::lock_guard lock(mu_);
    if (!last_deadline_ || *last_deadline_ <= now_) return std::nullopt;
    return *last_deadline_ - now_;
  }
  // The nearest end of a pause some thread sleeps towards, a request's wait (armed for
  // `request_wait`) left out; none when no pause is still to come. Another worker may move the
  // time a little between a request's reading of the clock and its wait, so a wait armed for
  // a little less is a request's too.
  std::optional<Duration> NextPause(Duration request_wait) const {
    if (listener_count() == 0) return std::nullopt;
    std::lock_guard lock(mu_);
    std::optional<Duration> nearest;
    for (const auto& [thread, sleep] : sleeps_) {
      const bool request =
          sleep.armed_for <= request_wait && sleep.armed_for > request_wait - kRequestSlack;
      if (sleep.deadline <= now_ || request) continue;
      if (!nearest || sleep.deadline - now_ < *nearest) nearest = sleep.deadline - now_;
    }
    return nearest;
  }

 private:
  static constexpr Duration kRequestSlack = std::chrono::seconds(5);

  struct Sleep {
    TimePoint deadline{};
    Duration armed_for{};
  };
  mutable std::mutex mu_;
  TimePoint now_ = std::chrono::seconds(1);
  mutable std::optional<TimePoint> last_deadline_;
  mutable std::map<std::thread::id, Sleep> sleeps_;
};

// Moves a watched clock over the pauses of workers that run side by side (egresses, engines),
// each to the nearest pause's end, never over a request's wait: a worker's request to the local
// engine must end by its own answer, however slow the machine.
class PauseMover {
 public:
  explicit PauseMover(WatchedClock& clock) : clock_(clock) {}

  // One look: the nearest pause moved over, when a thread sleeps towards one.
  std::optional<std::chrono::milliseconds> Step() {
    const std::optional<platform::os::Clock::Duration> span =
        clock_.NextPause(std::chrono::seconds(60));
    if (!span) return std::nullopt;
    clock_.advance(*span);
    return std::chrono::duration_cast<std::chrono::milliseconds>(*span);
  }

 private:
  WatchedClock& clock_;
};

}  // namespace app::testing_support
