#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::cli {

// How a drop alert reached the user.
enum class AlertSent { notification, standard_error };

// Tells the user that the scheduled run `name` found counts that fell beyond its alert level;
// `lines` are what the run said about them (each names its keyword). A desktop notification
// (notify-send) when a session bus is there (DBUS_SESSION_BUS_ADDRESS), else, or when it cannot
// be shown, one line on standard error, which the timer's log or cron's mail keeps.
AlertSent SendDropAlert(std::string_view name, const std::vector<std::string>& lines);

}  // namespace app::cli
