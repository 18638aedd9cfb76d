#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/unique_fd.h"
#include "platform/os/waitable.h"

namespace platform::shell {

// A program running as a child process, started from an argument vector (never through a
// shell), in a process group of its own and with no descriptor of ours but its three standard
// streams. Its standard input is empty and its standard output is collected; its standard error
// goes nowhere unless kept or collected, since dialog programs chatter there. Its end is a
// waitable, so the thread that started it can wait for it together with its window messages.
class ChildProcess {
 public:
  struct Options {
    bool keep_errors = false;
    // The standard error goes where the standard output does, and is collected with it.
    bool errors_to_output = false;
  };

  // Starts `program` (a path) with `arguments` (what follows the program name); null when it
  // cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             Options options);
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& arguments) {
    return Start(program, arguments, Options{});
  }

  // A child still running is ended first; no zombie is left behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Signalled (and staying so) once the child has ended and what it wrote is taken; programs it
  // started that still hold its output open are not waited for.
  const os::Waitable& ended() const { return ended_; }
  bool has_ended() const;
  // Blocks until the child has ended, without handling any message.
  void wait();

  // After the end: the exit status, nullopt when a signal ended the child.
  std::optional<int> exit_status() const;
  // After the end: what the child wrote to its standard output, up to a few megabytes.
  std::string output() const;

  // Asks the child and its process group to end; a child that does not within a short grace is
  // killed, and whatever of its group is left goes with it. Returns once it has ended.
  void terminate();

 private:
  ChildProcess(pid_t pid, os::UniqueFd output, os::UniqueFd process);
  void Collect(os::UniqueFd output, os::UniqueFd process);
  void Signal(int signal);

  const pid_t pid_;
  os::Event ended_{os::Event::Options{.manual_reset = true}};
  mutable std::mutex mu_;
  std::condition_variable ended_cv_;
  bool reaped_ = false;
  bool ending_group_ = false;
  std::optional<int> exit_status_;
  std::string output_;
  std::thread collector_;
};

}  // namespace platform::shell
