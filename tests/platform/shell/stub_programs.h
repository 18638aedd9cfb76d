#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace platform::shell::testing {

using test_support::TempFolder;

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a file another process writes; false after `limit`.
inline bool AwaitFile(const std::string& path,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What a stub program does when it runs.
struct StubBehaviour {
  // Printed on standard output, followed by a line feed when not empty.
  std::string answer{};
  int exit_status = 0;
  // When set, the stub waits until this file exists before it answers.
  std::string wait_for{};
  // Shell lines the stub runs before it answers (programs named by their full path).
  std::string also{};
};

// The shell line that writes the long listing of the stub's own descriptors to `record`. A
// shell of its own makes the listing, so no redirection of the stub's shows in it.
inline std::string ListDescriptorsTo(const std::string& record) {
  return "/bin/sh -c '/bin/ls -l /proc/$PPID/fd/ > \"$0.part\" && /bin/mv \"$0.part\" \"$0\"' '" +
         record + "'\n";
}

// From such a listing: the sockets and pipes held beyond the three standard streams.
inline std::vector<std::string> InheritedChannels(const std::string& listing) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const int fd = std::atoi(line.substr(line.rfind(' ', arrow - 1) + 1).c_str());
    const std::string target = line.substr(arrow + 4);
    if (fd > 2 && (target.rfind("socket:", 0) == 0 || target.rfind("pipe:", 0) == 0)) {
      found.push_back(line);
    }
  }
  return found;
}

// A folder of stand-ins for the desktop's programs, put first on PATH (or alone there) while it
// lives. Each stub records its arguments (NUL-separated) and its process id, then answers as
// told. The stubs use only the shell's built-ins and programs named by their full path, so a
// PATH holding nothing else hides nothing they need.
class StubPrograms {
 public:
  explicit StubPrograms(bool alone_on_path = true) {
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    bin_ = folder_ / "bin";
    std::filesystem::create_directory(bin_);
    const std::string search = alone_on_path ? bin_ : bin_ + ":" + saved_path_;
    ::setenv("PATH", search.c_str(), 1);
  }
  ~StubPrograms() { ::setenv("PATH", saved_path_.c_str(), 1); }
  StubPrograms(const StubPrograms&) = delete;
  StubPrograms& operator=(const StubPrograms&) = delete;

  void Add(const std::string& name, const StubBehaviour& behaviour) {
    const std::string record = folder_ / name;
    // Each record appears whole: written aside, then renamed.
    std::string script = "#!/bin/sh\n";
    script += "printf '%s\\0' \"$@\" > '" + record + ".args.part'\n";
    script += "/bin/mv '" + record + ".args.part' '" + record + ".args'\n";
    script += "printf '%s' $$ > '" + record + ".pid.part'\n";
    script += "/bin/mv '" + record + ".pid.part' '" + record + ".pid'\n";
    if (!behaviour.wait_for.empty()) {
      // A stub whose test has ended (its folder gone) gives up rather than linger.
      script += "while [ ! -e '" + behaviour.wait_for + "' ]; do [ -d '" + folder_.path().string() +
                "' ] || exit 1; /bin/sleep 0.02; done\n";
    }
    script += behaviour.also;
    if (!behaviour.answer.empty()) script += "printf '%s\\n' '" + behaviour.answer + "'\n";
    script += "exit " + std::to_string(behaviour.exit_status) + "\n";
    const std::string path = bin_ + "/" + name;
    WriteFile(path, script);
    ::chmod(path.c_str(), 0755);
  }

  // The arguments the stub was started with; nullopt if it never ran.
  std::optional<std::vector<std::string>> Arguments(const std::string& name) const {
    const std::optional<std::string> bytes = ReadFile(folder_ / (name + ".args"));
    if (!bytes) return std::nullopt;
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes->size(); ++at) {
      if ((*bytes)[at] == '\0') {
        arguments.push_back(bytes->substr(start, at - start));
        start = at + 1;
      }
    }
    return arguments;
  }
  // The path of the record that appears once the stub has started (before it waits).
  std::string StartedRecord(const std::string& name) const { return folder_ / (name + ".pid"); }
  std::optional<int> ProcessId(const std::string& name) const {
    const std::optional<std::string> text = ReadFile(folder_ / (name + ".pid"));
    if (!text || text->empty()) return std::nullopt;
    return std::stoi(*text);
  }

  const TempFolder& folder() const { return folder_; }
  const std::string& bin() const { return bin_; }

 private:
  TempFolder folder_;
  std::string bin_;
  std::string saved_path_;
};

}  // namespace platform::shell::testing
