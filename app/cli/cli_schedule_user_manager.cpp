/*
 * Talks to the user's systemd manager by running `systemctl --user` as a child and collecting its
 * exit status and output. UserSystemctl is the one route to the manager. UserManagerRuns and
 * NextRunOf each ask one question through it and read its trimmed output.
 */
#include "app/cli/cli_schedule_user_manager.h"

#include "platform/base/text_trim.h"
#include "platform/shell/child_process.h"
#include "platform/shell/program_search.h"

namespace app::cli {

SystemctlAnswer UserSystemctl(const std::vector<std::string>& arguments, bool show_errors) {
  const std::optional<std::string> program = platform::shell::FindProgram("systemctl");
  // No systemctl on PATH answers the default: started false, status -1, no output.
  if (!program) return {};
  std::vector<std::string> words = {"--user"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  auto child = platform::shell::ChildProcess::Start(*program, words, {.keep_errors = show_errors});
  if (!child) return {};
  child->wait();
  // -1 stands for a child that gave no exit status, matching the struct's default.
  return {
      .started = true, .exit_status = child->exit_status().value_or(-1), .output = child->output()};
}

bool UserManagerRuns() {
  // Errors are not shown: a user manager that is absent is an expected answer here.
  const SystemctlAnswer answer = UserSystemctl({"is-system-running"}, false);
  if (!answer.started) return false;
  const std::string state(platform::TrimBlanks(answer.output, " \t\n"));
  // Any other state, or an empty output, counts as no manager to take a timer.
  return state == "running" || state == "degraded" || state == "starting" ||
         state == "initializing";
}

std::optional<std::string> NextRunOf(const std::string& timer_unit) {
  const SystemctlAnswer answer =
      UserSystemctl({"show", "--property=NextElapseUSecRealtime", "--value", timer_unit}, false);
  if (!answer.started || answer.exit_status != 0) return std::nullopt;
  const std::string next(platform::TrimBlanks(answer.output, " \t\n"));
  // systemctl answers "n/a" when the timer has no next elapse, for instance when it is not loaded;
  // that counts as not known.
  if (next.empty() || next == "n/a") return std::nullopt;
  return next;
}

}  // namespace app::cli
