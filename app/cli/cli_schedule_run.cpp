/*
 * Runs one scheduled invocation of the program as a child process, with its output aimed at a
 * freshly claimed, dated file. ClaimDatedOutput reserves the file name by creating it exclusively.
 * RunScheduled then starts the child with --output pointing there and waits, while a stop token
 * can end it. It copies what the child printed to standard error and removes the file if it stayed
 * empty. LinesOf splits that printed text into the lines of the drop alert, which is sent when the
 * child exits with kExitDropAlert.
 */
#include "app/cli/cli_schedule_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_schedule_alert.h"
#include "platform/shell/child_process.h"

namespace app::cli {
namespace {

// Enough for a run every minute to find a free name within its minute.
constexpr int kMostClaims = 1000;

// Splits on '\n' alone and drops empty lines, so "a\n\nb\n" gives {"a", "b"}. An empty text gives
// no lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The program's own prefix says nothing in a notification titled by it.
    if (line.starts_with("shoulu: ")) line.erase(0, 8);
    if (!line.empty()) lines.push_back(std::move(line));
    // Steps past the newline; when no newline was found, end is text.size() and this ends the
    // loop.
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::filesystem::path> ClaimDatedOutput(const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view extension,
                                                      const std::tm& local) {
  // A stamp such as "YYYY-MM-DDTHHMM" is 15 characters, well inside the 32 with the terminator.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M", &local);
  const std::string stem = std::string(name) + "-" + stamp;
  // The first try has no suffix, then "-2", "-3" and so on, up to kMostClaims tries in all.
  for (int nth = 1; nth <= kMostClaims; ++nth) {
    const std::string suffix = nth == 1 ? "" : "-" + std::to_string(nth);
    const std::filesystem::path path = folder / (stem + suffix + "." + std::string(extension));
    // O_EXCL makes the existence test and the creation one step: if a run started meanwhile made
    // this name, the open fails with EEXIST instead of reusing the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any failure other than a name already taken (no folder, no permission) would repeat for
    // every suffix, so the search ends at once.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

int RunScheduled(const ScheduledRun& run, std::stop_token stop) {
  std::error_code failed;
  // A failure here is not reported by itself; ClaimDatedOutput then cannot make the file, and that
  // is what gets reported.
  std::filesystem::create_directories(run.output_folder, failed);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const std::optional<std::filesystem::path> output =
      ClaimDatedOutput(run.output_folder, run.name, run.format, local);
  if (!output) {
    std::fprintf(stderr, "shoulu: schedule %s: cannot make a file in %s\n", run.name.c_str(),
                 run.output_folder.c_str());
    return kExitCannotCreate;
  }
  std::vector<std::string> arguments = run.run_flags;
  // The flag goes after the schedule's own flags; its value is the claimed path.
  arguments.insert(arguments.end(), {"--output", output->string()});
  auto child =
      platform::shell::ChildProcess::Start(run.program, arguments, {.errors_to_output = true});
  if (!child) {
    // The claimed file is still empty, so it goes rather than stay behind as an empty output.
    std::filesystem::remove(*output, failed);
    std::fprintf(stderr, "shoulu: schedule %s: cannot start %s\n", run.name.c_str(),
                 run.program.c_str());
    return kExitCannotCreate;
  }
  {
    // The callback is registered only for the wait; a stop already requested runs terminate at
    // once, in this thread, before wait is called.
    std::stop_callback end_child(stop, [&child] { child->terminate(); });
    child->wait();
  }
  // The child was started with its errors merged into its output, so this holds both.
  const std::string said = child->output();
  std::fwrite(said.data(), 1, said.size(), stderr);
  // A run refused before it wrote anything leaves no empty file behind.
  if (std::filesystem::is_empty(*output, failed) && !failed) {
    std::filesystem::remove(*output, failed);
  }
  // A stop wins over whatever status the child ended with, since the child was ended by terminate.
  if (stop.stop_requested()) return kExitInterrupted;
  const std::optional<int> status = child->exit_status();
  // A child that gives no exit status is answered as an interruption too.
  if (!status) return kExitInterrupted;
  if (*status == kExitDropAlert) SendDropAlert(run.name, LinesOf(said));
  return *status;
}

}  // namespace app::cli
