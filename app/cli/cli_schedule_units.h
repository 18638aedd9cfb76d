#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli_schedule_every.h"

namespace app::cli {

// A schedule's name: letters, digits, '-' and '_' only, so it is safe in a unit's name and a
// file name alike.
bool IsScheduleName(std::string_view name);

// Where the user's own systemd units live: $XDG_CONFIG_HOME/systemd/user, else
// ~/.config/systemd/user.
std::filesystem::path UserUnitFolder();

std::string ServiceUnitName(std::string_view name);  // shoulu-NAME.service
std::string TimerUnitName(std::string_view name);    // shoulu-NAME.timer

// What a schedule is made of: its name, its period, the calendar times of its timer and the
// command its service runs (the program's absolute path first).
struct ScheduleUnits {
  std::string name;
  Every every;
  std::string calendar;
  std::vector<std::string> command;
};
std::string ServiceText(const ScheduleUnits& units);
std::string TimerText(const ScheduleUnits& units);

// A schedule as its unit files hold it, for listing.
struct ScheduleOnDisk {
  std::string name;
  std::string every;       // as it was given, normalised ("1d")
  std::string exec_start;  // the command as the service holds it, quoted
};
// The schedules in `folder` this program wrote, by name; other units are passed over.
std::vector<ScheduleOnDisk> ReadSchedules(const std::filesystem::path& folder);

// Writes both units into `folder` (made when missing), each file whole or not at all. The
// error line, when they could not be written.
std::optional<std::string> WriteScheduleUnits(const std::filesystem::path& folder,
                                              const ScheduleUnits& units);

}  // namespace app::cli
