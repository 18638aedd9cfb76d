/*
 * Opens an output by what its name resolves to and writes it one of two ways: an absent or regular
 * file through a ReplacingFile renamed into place by Commit, or a pipe, character device or
 * inherited descriptor straight through a descriptor of its own. Open picks the way once, and fd
 * returns whichever descriptor is live. NamedFile gives writers that need a path either the
 * replacing file's temporary or a scratch file, which Commit copies into the straight descriptor
 * before closing it; the destructor removes any scratch file.
 */
#include "app/keywords/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/keywords/export_writers.h"
#include "app/keywords/output_path.h"

namespace app {
namespace {

using platform::os::UniqueFd;

// How often a named pipe without a reader is tried again.
constexpr auto kReaderPoll = std::chrono::milliseconds(50);

std::string Why(int error) {
  return std::strerror(error);
}

// Opens a named pipe or a device for writing. A pipe's open would wait for a reader with no way
// to stop it, so it is tried without waiting, again and again, until a reader comes or `stop`.
UniqueFd OpenStream(const std::string& path, const OutputFileOptions& options, std::string& error) {
  // Keeps on_waiting_for_reader to one call however many polls fail.
  bool told = false;
  for (;;) {
    // O_NONBLOCK makes a pipe with no reader fail at once with ENXIO instead of blocking; O_NOCTTY
    // keeps a terminal from becoming the controlling terminal.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.valid()) {
      // Writes wait for a slow reader as any writer's do.
      ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    // ENXIO means no reader yet and leads to another poll; any other error is final.
    if (errno != ENXIO) {
      error = "cannot be opened: " + Why(errno);
      return {};
    }
    if (options.stop.stop_requested()) {
      error = "no reader came to the pipe";
      return {};
    }
    if (!told && options.on_waiting_for_reader) options.on_waiting_for_reader();
    told = true;
    std::this_thread::sleep_for(kReaderPoll);
  }
}

// A copy of one of the process's descriptors, so closing it leaves the original open.
UniqueFd CopyDescriptor(int descriptor, std::string& error) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) {
    error = "descriptor " + std::to_string(descriptor) + " is not open";
    return {};
  }
  // A write-only or read-write descriptor passes; a read-only one cannot take output.
  if ((flags & O_ACCMODE) == O_RDONLY) {
    error = "descriptor " + std::to_string(descriptor) + " is open for reading only";
    return {};
  }
  // Asking for 3 or more keeps the copy off 0, 1 and 2, even when one of them is closed.
  UniqueFd copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 3));
  if (!copy.valid()) error = "descriptor " + std::to_string(descriptor) + ": " + Why(errno);
  return copy;
}

}  // namespace

std::optional<OutputFile> OutputFile::Open(const std::string& name, std::string& error,
                                           const OutputFileOptions& options) {
  const OutputPath target = ResolveOutputPath(name);
  switch (target.kind) {
    case OutputPath::Kind::absent:
    case OutputPath::Kind::regular: {
      // An absent name goes the same way as a regular one: a temporary file beside it, renamed
      // onto the name by Commit.
      std::optional<ReplacingFile> file = ReplacingFile::Create(target.path);
      if (!file) {
        error = "cannot be created: " + Why(errno);
        return std::nullopt;
      }
      return OutputFile(std::move(file), UniqueFd());
    }
    case OutputPath::Kind::stream: {
      UniqueFd fd = OpenStream(target.path, options, error);
      if (!fd.valid()) return std::nullopt;
      return OutputFile(std::nullopt, std::move(fd));
    }
    case OutputPath::Kind::descriptor: {
      UniqueFd fd = CopyDescriptor(target.descriptor, error);
      if (!fd.valid()) return std::nullopt;
      return OutputFile(std::nullopt, std::move(fd));
    }
    case OutputPath::Kind::folder:
      error = "is a folder";
      return std::nullopt;
    case OutputPath::Kind::other:
      error = std::string("is ") + NodeKindName(target.mode) +
              "; only a file, a named pipe or a character device takes an output";
      return std::nullopt;
    case OutputPath::Kind::failed:
      break;
  }
  error = "cannot be created: " + Why(target.error);
  return std::nullopt;
}

OutputFile::OutputFile(std::optional<ReplacingFile> replacing, UniqueFd straight)
    : replacing_(std::move(replacing)), straight_(std::move(straight)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : replacing_(std::move(other.replacing_)),
      straight_(std::move(other.straight_)),
      scratch_path_(std::exchange(other.scratch_path_, {})),
      scratch_(std::move(other.scratch_)) {
  // Emptied so the moved-from object holds no ReplacingFile; that one was already marked done by
  // its own move, so nothing is unlinked twice.
  other.replacing_.reset();
}

OutputFile::~OutputFile() {
  // Only a scratch file is removed here; an uncommitted temporary is removed by ReplacingFile's
  // destructor.
  if (!scratch_path_.empty()) ::unlink(scratch_path_.c_str());
}

int OutputFile::fd() const {
  return replacing_ ? replacing_->fd() : straight_.get();
}

std::optional<std::string> OutputFile::NamedFile(std::string& message) {
  if (replacing_) return replacing_->temporary_path();
  // Made on the first call; later calls return the same path.
  if (scratch_path_.empty()) {
    std::error_code failed;
    // On failure temp_directory_path gives an empty path, so the pattern is then relative to the
    // current folder.
    std::string pattern =
        (std::filesystem::temp_directory_path(failed) / "shoulu-output-XXXXXX").string();
    // mkostemp rewrites the XXXXXX in place, so pattern becomes the created file's path.
    UniqueFd scratch(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!scratch.valid()) {
      message = "no scratch file can be made in the temporary folder: " + Why(errno);
      return std::nullopt;
    }
    scratch_path_ = std::move(pattern);
    scratch_ = std::move(scratch);
  }
  return scratch_path_;
}

bool OutputFile::Commit(std::string& message) {
  if (replacing_) {
    if (replacing_->Commit()) return true;
    message = Why(errno);
    return false;
  }
  if (scratch_.valid()) {
    // The copy starts at offset 0 wherever this descriptor's offset stands.
    if (::lseek(scratch_.get(), 0, SEEK_SET) != 0) {
      message = Why(errno);
      return false;
    }
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = ::read(scratch_.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        message = Why(errno);
        return false;
      }
      if (n == 0) break;
      if (!WriteAllBytes(straight_.get(), std::string_view(chunk, static_cast<std::size_t>(n)),
                         message)) {
        return false;
      }
    }
  }
  // Closing the straight descriptor ends the output for a pipe's reader.
  straight_.reset();
  return true;
}

}  // namespace app
