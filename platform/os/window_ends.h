#pragma once

#include <atomic>
#include <cstdint>

namespace platform::os {

// Moves whenever a window may have stopped being there or its thread's: a window destroyed or
// reaped, a thread's queue ended, a desktop made or gone. An answer about a window remembered
// while this stood still is still true.
inline std::atomic<std::uint64_t>& WindowEnds() {
  static std::atomic<std::uint64_t> ends{0};
  return ends;
}

inline void NoteWindowEnd() {
  WindowEnds().fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace platform::os
