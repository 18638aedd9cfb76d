#include "platform/shell/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/os/unique_fd.h"

extern char** environ;

namespace platform::shell {
namespace {

// How long a child asked to end may take before it is killed.
constexpr auto kTerminateGrace = std::chrono::seconds(2);

// What is kept of a child's output; the rest is read and dropped, so the child never blocks on
// a full pipe. Also bounds what is still read once the child has ended.
constexpr std::size_t kOutputLimit = std::size_t{4} << 20;

// How often the end is looked for where the system has no process descriptors.
constexpr int kExitPollMs = 50;

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool Prepare(int output_fd, ChildProcess::Options options) {
    // Ignored signals and a blocked mask would be inherited across exec; the child starts
    // with the defaults instead.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    // Nothing but the three standard streams is handed down: descriptors opened elsewhere in
    // the process without close-on-exec (sockets, pipes of other children) stay ours. The
    // child leads a process group of its own, so ending it ends what it started too.
    return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, output_fd, 1) == 0 &&
           (options.errors_to_output
                ? posix_spawn_file_actions_adddup2(&actions_, output_fd, 2) == 0
                : options.keep_errors || posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null",
                                                                          O_WRONLY, 0) == 0) &&
           posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0 &&
           posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
           posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
           posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETPGROUP) == 0;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Reads once, keeping what fits under the limit; the bytes read, 0 at the end of the output or
// on an error (nothing waiting counts as an error here).
std::size_t ReadSome(int fd, std::string& collected) {
  char buffer[4096];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return 0;
  const std::size_t room = kOutputLimit - std::min(kOutputLimit, collected.size());
  collected.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  return static_cast<std::size_t>(n);
}

bool HasExited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  Options options) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  os::UniqueFd read_end(ends[0]);
  os::UniqueFd write_end(ends[1]);

  SpawnSetup setup;
  if (!setup.Prepare(write_end.get(), options)) return nullptr;
  std::vector<char*> argv = ArgumentVector(program, arguments);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(),
                    environ) != 0) {
    return nullptr;
  }
  write_end.reset();
  // Not yet reaped, so the number still names our child.
  // (The system call itself: this C library's declaration lacks C linkage.)
  os::UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  return std::unique_ptr<ChildProcess>(
      new ChildProcess(pid, std::move(read_end), std::move(process)));
}

ChildProcess::ChildProcess(pid_t pid, os::UniqueFd output, os::UniqueFd process)
    : pid_(pid), collector_([this, fd = std::move(output), process = std::move(process)]() mutable {
        Collect(std::move(fd), std::move(process));
      }) {}

ChildProcess::~ChildProcess() {
  terminate();
  if (collector_.joinable()) collector_.join();
}

void ChildProcess::Collect(os::UniqueFd output, os::UniqueFd process) {
  // The wait ends with the child, not with its output: a program it started may hold the
  // output open long after it has answered.
  std::string collected;
  bool output_open = true;
  for (;;) {
    pollfd watched[2];
    nfds_t count = 0;
    if (process.valid()) watched[count++] = {process.get(), POLLIN, 0};
    const nfds_t output_at = count;
    if (output_open) watched[count++] = {output.get(), POLLIN, 0};
    const int ready = ::poll(watched, count, process.valid() ? -1 : kExitPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (!process.valid() && HasExited(pid_)) break;
      continue;
    }
    if (output_open && watched[output_at].revents != 0) {
      output_open = ReadSome(output.get(), collected) > 0;
    }
    if (process.valid() ? watched[0].revents != 0 : HasExited(pid_)) break;
  }
  // What the child wrote before it ended is in the pipe; take it without waiting for writers
  // it left behind, and never more than one output's worth.
  if (output_open && ::fcntl(output.get(), F_SETFL, O_NONBLOCK) == 0) {
    std::size_t drained = 0;
    while (drained < kOutputLimit) {
      const std::size_t n = ReadSome(output.get(), collected);
      if (n == 0) break;
      drained += n;
    }
  }
  // Wait without reaping first, so a terminate racing with the end never signals a process
  // id that has already been handed to someone else.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  {
    std::lock_guard lock(mu_);
    // The group still carries the child's number while the child is unreaped: what it left
    // running goes with it when it was asked to end.
    if (ending_group_) ::kill(-pid_, SIGKILL);
    int status = 0;
    pid_t reaped;
    do {
      reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid_ && WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
    output_ = std::move(collected);
    reaped_ = true;
    // Under the lock, so whoever sees the end in either form finds the output complete.
    ended_.set();
  }
  ended_cv_.notify_all();
}

bool ChildProcess::has_ended() const {
  std::lock_guard lock(mu_);
  return reaped_;
}

void ChildProcess::wait() {
  std::unique_lock lock(mu_);
  ended_cv_.wait(lock, [this] { return reaped_; });
}

std::optional<int> ChildProcess::exit_status() const {
  std::lock_guard lock(mu_);
  return exit_status_;
}

std::string ChildProcess::output() const {
  std::lock_guard lock(mu_);
  return output_;
}

void ChildProcess::Signal(int signal) {
  std::lock_guard lock(mu_);
  if (reaped_) return;
  ending_group_ = true;
  ::kill(-pid_, signal);
}

void ChildProcess::terminate() {
  Signal(SIGTERM);
  {
    std::unique_lock lock(mu_);
    if (ended_cv_.wait_for(lock, kTerminateGrace, [this] { return reaped_; })) return;
  }
  Signal(SIGKILL);
  wait();
}

}  // namespace platform::shell
