/*
 * Turns an --every text into a count and a unit, then lays that period on the calendar from an
 * anchor time, once as a systemd OnCalendar= expression and once as crontab time fields. Both take
 * the same remainders of the anchor, so a timer and a cron line begin their runs at the same
 * minute, hour or day.
 */
#include "app/cli/cli_schedule_every.h"

#include <charconv>
#include <cstdio>

namespace app::cli {
namespace {

constexpr std::string_view kAccepted =
    "give a number and m, h, d or w: minutes dividing an hour (1, 2, 3, 4, 5, 6, 10, 12, 15, 20, "
    "30), hours dividing a day (1, 2, 3, 4, 6, 8, 12), 1 to 31 days, or 1w";

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

EveryParsed ParseEvery(std::string_view text) {
  const auto refused = [&text] {
    return EveryParsed{.every = std::nullopt,
                       .error = "--every " + std::string(text) + ": " + std::string(kAccepted)};
  };
  // At least one digit and the unit letter are needed. from_chars must take every digit and give 1
  // or more, so "1.5h", "-2d" and "h" are refused.
  if (text.size() < 2) return refused();
  int count = 0;
  const char* digits_end = text.data() + text.size() - 1;
  const auto [end, error] = std::from_chars(text.data(), digits_end, count);
  if (error != std::errc() || end != digits_end || count < 1) return refused();
  Every every{.count = count, .unit = text.back()};
  // One period has one spelling, so two schedules that run alike also read alike.
  if (every.unit == 'm' && every.count == 60) every = {.count = 1, .unit = 'h'};
  if (every.unit == 'h' && every.count == 24) every = {.count = 1, .unit = 'd'};
  if (every.unit == 'd' && every.count == 7) every = {.count = 1, .unit = 'w'};
  // Example: 45m is refused because 60 % 45 is 15, and 5h because 24 % 5 is 4; 20m and 8h pass.
  const bool fits = (every.unit == 'm' && 60 % every.count == 0) ||
                    (every.unit == 'h' && 24 % every.count == 0) ||
                    (every.unit == 'd' && every.count <= 31) ||
                    (every.unit == 'w' && every.count == 1);
  if (!fits) return refused();
  return {.every = every, .error = {}};
}

std::string CalendarOf(Every every, const std::tm& anchor) {
  const std::string minute = TwoDigits(anchor.tm_min);
  const std::string hour = TwoDigits(anchor.tm_hour);
  switch (every.unit) {
    case 'm':
      // Example: an anchor of 07:17 with 15m gives 17 % 15 = 2, so "*-*-* *:02/15:00", with runs
      // at :02, :17, :32 and :47.
      return "*-*-* *:" + TwoDigits(anchor.tm_min % every.count) + "/" +
             std::to_string(every.count) + ":00";
    case 'h':
      return "*-*-* " + TwoDigits(anchor.tm_hour % every.count) + "/" +
             std::to_string(every.count) + ":" + minute + ":00";
    case 'w': {
      static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
      return std::string(kDays[anchor.tm_wday % 7]) + " *-*-* " + hour + ":" + minute + ":00";
    }
    default:
      if (every.count == 1) return "*-*-* " + hour + ":" + minute + ":00";
      // Days count from the 1st each month: added on the 5th with 3d, (5-1) % 3 + 1 = 2, so runs
      // come on days 2, 5, 8 … at the anchor's time.
      return "*-*-" + TwoDigits((anchor.tm_mday - 1) % every.count + 1) + "/" +
             std::to_string(every.count) + " " + hour + ":" + minute + ":00";
  }
}

std::string CronTimesOf(Every every, const std::tm& anchor) {
  const std::string minute = std::to_string(anchor.tm_min);
  const std::string hour = std::to_string(anchor.tm_hour);
  const std::string step = "/" + std::to_string(every.count);
  switch (every.unit) {
    case 'm':
      if (every.count == 1) return "* * * * *";
      // Same start as CalendarOf: 15m anchored at :17 gives "2-59/15 * * * *".
      return std::to_string(anchor.tm_min % every.count) + "-59" + step + " * * * *";
    case 'h':
      if (every.count == 1) return minute + " * * * *";
      return minute + " " + std::to_string(anchor.tm_hour % every.count) + "-23" + step + " * * *";
    case 'w':
      return minute + " " + hour + " * * " + std::to_string(anchor.tm_wday % 7);
    default:
      if (every.count == 1) return minute + " " + hour + " * * *";
      return minute + " " + hour + " " + std::to_string((anchor.tm_mday - 1) % every.count + 1) +
             "-31" + step + " * *";
  }
}

}  // namespace app::cli
