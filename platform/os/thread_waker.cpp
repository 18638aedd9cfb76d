/*
 * Wakes a thread only while it is armed to sleep; each thread gets one waker.
 */
#include "platform/os/thread_waker.h"

namespace platform::os {

// Only the first wake after arm() reaches the signal; later ones return at once.
void ThreadWaker::wake() {
  if (!sleeping_.exchange(false)) return;
  signal_.signal();
}

const std::shared_ptr<ThreadWaker>& ThreadWaker::current() {
  thread_local const std::shared_ptr<ThreadWaker> waker = std::make_shared<ThreadWaker>();
  return waker;
}

}  // namespace platform::os
