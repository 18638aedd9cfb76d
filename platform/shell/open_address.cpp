#include "platform/shell/open_address.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/shell/program_search.h"

extern char** environ;

namespace platform::shell {
namespace {

// In the forked children only async-signal-safe calls are made: everything they need is
// prepared before the fork.
[[noreturn]] void RunDetached(const char* program, char* const argv[]) {
  ::setsid();
  const pid_t grandchild = ::fork();
  if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  const int null_input = ::open("/dev/null", O_RDONLY);
  if (null_input > 0) {
    ::dup2(null_input, 0);
    ::close(null_input);
  }
  // The opener (and the browser it may start) gets nothing of ours but the standard streams.
  if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
    for (int fd = 3; fd < 65536; ++fd) ::close(fd);
  }
  ::execve(program, argv, environ);
  _exit(127);
}

}  // namespace

bool OpenAddress(std::string_view address) {
  const std::optional<std::string> opener = FindProgram("xdg-open");
  if (!opener) {
    std::fprintf(stderr, "shoulu: cannot open the address: xdg-open is not installed\n");
    return false;
  }
  std::string text(address);
  char* argv[] = {const_cast<char*>(opener->c_str()), text.data(), nullptr};
  // The intermediate child ends at once, leaving the opener to init; it is reaped here, so
  // nothing lingers whatever the opener does.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) RunDetached(opener->c_str(), argv);
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(child, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  return reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::shell
