#pragma once

namespace app::cli {

// `shoulu schedule add|list|remove|run …`: runs the system starts by a systemd user timer (or
// a crontab line where no user manager runs). argv[0] is "schedule".
int RunScheduleCommand(int argc, char** argv);

}  // namespace app::cli
