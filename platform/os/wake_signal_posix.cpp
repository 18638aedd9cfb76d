/*
 * Builds the wake signal on an eventfd and sleeps with poll. signal adds one to the counter, clear
 * reads it back to zero, and both retry when interrupted.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/os/wake_signal.h"

namespace platform::os {

// Non-blocking, so clear on an unsignalled counter returns at once instead of blocking.
WakeSignal::WakeSignal() : native_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (native_ < 0) {
    std::perror("eventfd");
    std::abort();
  }
}

WakeSignal::~WakeSignal() {
  ::close(native_);
}

void WakeSignal::signal() {
  std::uint64_t one = 1;
  ssize_t n;
  do {
    n = ::write(native_, &one, sizeof one);
  } while (n < 0 && errno == EINTR);
}

void WakeSignal::clear() {
  std::uint64_t value;
  ssize_t n;
  do {
    n = ::read(native_, &value, sizeof value);
  } while (n < 0 && errno == EINTR);
}

std::optional<Woken> sleep_until_ready(NativeWaitable first, NativeWaitable second, int ms) {
  pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  // A negative second descriptor is left out of the poll.
  const nfds_t count = second >= 0 ? 2 : 1;
  const int n = ::poll(fds, count, ms);
  if (n < 0) {
    // An interrupted poll reports neither, so the caller loops and looks again.
    if (errno == EINTR) return Woken{};
    return std::nullopt;
  }
  Woken woken;
  if (n > 0) {
    // A display connection that hung up or failed counts as ready: reading it reports that.
    woken.first = fds[0].revents != 0;
    woken.second = count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  return woken;
}

}  // namespace platform::os
