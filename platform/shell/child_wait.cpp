#include "platform/shell/child_wait.h"

#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/message.h"
#include "platform/os/messages.h"
#include "platform/os/wait.h"

namespace platform::shell {
namespace {

constexpr std::uint32_t kKeyFirst = 0x0100;      // WM_KEYDOWN
constexpr std::uint32_t kKeyLast = 0x0109;       // the last keyboard message
constexpr std::uint32_t kMouseFirst = 0x0200;    // WM_MOUSEMOVE
constexpr std::uint32_t kMouseLast = 0x020E;     // the last button and wheel message
constexpr std::uint32_t kNcMouseFirst = 0x00A0;  // WM_NCMOUSEMOVE
constexpr std::uint32_t kNcMouseLast = 0x00AD;   // the last non-client button message

thread_local int modal_waits = 0;

class ModalWaitScope {
 public:
  ModalWaitScope() { ++modal_waits; }
  ~ModalWaitScope() { --modal_waits; }
  ModalWaitScope(const ModalWaitScope&) = delete;
  ModalWaitScope& operator=(const ModalWaitScope&) = delete;
};

// Handles what the thread has queued, dropping input; false once a quit message came.
bool DispatchAllButInput(os::Desktop& desktop) {
  os::Message message;
  while (desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE)) {
    if (message.message == os::WM_QUIT) return false;
    if (IsUserInputMessage(message.message)) continue;
    desktop.dispatch_message(message);
  }
  return true;
}

}  // namespace

bool ModalWaitRunning() {
  return modal_waits > 0;
}

bool IsUserInputMessage(std::uint32_t message) {
  return (message >= kKeyFirst && message <= kKeyLast) ||
         (message >= kMouseFirst && message <= kMouseLast) ||
         (message >= kNcMouseFirst && message <= kNcMouseLast);
}

ChildWait BlockingWait() {
  return [](const os::Waitable& ended) {
    static const os::SteadyClock clock;
    const os::Waitable* handles[] = {&ended};
    return os::wait_for_any(clock, handles, std::nullopt) == os::WAIT_OBJECT_0;
  };
}

ChildWait ModalMessageWait(os::Desktop& desktop) {
  return [&desktop](const os::Waitable& ended) {
    const ModalWaitScope scope;
    const os::Waitable* handles[] = {&ended};
    for (;;) {
      // Sent messages are handled inside the wait; everything queued wakes it.
      const std::uint32_t result =
          desktop.msg_wait_for_multiple_objects(handles, os::INFINITE, os::QS_ALLEVENTS);
      if (result == os::WAIT_OBJECT_0) return true;
      if (result == os::WAIT_FAILED) return false;
      if (!DispatchAllButInput(desktop)) return false;
    }
  };
}

}  // namespace platform::shell
