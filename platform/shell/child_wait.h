#pragma once

#include <cstdint>
#include <functional>

#include "platform/os/waitable.h"

namespace platform::os {
class Desktop;
}

namespace platform::shell {

// How the thread that opened a dialog passes the time until the dialog closes: it waits for
// `ended` and answers true, or gives up early and answers false (the dialog is then closed and
// counts as cancelled).
using ChildWait = std::function<bool(const os::Waitable& ended)>;

// Blocks the calling thread; for threads without windows.
ChildWait BlockingWait();

// Keeps the calling thread's windows alive while it waits, as behind a modal dialog: they go on
// painting and handling their messages (timers, messages from other threads), but mouse and
// keyboard input that arrives meanwhile is dropped. A quit message gives up the wait; the
// thread's own loop still ends on it.
ChildWait ModalMessageWait(os::Desktop& desktop);

// Whether the calling thread is inside a modal wait, i.e. a dialog it opened is on screen.
bool ModalWaitRunning();

// Whether a queued message is mouse or keyboard input: what a modal wait refuses.
bool IsUserInputMessage(std::uint32_t message);

}  // namespace platform::shell
