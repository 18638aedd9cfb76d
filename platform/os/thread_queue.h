#pragma once

// The per-thread state of one desktop: message queues, sent messages waiting to be handled and
// timers. Internal to the desktop.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/display_backend.h"
#include "platform/os/message.h"
#include "platform/os/thread_waker.h"
#include "platform/os/wait.h"
#include "platform/os/window_class.h"

namespace platform::os {

// What a posted message carries for its receiver to free. While the message waits, the queue
// owns it: a message dropped instead of taken (its window died, its thread ended, the queue
// went) frees it on the way out. Taking the message hands it over.
class PostedPayload {
 public:
  PostedPayload(PayloadRelease release, WPARAM wparam, LPARAM lparam)
      : release_(release), wparam_(wparam), lparam_(lparam) {}
  ~PostedPayload() {
    if (release_ != nullptr) release_(wparam_, lparam_);
  }
  PostedPayload(const PostedPayload&) = delete;
  PostedPayload& operator=(const PostedPayload&) = delete;

  // The receiver owns the payload from now on.
  void hand_over() { release_ = nullptr; }

 private:
  PayloadRelease release_;
  WPARAM wparam_;
  LPARAM lparam_;
};

struct QueuedMessage {
  Message msg;
  std::u16string text;                     // what a key press types, for translate_message
  std::shared_ptr<PostedPayload> payload;  // null for messages that carry nothing to free
  Modifiers modifiers{};                   // input: Shift, Ctrl and Alt as they were then
};

// A message sent from another thread, waiting for its window's thread.
struct SentMessage {
  Window window;
  std::uint32_t message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadWaker> sender;

  void complete(LRESULT r) {
    result = r;
    done.store(true, std::memory_order_release);
    sender->wake();
  }
};

struct MessageTimer {
  Window window;
  std::uintptr_t id = 0;
  Clock::Duration period{};
  Clock::TimePoint due{};
  std::shared_ptr<const TimerProc> routine;
  std::uint64_t serial = 0;  // tells a dispatched WM_TIMER of this timer from a later one
};

struct ThreadQueue {
  explicit ThreadQueue(std::thread::id id) : thread(id), waker(ThreadWaker::current()) {}

  const std::thread::id thread;
  const std::shared_ptr<ThreadWaker> waker;

  std::mutex mu;
  // The thread has finished: nothing is queued or sent to it any more. Set under mu.
  std::atomic<bool> ended{false};
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<MessageTimer> timers;
  bool quit_posted = false;
  bool quit_peeked = false;
  int quit_code = 0;
  int window_count = 0;

  // The key message handed out last and the text it types.
  Message last_key;
  std::u16string last_key_text;
  // The modifiers held when the input message handed out last happened.
  std::optional<Modifiers> input_modifiers;

  // Handles the messages other threads sent to this queue's thread on its desktop. Set by the
  // desktop when it makes the queue; called only on the queue's thread.
  std::function<void()> handle_sent;

  // Marks the queue ended and answers every pending sent message with 0.
  void end();
};

// Queues of the calling thread, across desktops, are ended when the thread finishes.
void register_thread_queue(const std::shared_ptr<ThreadQueue>& queue);
// Ends them now (a Thread does so before it signals its handle).
void end_current_thread_queues();
// Whether the calling thread owns a window on some desktop.
bool current_thread_owns_windows();
// Handles the messages other threads sent to the calling thread, on every desktop.
void handle_current_thread_sent_messages();
// Hooks for a wait that handles those messages while it waits for its handles.
WaitHooks sent_message_handling_hooks();

}  // namespace platform::os
