#include "app/cli/cli_input.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/unique_fd.h"

#include "app/journal/journal.h"
#include "app/keywords/export_writers.h"
#include "app/keywords/keyword_file.h"

namespace app::cli {
namespace {

// An open descriptor's file, for the readers that take a path.
std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Standard input that is a pipe or a terminal, copied into an anonymous file so the import's own
// reader takes it (encodings, line ends, bounds) as it takes a file. Stops past the size the
// import takes, which the reader then refuses and names.
class SpooledInput {
 public:
  SpooledInput() : fd_(::memfd_create("shoulu-input", MFD_CLOEXEC)) {}
  ~SpooledInput() {
    if (fd_ >= 0) ::close(fd_);
  }
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  // False when the input cannot be read or kept (said), or on a stop (unsaid).
  bool CopyFrom(int source, std::stop_token stop) {
    if (fd_ < 0) {
      std::fprintf(stderr, "shoulu: standard input cannot be kept: %s\n", std::strerror(errno));
      return false;
    }
    // A pipe or a terminal can keep the reader waiting for ever: a stop wakes the wait.
    const platform::os::UniqueFd woken(::eventfd(0, EFD_CLOEXEC));
    const std::stop_callback wake(stop, [&woken] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(woken.get(), &one, sizeof one);
    });
    char chunk[1 << 16];
    std::uint64_t total = 0;
    for (;;) {
      pollfd waits[2] = {{source, POLLIN, 0}, {woken.get(), POLLIN, 0}};
      if (::poll(waits, woken.valid() ? 2 : 1, -1) < 0 && errno != EINTR) {
        std::fprintf(stderr, "shoulu: standard input cannot be read: %s\n", std::strerror(errno));
        return false;
      }
      if (stop.stop_requested()) return false;
      if (waits[0].revents == 0) continue;
      const ssize_t n = ::read(source, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "shoulu: standard input cannot be read: %s\n", std::strerror(errno));
        return false;
      }
      if (n == 0) return true;
      std::string why;
      if (!WriteAllBytes(fd_, std::string_view(chunk, static_cast<std::size_t>(n)), why)) {
        std::fprintf(stderr, "shoulu: standard input cannot be kept: %s\n", why.c_str());
        return false;
      }
      total += static_cast<std::uint64_t>(n);
      if (total > kKeywordFileLimit) return true;  // the reader refuses it by its size
    }
  }

  std::string Path() const { return DescriptorPath(fd_); }

 private:
  int fd_;
};

std::optional<CliInput> ReadPath(const std::string& path, const std::string& shown) {
  errno = 0;
  KeywordFile file = ReadKeywordFile(path);
  switch (file.status) {
    case KeywordFileStatus::read:
      break;
    case KeywordFileStatus::not_a_regular_file:
      std::fprintf(stderr, "shoulu: --input %s: not a regular file\n", shown.c_str());
      return std::nullopt;
    case KeywordFileStatus::unreadable:
      std::fprintf(stderr, "shoulu: --input %s: cannot be read: %s\n", shown.c_str(),
                   std::strerror(errno != 0 ? errno : ENOENT));
      return std::nullopt;
    default:
      return std::nullopt;  // the reader has named the bound or the fault
  }
  std::optional<std::string> sha256 = FileSha256Hex(path);
  if (!sha256) {
    std::fprintf(stderr, "shoulu: --input %s: cannot be read again\n", shown.c_str());
    return std::nullopt;
  }
  return CliInput{.keywords = std::move(file.keywords), .sha256 = std::move(*sha256)};
}

}  // namespace

std::optional<CliInput> ReadCliInput(const std::string& path, std::stop_token stop) {
  if (path != "-") return ReadPath(path, path);
  // Standard input redirected from a file is read as that file.
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    return ReadPath(DescriptorPath(STDIN_FILENO), "-");
  }
  SpooledInput spooled;
  if (!spooled.CopyFrom(STDIN_FILENO, stop)) return std::nullopt;
  return ReadPath(spooled.Path(), "-");
}

}  // namespace app::cli
