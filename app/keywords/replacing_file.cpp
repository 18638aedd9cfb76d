/*
 * Creates a temporary file under a random hidden name beside the resolved target and ties its life
 * to the ReplacingFile. Commit syncs, closes and renames it over the final name, and the
 * destructor unlinks it if Commit never ran. done_ marks that this object no longer owns the file,
 * so after any Commit, or after a move out, the destructor does nothing.
 */
#include "app/keywords/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "app/keywords/output_path.h"

namespace app {

std::optional<ReplacingFile> ReplacingFile::Create(const std::string& name) {
  // A link stays a link: the file it leads to is the one replaced, from its own folder.
  const OutputPath resolved = ResolveOutputPath(name);
  const bool followed =
      resolved.kind == OutputPath::Kind::absent || resolved.kind == OutputPath::Kind::regular;
  // A name resolving to anything but absent or regular is used as given.
  const std::string final_path = followed ? resolved.path : name;
  // For /data/out.csv the prefix is "/data/.out.csv.", giving names like
  // "/data/.out.csv.1a2b3c4d.tmp".
  const std::string prefix = FolderOfName(final_path) + "/." + LastPartOfName(final_path) + ".";
  std::random_device entropy;
  // O_EXCL turns a name clash into EEXIST and another suffix; 100 clashes or any other error give
  // nullopt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(entropy()));
    std::string temporary = prefix + suffix + ".tmp";
    // The mode the final file would get from a plain create; the process's umask applies.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return ReplacingFile(final_path, std::move(temporary), platform::os::UniqueFd(fd));
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

ReplacingFile::ReplacingFile(std::string final_path, std::string temporary_path,
                             platform::os::UniqueFd fd)
    : final_path_(std::move(final_path)),
      temporary_path_(std::move(temporary_path)),
      fd_(std::move(fd)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : final_path_(std::move(other.final_path_)),
      temporary_path_(std::move(other.temporary_path_)),
      fd_(std::move(other.fd_)),
      done_(std::exchange(other.done_, true)) {}

ReplacingFile::~ReplacingFile() {
  if (done_) return;
  fd_.reset();
  ::unlink(temporary_path_.c_str());
}

bool ReplacingFile::Commit() {
  done_ = true;
  const bool written = ::fsync(fd_.get()) == 0;
  // fsync's errno is kept, since closing the descriptor may change errno.
  const int saved = errno;
  fd_.reset();
  if (written && ::rename(temporary_path_.c_str(), final_path_.c_str()) == 0) return true;
  const int failure = written ? errno : saved;
  ::unlink(temporary_path_.c_str());
  errno = failure;
  return false;
}

}  // namespace app
