/*
 * Keeps, per thread, a weak list of the queues it has on any desktop and ends them when the thread
 * exits or when asked. Weak references mean a queue its desktop dropped is not kept alive. The
 * same list answers whether the thread owns windows and lets a wait handle sent messages.
 */
#include "platform/os/thread_queue.h"

#include "platform/os/window_ends.h"

namespace platform::os {

void ThreadQueue::end() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard lock(mu);
    ended = true;
    NoteWindowEnd();
    pending.swap(sent);
    posted.clear();
    input.clear();
    timers.clear();
  }
  // Senders are answered only after the lock is released, since complete wakes each sender's
  // thread.
  for (auto& s : pending) s->complete(0);
}

namespace {

class ThreadExitHook {
 public:
  ~ThreadExitHook() { end_all(); }
  void add(const std::shared_ptr<ThreadQueue>& q) {
    // Queues whose desktop has gone are forgotten as new ones come.
    std::erase_if(queues_, [](const std::weak_ptr<ThreadQueue>& weak) { return weak.expired(); });
    queues_.push_back(q);
  }
  // The thread's live queues.
  std::vector<std::shared_ptr<ThreadQueue>> live() const {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    for (const auto& weak : queues_) {
      if (auto q = weak.lock()) queues.push_back(std::move(q));
    }
    return queues;
  }
  void end_all() {
    // The moved-from vector is cleared explicitly because its contents after a move are
    // unspecified; ending then works on the local copy.
    auto queues = std::move(queues_);
    queues_.clear();
    for (auto& weak : queues) {
      if (auto q = weak.lock()) q->end();
    }
  }

 private:
  std::vector<std::weak_ptr<ThreadQueue>> queues_;
};

ThreadExitHook& exit_hook() {
  thread_local ThreadExitHook hook;
  return hook;
}

}  // namespace

void register_thread_queue(const std::shared_ptr<ThreadQueue>& queue) {
  exit_hook().add(queue);
}

void end_current_thread_queues() {
  exit_hook().end_all();
}

bool current_thread_owns_windows() {
  for (const auto& queue : exit_hook().live()) {
    std::lock_guard lock(queue->mu);
    if (queue->window_count > 0) return true;
  }
  return false;
}

void handle_current_thread_sent_messages() {
  for (const auto& queue : exit_hook().live()) {
    if (queue->handle_sent) queue->handle_sent();
  }
}

WaitHooks sent_message_handling_hooks() {
  WaitHooks hooks;
  hooks.input_ready = [] {
    handle_current_thread_sent_messages();
    // Never ends the wait: it only answers sent messages on each wake-up, so the wait ends through
    // its handles alone.
    return false;
  };
  return hooks;
}

}  // namespace platform::os
