/*
 * Builds, writes and reads back the systemd user units that make a schedule: a oneshot service
 * that runs the command and a timer that starts it at calendar times. A schedule name is checked
 * by IsScheduleName and becomes the unit names through kUnitPrefix. ServiceText and TimerText give
 * the file contents. WriteScheduleUnits writes each file through a temporary renamed into place,
 * the service before the timer. ReadSchedules finds the timers by prefix and by the kEveryKey
 * marker, and lists them with the ExecStart line of the matching service.
 */
#include "app/cli/cli_schedule_units.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/cli/cli_schedule_quoting.h"
#include "app/settings/settings_file.h"

namespace app::cli {
namespace {

// Marks a timer this program wrote; systemd passes over keys that begin with X-.
constexpr std::string_view kEveryKey = "X-ShouluEvery=";
constexpr std::string_view kExecStartKey = "ExecStart=";
// Every unit this program writes is named with this prefix, which is how ReadSchedules tells its
// own units from the user's others.
constexpr std::string_view kUnitPrefix = "shoulu-";

// The value of the first line that begins with `key`, or nullopt.
std::optional<std::string> ValueOf(const std::filesystem::path& file, std::string_view key) {
  // A missing or unreadable file yields no lines, and so nullopt.
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Only a line that starts with the key matches, with no blanks skipped: "ExecStart=/bin/x"
    // gives "/bin/x".
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return std::nullopt;
}

std::optional<std::string> WriteWhole(const std::filesystem::path& path, const std::string& text) {
  // The temporary sits in the same folder as the target, so the rename stays within one file
  // system.
  const std::filesystem::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the check catches a write error the buffer would otherwise keep until the
    // stream closes.
    out.flush();
    if (!out) return "cannot write " + temporary.string();
  }
  std::error_code failed;
  // rename replaces an existing target in one step, so a reader sees either the old text or the
  // new, never a part of it.
  std::filesystem::rename(temporary, path, failed);
  if (failed) {
    // remove reuses `failed` and overwrites it; the line returned names the target whatever remove
    // did.
    std::filesystem::remove(temporary, failed);
    return "cannot write " + path.string();
  }
  return std::nullopt;
}

}  // namespace

bool IsScheduleName(std::string_view name) {
  // ASCII letters, digits, '-' and '_' only: "daily-1" passes, while "daily report", "a.b" and ""
  // are refused.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

std::filesystem::path UserUnitFolder() {
  return std::filesystem::path(UserConfigFolder()) / "systemd" / "user";
}

std::string ServiceUnitName(std::string_view name) {
  return std::string(kUnitPrefix) + std::string(name) + ".service";
}

std::string TimerUnitName(std::string_view name) {
  return std::string(kUnitPrefix) + std::string(name) + ".timer";
}

std::string ServiceText(const ScheduleUnits& units) {
  // The command vector becomes one ExecStart line through QuoteForExecStart. Type=oneshot makes
  // systemd treat the service as started only when the command has exited.
  return "# Written by 'shoulu schedule add'; 'shoulu schedule remove " + units.name +
         "' takes it away.\n"
         "[Unit]\n"
         "Description=shoulu scheduled run " +
         units.name +
         "\n\n"
         "[Service]\n"
         "Type=oneshot\n" +
         std::string(kExecStartKey) + QuoteForExecStart(units.command) + "\n";
}

std::string TimerText(const ScheduleUnits& units) {
  return "# Written by 'shoulu schedule add'; 'shoulu schedule remove " + units.name +
         "' takes it away.\n"
         "[Unit]\n"
         "Description=shoulu scheduled run " +
         units.name + ", every " + units.every.Text() +
         "\n\n"
         "[Timer]\n"
         "OnCalendar=" +
         units.calendar +
         "\n"
         // A run missed while the machine was off comes once when it is back.
         "Persistent=true\n" +
         std::string(kEveryKey) + units.every.Text() +
         "\n\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::vector<ScheduleOnDisk> ReadSchedules(const std::filesystem::path& folder) {
  std::vector<ScheduleOnDisk> schedules;
  std::error_code failed;
  // With the error_code overload, a missing or unreadable folder gives an empty iteration, so it
  // lists nothing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with(kUnitPrefix) || !file.ends_with(".timer")) continue;
    const std::string name =
        file.substr(kUnitPrefix.size(), file.size() - kUnitPrefix.size() - 6 /* .timer */);
    // A file that fits the pattern but holds no valid name (empty, or with a dot in it) is
    // skipped.
    if (!IsScheduleName(name)) continue;
    const std::optional<std::string> every = ValueOf(entry.path(), kEveryKey);
    if (!every) continue;
    schedules.push_back(
        {.name = name,
         .every = *every,
         .exec_start = ValueOf(folder / ServiceUnitName(name), kExecStartKey).value_or("")});
  }
  // directory_iterator gives no order, so the list is sorted by name.
  std::sort(schedules.begin(), schedules.end(),
            [](const ScheduleOnDisk& a, const ScheduleOnDisk& b) { return a.name < b.name; });
  return schedules;
}

std::optional<std::string> WriteScheduleUnits(const std::filesystem::path& folder,
                                              const ScheduleUnits& units) {
  std::error_code failed;
  // create_directories succeeds when the folder exists already, so only a real failure stops here.
  std::filesystem::create_directories(folder, failed);
  if (failed) return "cannot make " + folder.string() + ": " + failed.message();
  // The service first: a timer never points at a service that is not there.
  if (auto error = WriteWhole(folder / ServiceUnitName(units.name), ServiceText(units))) {
    return error;
  }
  return WriteWhole(folder / TimerUnitName(units.name), TimerText(units));
}

}  // namespace app::cli
