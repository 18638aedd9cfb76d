#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "app/keywords/replacing_file.h"
#include "platform/os/unique_fd.h"

namespace app {

struct OutputFileOptions {
  // Ends the wait for a reader of a named pipe.
  std::stop_token stop{};
  // Told once when a named pipe has no reader yet and the output waits for one.
  std::function<void()> on_waiting_for_reader{};
};

// Where an output named by a path goes. A file (or a link's target) is replaced whole once the
// output is complete: written beside it in its own folder and renamed over it, so a failure
// never leaves a half file and a link stays a link. A named pipe, a character device or one of
// this process's open descriptors (/dev/fd/N, /dev/stdout) is written straight, as there is
// nothing to replace there. Any other node (a folder, a socket, a block device) is refused.
// No temporary file outlives this.
class OutputFile {
 public:
  // None when the name cannot take the output; `error` then says what is wrong with it.
  static std::optional<OutputFile> Open(const std::string& name, std::string& error,
                                        const OutputFileOptions& options = {});

  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;

  // Where the bytes go.
  int fd() const;
  // A file the output can be written into by its name, for a writer that seeks (a workbook):
  // the temporary file of a replaced file; for a straight output a scratch file in the
  // temporary folder that Commit copies over. None, with `message`, when none can be made.
  std::optional<std::string> NamedFile(std::string& message);

  // Puts the output in place: a replaced file is flushed and renamed over its name, a scratch
  // file copied into a straight output. False with the reason in `message`.
  bool Commit(std::string& message);

 private:
  OutputFile(std::optional<ReplacingFile> replacing, platform::os::UniqueFd straight);

  std::optional<ReplacingFile> replacing_;  // a file replaced whole
  platform::os::UniqueFd straight_;         // else a pipe, a device or a descriptor
  std::string scratch_path_;                // a straight output's named file, when asked for
  platform::os::UniqueFd scratch_;
};

}  // namespace app
