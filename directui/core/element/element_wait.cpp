/*
 * Pauses a caller that is polling a busy host, and pumps the thread's messages when the host
 * window belongs to this thread.
 */
#include "directui/core/element/element_wait.h"

#include "directui/core/element/pending_messages.h"
#include "platform/os/messages.h"

namespace directui {

namespace os = platform::os;

bool WaitWhileHostBusy(const HostWindow& window) {
  if (!window) return false;
  os::Desktop& desktop = *window.desktop;
  if (!desktop.is_own_window(window.window)) {
    desktop.sleep(1);
    return true;
  }
  // Waits up to 1 ms and returns early when any input arrives.
  desktop.msg_wait_for_multiple_objects({}, 1, os::QS_ALLINPUT);
  return ProcessPendingMessages(desktop);
}

}  // namespace directui
