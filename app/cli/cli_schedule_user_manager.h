#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app::cli {

// The user's systemd manager, reached through `systemctl --user` found on PATH.
struct SystemctlAnswer {
  bool started = false;  // false: no systemctl on PATH, or it could not be started
  int exit_status = -1;
  std::string output;
};
// `systemctl --user ARGUMENTS…`; its errors go to our standard error when `show_errors`.
SystemctlAnswer UserSystemctl(const std::vector<std::string>& arguments, bool show_errors);

// Whether a user manager runs to take a timer: it says it is running, or running with a failed
// unit (degraded), or still starting. In a container, or over ssh without a login session,
// there is none.
bool UserManagerRuns();

// When the timer next starts its run ("Mon 2026-12-14 07:15:00 CST"), as the manager tells;
// nullopt when it cannot.
std::optional<std::string> NextRunOf(const std::string& timer_unit);

}  // namespace app::cli
