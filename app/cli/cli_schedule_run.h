#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace app::cli {

// The file a scheduled run writes: FOLDER/NAME-2026-12-14T0700.EXT (local time), NAME-…-2.EXT,
// -3 … when a file of that name is there. The name is claimed by making it, empty, at once, so
// no earlier output and no run started meanwhile is ever written over. Nullopt when no file can
// be made in the folder.
std::optional<std::filesystem::path> ClaimDatedOutput(const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view extension,
                                                      const std::tm& local);

// One run of a schedule: `program` (this program) asked with `run_flags` and --output set to a
// dated file in `output_folder`.
struct ScheduledRun {
  std::string name;
  std::filesystem::path output_folder;
  std::string format = "csv";  // csv, xlsx or jsonl: the output's extension
  std::vector<std::string> run_flags;
  std::string program;
};

// Runs it and answers its exit status. What the run says goes to standard error when it ends;
// when it ends with kExitDropAlert, what it said is sent as a drop alert. A stop ends the
// run (status 130).
int RunScheduled(const ScheduledRun& run, std::stop_token stop);

}  // namespace app::cli
