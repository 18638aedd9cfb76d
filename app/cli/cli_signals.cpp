/*
 * Turns stop signals into a stop request. A watcher thread reads the signals from a signalfd, and
 * also calls a tick callback about every quarter second. The signals must be blocked in every
 * thread, which BlockStopSignals does when it is called before any thread starts, so they wait for
 * the signalfd instead of taking their default action. The destructor wakes the watcher through an
 * eventfd and joins it.
 */
#include "app/cli/cli_signals.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace app::cli {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// How often the tick comes: the bar's countdown moves by seconds.
constexpr int kTickMs = 250;

}  // namespace

void BlockStopSignals() {
  const sigset_t set = StopSignals();
  // Threads made after this inherit the mask, the watcher thread included.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopOnSignals::StopOnSignals(std::stop_source stop) : stop_(std::move(stop)) {
  const sigset_t set = StopSignals();
  // A signalfd only reports signals that are blocked; a signal left unblocked takes its default
  // action instead.
  signals_ = platform::os::UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC));
  end_ = platform::os::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  // Started last, once both descriptors are set, since Watch polls them at once.
  thread_ = std::thread([this] { Watch(); });
}

StopOnSignals::~StopOnSignals() {
  const std::uint64_t one = 1;
  // Any nonzero count makes the eventfd readable, which ends Watch; without it the join below
  // would wait forever.
  [[maybe_unused]] const ssize_t written = ::write(end_.get(), &one, sizeof one);
  thread_.join();
}

void StopOnSignals::SetTick(std::function<void()> tick) {
  const std::lock_guard lock(tick_mutex_);
  tick_ = std::move(tick);
}

void StopOnSignals::Watch() {
  for (;;) {
    pollfd fds[2] = {{signals_.get(), POLLIN, 0}, {end_.get(), POLLIN, 0}};
    // Returns after kTickMs even when nothing is ready, so the tick runs about four times a
    // second.
    const int ready = ::poll(fds, 2, kTickMs);
    // EINTR and other poll failures simply poll again.
    if (ready < 0) continue;
    // The end is checked before the signals, so a pending signal never delays destruction.
    if (fds[1].revents != 0) return;
    if (fds[0].revents != 0) {
      signalfd_siginfo info{};
      // One read takes one signal; another one still pending makes the next poll return at once.
      if (::read(signals_.get(), &info, sizeof info) == sizeof info) {
        signalled_ = true;
        stop_.request_stop();
      }
    }
    // The tick runs under the mutex, so SetTick waits while a tick is running.
    const std::lock_guard lock(tick_mutex_);
    if (tick_) tick_();
  }
}

}  // namespace app::cli
