#include "platform/shell/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/os/unique_fd.h"

extern char** environ;

namespace platform::shell {
namespace {

// How long a child asked to end may take before it is killed.
constexpr auto kTerminateGrace = std::chrono::seconds(2);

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

  bool Prepare(int output_fd, bool keep_errors) {
    // Ignored signals and a blocked mask would be inherited across exec; the child starts
    // with the defaults instead.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, output_fd, 1) == 0 &&
           (keep_errors ||
            posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0) &&
           posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
           posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) ==
               0;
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

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  Options options) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  os::UniqueFd read_end(ends[0]);
  os::UniqueFd write_end(ends[1]);

  SpawnSetup setup;
  if (!setup.Prepare(write_end.get(), options.keep_errors)) return nullptr;
  std::vector<char*> argv = ArgumentVector(program, arguments);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(),
                    environ) != 0) {
    return nullptr;
  }
  write_end.reset();  // the child holds the only write end, so its end is the output's end
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, std::move(read_end)));
}

ChildProcess::ChildProcess(pid_t pid, os::UniqueFd output)
    : pid_(pid), collector_([this, fd = std::move(output)]() mutable { Collect(std::move(fd)); }) {}

ChildProcess::~ChildProcess() {
  terminate();
  if (collector_.joinable()) collector_.join();
}

void ChildProcess::Collect(os::UniqueFd output) {
  std::string collected;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(output.get(), buffer, sizeof buffer);
    if (n > 0) {
      collected.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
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
  if (!reaped_) ::kill(pid_, signal);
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
