#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace app::cli {

// How often a scheduled run comes: every `count` minutes, hours, days or weeks. The times are
// laid on the calendar, so a timer and a crontab line start the same runs and a machine that
// was off catches up once.
struct Every {
  int count = 1;
  char unit = 'd';  // 'm', 'h', 'd' or 'w'

  std::string Text() const { return std::to_string(count) + unit; }
};

// "1d", "12h", "1w", "30m", "3d": minutes and hours that divide an hour and a day evenly, 1 to
// 31 days (counted in days of the month, from the 1st again each month), one week. 60m is taken
// as 1h, 24h as 1d and 7d as 1w. The error names what is accepted.
struct EveryParsed {
  std::optional<Every> every;
  std::string error;
};
EveryParsed ParseEvery(std::string_view text);

// The times, lined up on `anchor` (local time, the moment the schedule was added), so a daily
// run comes at the minute it was added and an hourly one at that minute of each hour.
// systemd's OnCalendar= ("*-*-* 07:15:00", "*-*-* 01/6:15:00", "Mon *-*-* 07:15:00").
std::string CalendarOf(Every every, const std::tm& anchor);
// The five time fields of a crontab line ("15 7 * * *", "15 1-23/6 * * *", "15 7 * * 1").
std::string CronTimesOf(Every every, const std::tm& anchor);

}  // namespace app::cli
