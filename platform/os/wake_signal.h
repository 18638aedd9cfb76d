#pragma once

#include <optional>

// The one kernel object the waits of this layer sleep on: an eventfd on Linux, an event on
// Windows. Whoever has something for a sleeping thread signals it; the thread clears it when it
// runs again. Everything else in the layer waits through these, so the platform's calls stay
// in the two files behind this header.
namespace platform::os {

#if defined(_WIN32)
using NativeWaitable = void*;  // an event handle
inline constexpr NativeWaitable kNoNativeWaitable = nullptr;
#else
using NativeWaitable = int;  // a descriptor that becomes readable
inline constexpr NativeWaitable kNoNativeWaitable = -1;
#endif

class WakeSignal {
 public:
  // Aborts when the object cannot be made: without it no thread could ever wait.
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void signal();
  // Back to unsignalled, however often it was signalled.
  void clear();
  NativeWaitable native() const { return native_; }

 private:
  NativeWaitable native_;
};

// Which of the two a sleep ended for.
struct Woken {
  bool first = false;
  bool second = false;
};

// Sleeps until `first` or `second` (kNoNativeWaitable: only the first) is ready, or `ms`
// milliseconds passed (-1: no limit; 0: only looks). Neither is set when the time ran out or a
// signal handler interrupted the sleep; nullopt when the sleep failed.
std::optional<Woken> sleep_until_ready(NativeWaitable first, NativeWaitable second, int ms);

}  // namespace platform::os
