#pragma once

#include <chrono>
#include <mutex>
#include <optional>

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

 private:
  mutable std::mutex mu_;
  TimePoint now_ = std::chrono::seconds(1);
  mutable std::optional<TimePoint> last_deadline_;
};

// Moves a watched clock over the pauses of workers that run side by side (egresses, engines).
// The clock knows the latest sleep only: a request's wait (60 s) armed by one worker after
// another began a pause hides the pause. A request to the local engine ends within
// milliseconds, so a request's wait still shown after a while of real time is one that ended,
// and a second moves the hidden pause on.
class PauseMover {
 public:
  explicit PauseMover(WatchedClock& clock) : clock_(clock) {}

  // One look: the pause moved over, when a thread was seen to sleep towards one.
  std::optional<std::chrono::milliseconds> Step() {
    const std::optional<platform::os::Clock::Duration> span = clock_.SleepSpan();
    if (span && *span != std::chrono::seconds(60)) {
      clock_.advance(*span);
      waiting_since_.reset();
      return std::chrono::duration_cast<std::chrono::milliseconds>(*span);
    }
    if (span) {
      const auto now = std::chrono::steady_clock::now();
      if (!waiting_since_) waiting_since_ = now;
      if (now - *waiting_since_ > std::chrono::milliseconds(300)) {
        clock_.advance(std::chrono::seconds(1));
        waiting_since_.reset();
      }
    }
    return std::nullopt;
  }

 private:
  WatchedClock& clock_;
  std::optional<std::chrono::steady_clock::time_point> waiting_since_;
};

}  // namespace app::testing_support
