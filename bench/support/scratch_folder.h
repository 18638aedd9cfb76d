#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench_support {

// A folder of a bench's own under the temporary folder, removed with all in it at the end.
struct ScratchFolder {
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace bench_support
