#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

#include "platform/os/unique_fd.h"

namespace app::cli {

// Turns SIGINT and SIGTERM into a stop request, and calls `tick` now and then, on a thread of
// its own. BlockStopSignals must come first, before the process starts any thread, so the
// signals reach no other thread.
void BlockStopSignals();

class StopOnSignals {
 public:
  StopOnSignals(std::stop_source stop, std::function<void()> tick);
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // Whether a signal came.
  bool signalled() const { return signalled_; }

 private:
  void Watch();

  std::stop_source stop_;
  std::function<void()> tick_;
  platform::os::UniqueFd signals_;
  platform::os::UniqueFd end_;
  std::atomic<bool> signalled_ = false;
  std::thread thread_;
};

}  // namespace app::cli
