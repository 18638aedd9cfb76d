#pragma once

#include <optional>
#include <string>

#include "platform/os/unique_fd.h"

namespace app {

// A new file written beside the one it will replace: it is created empty under a hidden
// temporary name in the same folder and renamed over the final name only once it is complete,
// so a failed write never leaves a half file under that name. A symbolic link is followed: the
// file it leads to is the one replaced, from that file's folder, and the link stays a link.
// Until committed, the temporary file is removed when this goes away.
class ReplacingFile {
 public:
  // Nullopt, with errno set, when no file can be created in the final name's folder.
  static std::optional<ReplacingFile> Create(const std::string& name);

  ~ReplacingFile();
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;

  const std::string& temporary_path() const { return temporary_path_; }
  // The temporary file, open for writing (closed by Commit).
  int fd() const { return fd_.get(); }

  // Flushes the file to the disk and renames it into place; false (errno set) when either
  // fails, and the temporary file is removed.
  bool Commit();

 private:
  ReplacingFile(std::string final_path, std::string temporary_path, platform::os::UniqueFd fd);

  std::string final_path_;
  std::string temporary_path_;
  platform::os::UniqueFd fd_;
  bool done_ = false;
};

}  // namespace app
