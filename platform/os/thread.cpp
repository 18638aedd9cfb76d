#include "platform/os/thread.h"

#include "platform/os/clock.h"
#include "platform/os/thread_queue.h"
#include "platform/os/wait.h"

namespace platform::os {

Thread::Thread(std::function<void()> body)
    : thread_([handle = handle_, body = std::move(body)]() mutable {
        body();
        end_current_thread_queues();
        handle.signal();
      }) {}

Thread::~Thread() {
  join();
}

void Thread::join() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  // A thread with windows keeps answering what is sent to them until the other has ended: that
  // thread may be waiting inside a send to one of them.
  if (current_thread_owns_windows()) {
    static const SteadyClock clock;
    const WaitHooks hooks = sent_message_handling_hooks();
    const Waitable* handles[] = {&handle_};
    wait_for_any(clock, handles, std::nullopt, &hooks);
  }
  thread_.join();
}

}  // namespace platform::os
