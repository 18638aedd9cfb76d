#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace app::testing {

// Runs `body` in a child process, as the unprivileged user "nobody" when the test runs as the
// super-user (whom file permissions do not bind), and returns its exit status; the child's
// standard error goes to `errors_path`.
inline int RunUnprivileged(const std::string& errors_path, const std::function<int()>& body) {
  const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (errors < 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(errors, 2);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  ::close(errors);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace app::testing
