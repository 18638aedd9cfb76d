/*
 * Implements wait_for_any as a check-arm-sleep loop on the calling thread's waker. The waker is
 * registered with the clock and every handle for the whole wait, so any of them can wake the
 * sleep. Each pass takes the first signalled handle, asks the hooks about input and checks the
 * deadline. It sleeps only after a full look with the waker armed. The sleep ends at the earliest
 * moment a handle, the input hooks or the deadline could change.
 */
#include "platform/os/wait.h"

#include <algorithm>
#include <vector>

#include "platform/os/thread_waker.h"

namespace platform::os {
namespace {

// Registers the thread's waker wherever a wake-up could come from, for the wait's duration.
class WaitRegistration {
 public:
  WaitRegistration(const Clock& clock, std::span<const Waitable* const> handles, ThreadWaker* waker)
      : clock_(clock), handles_(handles), waker_(waker) {
    clock_.add_listener(waker_);
    for (const Waitable* h : handles_) h->state()->add_waiter(waker_);
  }
  ~WaitRegistration() {
    for (const Waitable* h : handles_) h->state()->remove_waiter(waker_);
    clock_.remove_listener(waker_);
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  const Clock& clock_;
  std::span<const Waitable* const> handles_;
  ThreadWaker* waker_;
};

void earliest(std::optional<Clock::TimePoint>& into, std::optional<Clock::TimePoint> t) {
  if (t && (!into || *t < *into)) into = t;
}

}  // namespace

std::uint32_t wait_for_any(const Clock& clock, std::span<const Waitable* const> handles,
                           std::optional<Clock::Duration> timeout, const WaitHooks* hooks) {
  for (const Waitable* h : handles) {
    // Checked before any registration, so a failed call leaves nothing registered.
    if (h == nullptr) return WAIT_FAILED;
  }
  ThreadWaker& waker = *ThreadWaker::current();
  std::optional<Clock::TimePoint> deadline;
  // A negative time-out counts as zero: the handles are still looked at once.
  if (timeout) deadline = clock.now() + std::max(*timeout, Clock::Duration::zero());
  WaitRegistration registration(clock, handles, &waker);

  struct Disarm {
    ThreadWaker& w;
    ~Disarm() { w.disarm(); }
  } disarm_on_return{waker};
  for (;;) {
    const Clock::TimePoint checked_at = clock.now();
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (handles[i]->state()->try_take()) return WAIT_OBJECT_0 + static_cast<std::uint32_t>(i);
    }
    if (hooks && hooks->input_ready && hooks->input_ready()) {
      // With two handles, input reports 2, one past the last handle index.
      return WAIT_OBJECT_0 + static_cast<std::uint32_t>(handles.size());
    }
    if (deadline && clock.now() >= *deadline) return WAIT_TIMEOUT;
    if (!waker.armed()) {
      // Look once more with the waker armed, so nothing that came meanwhile is slept through.
      waker.arm();
      continue;
    }

    std::optional<Clock::TimePoint> wake_at = deadline;
    for (const Waitable* h : handles) earliest(wake_at, h->state()->due());
    if (hooks && hooks->input_due) earliest(wake_at, hooks->input_due());
    int ms = wake_at ? clock.real_wait_ms(*wake_at) : -1;

    if (hooks && hooks->before_sleep) hooks->before_sleep();
    const NativeWaitable extra = hooks ? hooks->extra : kNoNativeWaitable;
    clock.note_idle(checked_at);
    const std::optional<Woken> woken = sleep_until_ready(waker.native(), extra, ms);
    waker.disarm();
    if (!woken) return WAIT_FAILED;
    // The signal is cleared only when it woke the sleep; a time-out or an interrupted sleep loops
    // back to look again.
    if (woken->first) waker.clear();
    if (woken->second && hooks->extra_ready) hooks->extra_ready();
  }
}

}  // namespace platform::os
