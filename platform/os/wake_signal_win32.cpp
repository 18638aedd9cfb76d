#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/wake_signal.h"

namespace platform::os {

// A manual-reset event: it stays signalled until cleared, as a written eventfd stays readable.
WakeSignal::WakeSignal() : native_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (native_ == nullptr) {
    std::fprintf(stderr, "CreateEvent failed: error %lu\n", ::GetLastError());
    std::abort();
  }
}

WakeSignal::~WakeSignal() {
  ::CloseHandle(native_);
}

void WakeSignal::signal() {
  ::SetEvent(native_);
}

void WakeSignal::clear() {
  ::ResetEvent(native_);
}

std::optional<Woken> sleep_until_ready(NativeWaitable first, NativeWaitable second, int ms) {
  const HANDLE handles[2] = {first, second};
  const DWORD count = second != nullptr ? 2 : 1;
  const DWORD timeout = ms < 0 ? INFINITE : static_cast<DWORD>(ms);
  const DWORD result = ::WaitForMultipleObjects(count, handles, FALSE, timeout);
  if (result == WAIT_TIMEOUT) return Woken{};
  if (result == WAIT_OBJECT_0) {
    // Both may be ready; report the second too, as poll would.
    return Woken{.first = true,
                 .second = count == 2 && ::WaitForSingleObject(second, 0) == WAIT_OBJECT_0};
  }
  if (result == WAIT_OBJECT_0 + 1) return Woken{.first = false, .second = true};
  return std::nullopt;
}

}  // namespace platform::os
