/*
 * Resolves an output name one link at a time: each round makes the name's folder real with
 * realpath, inspects the last part with lstat, and either follows a link into the next round or
 * classifies the node. Names in the process's own descriptor folder are caught first and returned
 * as a descriptor number.
 */
#include "app/keywords/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace app {
namespace {

std::string RealFolder(const std::string& folder) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                         &std::free);
  // An empty result marks failure; ResolveOutputPath then reads errno.
  return real ? std::string(real.get()) : std::string();
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a minus sign, so the negative check refuses "-1"; trailing text ("3x") and
  // overflow give nothing too.
  if (failed != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// /dev/fd, /dev/stdout and /proc/self/fd lead to this folder of the process's descriptors,
// whose entries look like links but stand for the open descriptors themselves (a pipe's is no
// path at all).
bool IsOwnDescriptorFolder(const std::string& real) {
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (!real.starts_with(own) || !real.ends_with("/fd")) return false;
  // The part between /proc/PID and /fd: "/proc/123/task/124/fd" leaves "/task/124" and passes,
  // while "/proc/1234/fd" seen from PID 123 leaves "4" and is refused.
  const std::string_view between =
      std::string_view(real).substr(own.size(), real.size() - own.size() - 3);
  if (between.empty()) return true;
  // A thread's own folder: /proc/PID/task/TID/fd.
  return between.starts_with("/task/") && Number(between.substr(6)).has_value();
}

}  // namespace

std::string FolderOfName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string LastPartOfName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

OutputPath ResolveOutputPath(const std::string& name) {
  // As many links as the kernel follows in one path.
  constexpr int kMostLinks = 40;
  std::string current = name;
  // Each round follows at most one link: a chain of 40 links resolves on round 40, and a 41st ends
  // in ELOOP.
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    // Only the folder is made real, so a final link is seen by lstat rather than followed by
    // realpath.
    const std::string folder = RealFolder(FolderOfName(current));
    if (folder.empty()) return {.kind = OutputPath::Kind::failed, .error = errno};
    const std::string last = LastPartOfName(current);
    // Checked before lstat so "/dev/fd/1" becomes descriptor 1 instead of a link to follow.
    if (IsOwnDescriptorFolder(folder)) {
      if (const std::optional<int> fd = Number(last)) {
        return {.kind = OutputPath::Kind::descriptor, .path = current, .descriptor = *fd};
      }
    }
    const std::string full = folder == "/" ? "/" + last : folder + "/" + last;
    struct stat node {};
    // A name ending in "/" leaves an empty last part; like "." and "..", it names a folder
    // whatever lies there.
    if (last.empty() || last == "." || last == "..") {
      return {.kind = OutputPath::Kind::folder, .path = full};
    }
    if (::lstat(full.c_str(), &node) != 0) {
      if (errno == ENOENT) return {.kind = OutputPath::Kind::absent, .path = full};
      return {.kind = OutputPath::Kind::failed, .path = full, .error = errno};
    }
    if (S_ISLNK(node.st_mode)) {
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(full.c_str(), target.data(), target.size());
      if (length < 0) return {.kind = OutputPath::Kind::failed, .path = full, .error = errno};
      target.resize(static_cast<std::size_t>(length));
      // A relative target is joined to the link's real folder: "../a" from a link in /x gives
      // "/x/../a", which the next round's realpath folds.
      current = target.starts_with('/') ? target : folder + "/" + target;
      continue;
    }
    OutputPath::Kind kind = OutputPath::Kind::other;
    if (S_ISREG(node.st_mode)) kind = OutputPath::Kind::regular;
    if (S_ISFIFO(node.st_mode) || S_ISCHR(node.st_mode)) kind = OutputPath::Kind::stream;
    if (S_ISDIR(node.st_mode)) kind = OutputPath::Kind::folder;
    return {.kind = kind, .path = full, .mode = node.st_mode};
  }
  return {.kind = OutputPath::Kind::failed, .error = ELOOP};
}

const char* NodeKindName(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  return "a regular file";
}

}  // namespace app
