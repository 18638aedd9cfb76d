#pragma once

#include <atomic>
#include <memory>

#include "platform/os/wake_signal.h"

namespace platform::os {

// Each thread's wake-up signal. Whoever has something for a thread (a posted or sent message, a
// signalled handle, a clock that moved) signals it; the thread sleeps on it while it waits,
// together with the display's own waitable.
class ThreadWaker {
 public:
  ThreadWaker() = default;
  ThreadWaker(const ThreadWaker&) = delete;
  ThreadWaker& operator=(const ThreadWaker&) = delete;

  // Signals only when the thread has said it is about to sleep, so posting to a busy thread
  // costs no system call.
  void wake();
  // The thread's side: arm, look once more at everything it waits for, and only then sleep on
  // native(); disarm when it runs again. A wake after arm() always reaches the signal.
  void arm() { sleeping_.store(true); }
  bool armed() const { return sleeping_.load(); }
  void disarm() { sleeping_.store(false); }
  // Clears the signal after a wake-up.
  void clear() { signal_.clear(); }
  NativeWaitable native() const { return signal_.native(); }

  // The calling thread's waker, made on first use.
  static const std::shared_ptr<ThreadWaker>& current();

 private:
  WakeSignal signal_;
  std::atomic<bool> sleeping_{false};
};

}  // namespace platform::os
