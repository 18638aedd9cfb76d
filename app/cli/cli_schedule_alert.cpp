/*
 * Builds a drop alert from a scheduled run's lines and tries a desktop notification first, falling
 * back to one joined line on standard error. The notification body keeps at most kShownLines lines
 * plus a count of the rest, while the error line keeps every line, joined by "; ".
 */
#include "app/cli/cli_schedule_alert.h"

#include <cstdio>
#include <cstdlib>

#include "platform/shell/child_process.h"
#include "platform/shell/program_search.h"

namespace app::cli {
namespace {

// A notification shows a few lines; the rest are in the log.
constexpr std::size_t kShownLines = 10;

bool Notify(const std::string& summary, const std::string& body) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An unset or empty bus address goes straight to the standard-error fallback.
  if (bus == nullptr || *bus == '\0') return false;
  const std::optional<std::string> program = platform::shell::FindProgram("notify-send");
  if (!program) return false;
  auto child = platform::shell::ChildProcess::Start(
      *program, {"--app-name=shoulu", "--urgency=critical", "--", summary, body},
      {.keep_errors = true});
  if (!child) return false;
  // Only an exit status of 0 counts as shown; failing to find, start or finish notify-send also
  // falls back.
  child->wait();
  return child->exit_status() == 0;
}

}  // namespace

AlertSent SendDropAlert(std::string_view name, const std::vector<std::string>& lines) {
  const std::string summary = "shoulu " + std::string(name) + ": 收录量下降";
  std::string body;
  for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i) {
    body += (body.empty() ? "" : "\n") + lines[i];
  }
  if (lines.size() > kShownLines) {
    // Example: 13 lines show the first 10, then "… 3 more".
    body += "\n… " + std::to_string(lines.size() - kShownLines) + " more";
  }
  if (Notify(summary, body)) return AlertSent::notification;
  std::string line;
  for (const std::string& said : lines) line += (line.empty() ? "" : "; ") + said;
  std::fprintf(stderr, "shoulu: schedule %s: counts fell beyond the alert level: %s\n",
               std::string(name).c_str(), line.c_str());
  return AlertSent::standard_error;
}

}  // namespace app::cli
