#include "directui/core/element/queued_writes.h"

#include <utility>

#include "directui/core/element/window_thread_call.h"

namespace directui {

bool QueuedWrites::Add(Element& element, Write write) {
  const Element::CallRoute route = element.Route();
  if (!route.window) return false;
  bool post = false;
  bool full = false;
  {
    std::lock_guard lock(mu_);
    if (serial_ != route.serial) {
      // Left from an earlier creation: its wake-up was dropped with it.
      writes_.clear();
      serial_ = route.serial;
      wake_posted_ = false;
    }
    writes_.push_back(std::move(write));
    waiting_.store(true, std::memory_order_release);
    post = !wake_posted_;
    wake_posted_ = true;
    full = writes_.size() >= kMostWaiting;
  }
  const auto wake = [this, &element] {
    if (apply_step_) {
      apply_step_();
    } else {
      Apply(element);
    }
  };
  const bool delivered = !post || PostToWindowThread(element, wake);
  // A writer that outruns the window's thread waits for it here, as every write once did.
  if (delivered && (!full || RunOnWindowThread(element, wake))) return true;
  // The window went meanwhile: nothing would ever apply what waits.
  std::lock_guard lock(mu_);
  writes_.clear();
  wake_posted_ = false;
  waiting_.store(false, std::memory_order_release);
  return false;
}

void QueuedWrites::Apply(const Element& element) {
  if (applying_ || !Waiting()) return;
  applying_ = true;
  for (;;) {
    bool current = false;
    {
      std::lock_guard lock(mu_);
      if (writes_.empty()) {
        wake_posted_ = false;
        waiting_.store(false, std::memory_order_release);
        break;
      }
      current = serial_ == element.serial;
      running_.swap(writes_);
    }
    if (current) {
      for (Write& write : running_) write();
    }
    running_.clear();
  }
  applying_ = false;
}

void QueuedWrites::Drop() {
  std::lock_guard lock(mu_);
  writes_.clear();
  wake_posted_ = false;
  waiting_.store(false, std::memory_order_release);
}

}  // namespace directui
