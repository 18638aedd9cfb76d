#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/os/unique_fd.h"

namespace app::cli {

// Turns SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped ssh session) into a stop
// request, and calls a tick now and then, on a thread of its own. BlockStopSignals must come
// first, before the process starts any thread, so the signals reach no other thread; the
// watcher then takes them from the program's start to its end, while the input is read too.
void BlockStopSignals();

class StopOnSignals {
 public:
  explicit StopOnSignals(std::stop_source stop);
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // Called about four times a second from now on (the bar's countdown moves by seconds).
  void SetTick(std::function<void()> tick);

  // Whether a signal came.
  bool signalled() const { return signalled_; }

 private:
  void Watch();

  std::stop_source stop_;
  std::mutex tick_mutex_;
  std::function<void()> tick_;
  platform::os::UniqueFd signals_;
  platform::os::UniqueFd end_;
  std::atomic<bool> signalled_ = false;
  std::thread thread_;
};

}  // namespace app::cli
