/*
 * Implements Clock's list of waiting threads and three time sources: real monotonic time, time
 * that only tests advance, and real time sped up by a factor. A thread in a timed wait registers
 * its ThreadWaker, asks real_wait_ms how long it may sleep in real milliseconds, and is woken
 * early when ManualClock::advance moves the time.
 */
#include "platform/os/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/os/thread_waker.h"

namespace platform::os {

void Clock::add_listener(ThreadWaker* waker) const {
  std::lock_guard lock(listeners_mu_);
  listeners_.push_back(waker);
}

void Clock::remove_listener(ThreadWaker* waker) const {
  std::lock_guard lock(listeners_mu_);
  // Only the first match is removed, so a waker added twice needs two removals.
  auto it = std::find(listeners_.begin(), listeners_.end(), waker);
  if (it != listeners_.end()) listeners_.erase(it);
}

std::size_t Clock::listener_count() const {
  std::lock_guard lock(listeners_mu_);
  return listeners_.size();
}

void Clock::note_idle(TimePoint checked_at) const {
  idle_at_.store(checked_at.count());
}

Clock::TimePoint Clock::idle_at() const {
  return TimePoint(idle_at_.load());
}

void Clock::wake_listeners() {
  std::lock_guard lock(listeners_mu_);
  // Listeners are woken under the lock, so the list cannot change during the loop.
  for (ThreadWaker* w : listeners_) w->wake();
}

namespace {
// Rounds up so a thread never wakes just before its deadline and spins.
int ceil_ms(Clock::Duration d) {
  if (d <= Clock::Duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  // Capped at one day so the result fits an int; 1.5 ms gives 2.
  return static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}
}  // namespace

Clock::TimePoint SteadyClock::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

int SteadyClock::real_wait_ms(TimePoint deadline) const {
  return ceil_ms(deadline - now());
}

Clock::TimePoint ManualClock::now() const {
  std::lock_guard lock(mu_);
  return now_;
}

void ManualClock::advance(Duration by) {
  {
    std::lock_guard lock(mu_);
    // A zero or negative step leaves time unchanged but still wakes every listener.
    if (by > Duration::zero()) now_ += by;
  }
  wake_listeners();
}

AcceleratedClock::AcceleratedClock(double factor)
    : factor_(factor > 0 ? factor : 1.0), start_(std::chrono::steady_clock::now()) {}

Clock::TimePoint AcceleratedClock::now() const {
  auto real = std::chrono::steady_clock::now() - start_;
  // With factor 10, 2 ms of real time reads as 20 ms on this clock.
  return Duration(static_cast<Duration::rep>(
      std::llround(std::chrono::duration_cast<Duration>(real).count() * factor_)));
}

int AcceleratedClock::real_wait_ms(TimePoint deadline) const {
  auto left = deadline - now();
  // Clock time left is divided back into real time and rounded up: 100 ms left at factor 10 gives
  // a 10 ms sleep.
  return ceil_ms(Duration(static_cast<Duration::rep>(std::ceil(left.count() / factor_))));
}

}  // namespace platform::os
