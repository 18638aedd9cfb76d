#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "directui/core/element/element.h"

namespace directui {

// Writes other threads hand to an element without waiting for its window's thread: kept in the
// order they came, and applied there in one step before the element handles anything else, so
// a later read from any thread sees them. While any wait, one wake-up is on its way to the
// window's thread, not one per write. Writes recorded for an earlier creation of the element, or
// still waiting when it is destroyed, are dropped; the wake-up travels through the element's
// delivery, which drops it for an element that is gone. A thread that writes faster than the
// window's thread applies waits once kMostWaiting writes wait, so they never pile up without end.
class QueuedWrites {
 public:
  using Write = std::function<void()>;
  static constexpr std::size_t kMostWaiting = 4096;

  // `apply_step`, when given, is what the wake-up runs on the window's thread instead of
  // Apply: the owner's own step around it.
  explicit QueuedWrites(std::function<void()> apply_step = {})
      : apply_step_(std::move(apply_step)) {}

  // Another thread's write, for the element's current creation. False when the element has no
  // window: the write is dropped, as a waited call would have done nothing. Returns at once
  // unless kMostWaiting writes wait: then it waits until the window's thread has applied them.
  bool Add(Element& element, Write write);
  // On the window's thread: runs the writes that wait, in order, and those added while they
  // run. A call from within a write returns at once: the outer call goes on in order.
  void Apply(const Element& element);
  // The element is being destroyed: what waits never runs.
  void Drop();
  // Whether writes may be waiting; cheap enough to ask before every message.
  bool Waiting() const { return waiting_.load(std::memory_order_acquire); }

 private:
  std::function<void()> apply_step_;
  std::mutex mu_;
  std::vector<Write> writes_;  // guarded by mu_
  std::uint64_t serial_ = 0;   // guarded: the creation the writes are for
  bool wake_posted_ = false;   // guarded
  std::atomic<bool> waiting_{false};
  // The window's thread's own.
  bool applying_ = false;
  std::vector<Write> running_;
};

}  // namespace directui
