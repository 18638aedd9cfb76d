/*
 * Implements the schedule subcommands: add checks a run's flags and writes a timer and service
 * pair, list and remove read and delete those units, and run is what the unit's command line
 * calls. RunScheduleCommand parses with CLI11 and hands each subcommand's unparsed words to a
 * handler. Add and Run pull their own flags out of those words with TakeOwnFlags, because CLI11
 * stops at the first word it does not know. The unit folder is the shared state: its two files are
 * the schedule's record whether systemd or cron starts the runs, and add builds the command line
 * that Run later splits.
 */
#include "app/cli/cli_schedule.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli/cli_exit_status.h"
#include "app/cli/cli_options.h"
#include "app/cli/cli_schedule_every.h"
#include "app/cli/cli_schedule_quoting.h"
#include "app/cli/cli_schedule_run.h"
#include "app/cli/cli_schedule_units.h"
#include "app/cli/cli_schedule_user_manager.h"
#include "app/cli/cli_signals.h"
#include "app/window/help_page.h"

namespace app::cli {
namespace {

// Every refusal goes through here: the message after "schedule" and a pointer to the help go to
// standard error, and the caller returns kExitUsage.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "shoulu: schedule %s\nTry 'shoulu schedule --help'.\n", message.c_str());
  return kExitUsage;
}

// The schedule's own flags, wherever they stand among the run's: each takes a value but
// --replace.
struct AddFlags {
  std::string every;
  std::string output_dir;
  std::string format = "csv";
  bool replace = false;
};

// Takes the schedule's own flags out of `words` (given as "--flag VALUE" or "--flag=VALUE"); the
// rest are the run's flags, a "--" between them dropped. The error names a flag without its
// value.
std::optional<std::string> TakeOwnFlags(std::vector<std::string>& words, AddFlags& flags) {
  // Example: {"--input","k.txt","--every=1d","--","--format","xlsx"} leaves every "1d", format
  // "xlsx" and words {"--input","k.txt"}; own flags are taken even after a "--", and a flag given
  // twice keeps its last value.
  const std::pair<std::string_view, std::string*> valued[] = {
      {"--every", &flags.every}, {"--output-dir", &flags.output_dir}, {"--format", &flags.format}};
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") continue;
    if (word == "--replace") {
      flags.replace = true;
      continue;
    }
    bool own = false;
    for (const auto& [name, value] : valued) {
      if (word == name) {
        // A valued flag as the last word is refused rather than left with no value.
        if (i + 1 == words.size()) return std::string(name) + ": needs a value";
        *value = words[++i];
        own = true;
      } else if (word.starts_with(std::string(name) + "=")) {
        *value = word.substr(name.size() + 1);
        own = true;
      }
    }
    if (!own) rest.push_back(word);
  }
  words = std::move(rest);
  return std::nullopt;
}

// On failure the path comes back as given. Example: from /home/u, "lists/../k.txt" becomes
// "/home/u/k.txt".
std::string Absolute(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  return failed ? path : absolute.lexically_normal().string();
}

// The run's flags as the unit runs them, from the user's folder elsewhere: the files they name
// made absolute, and the input's path put in `input`. The error line when they cannot be a
// scheduled run's.
std::optional<std::string> PrepareRunFlags(std::vector<std::string>& flags, std::string& input) {
  constexpr std::string_view kPathFlags[] = {"--input", "--proxy-file"};
  for (std::size_t i = 0; i < flags.size(); ++i) {
    std::string& word = flags[i];
    // A scheduled run's output is the dated file in --output-dir, so any fixed --output is
    // refused.
    if (word == "--output" || word.starts_with("--output=")) {
      return "add: --output: a scheduled run writes a dated file in --output-dir";
    }
    for (const std::string_view name : kPathFlags) {
      std::string* path = nullptr;
      std::string joined;
      // A bare --input as the last word sets no path here, which leaves input empty and refused
      // below.
      if (word == name && i + 1 < flags.size()) {
        path = &flags[++i];
      } else if (word.starts_with(std::string(name) + "=")) {
        joined = word.substr(name.size() + 1);
        path = &joined;
      }
      if (path == nullptr) continue;
      if (name == "--input" && *path == "-") {
        return "add: --input -: a scheduled run has no standard input; name a file";
      }
      *path = Absolute(*path);
      // When --input is given more than once, the last one is the file checked for reading.
      if (name == "--input") input = *path;
      // The "=" form was made absolute in a copy, so the word is rebuilt; the two-word form was
      // changed in place.
      if (!joined.empty()) word = std::string(name) + "=" + joined;
    }
  }
  if (input.empty()) return "add: --input FILE is required";
  return std::nullopt;
}

// Whether the run's flags would be taken by a run, checked as the run checks them; a refusal is
// said by the run's own parser.
int CheckRunFlags(const std::vector<std::string>& flags, const std::string& sample_output) {
  // argv[0] "shoulu", then the run's flags, then an --output of DIR/NAME.FORMAT, since
  // PrepareRunFlags has already refused any --output among the run's flags.
  std::vector<std::string> words = {"shoulu"};
  words.insert(words.end(), flags.begin(), flags.end());
  words.insert(words.end(), {"--output", sample_output});
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  const ParsedArguments parsed = ParseArguments(static_cast<int>(argv.size()), argv.data());
  // A parse that yields options is accepted as 0. Otherwise its own exit status stands, and one of
  // 0 that yields no options still stops the add as kExitUsage.
  if (parsed.options) return 0;
  return parsed.exit_status == 0 ? kExitUsage : parsed.exit_status;
}

// An empty ProgramPath leaves the bare name "shoulu" in the unit's command.
std::string ProgramOrName() {
  const std::string program = ProgramPath();
  return program.empty() ? "shoulu" : program;
}

int Add(const std::string& name, AddFlags flags, std::vector<std::string> words) {
  if (!IsScheduleName(name)) {
    return UsageError("add '" + name +
                      "': a name holds only the letters a-z and A-Z, digits, '-' and '_'");
  }
  // The words are what CLI11 did not parse, so own flags given after the first unknown word are
  // still among them.
  if (const std::optional<std::string> error = TakeOwnFlags(words, flags)) {
    return UsageError("add " + *error);
  }
  if (flags.every.empty()) return UsageError("add: --every is required (1d, 12h, 1w, 30m …)");
  const EveryParsed every = ParseEvery(flags.every);
  // ParseEvery's error already starts with "--every …", so only "add " is put before it.
  if (!every.every) return UsageError("add " + every.error);
  if (flags.output_dir.empty()) {
    return UsageError("add: --output-dir DIR is required: each run writes a dated file there");
  }
  if (flags.format != "csv" && flags.format != "xlsx" && flags.format != "jsonl") {
    return UsageError("add --format " + flags.format + ": not one of csv, xlsx, jsonl");
  }
  std::string input;
  if (const std::optional<std::string> error = PrepareRunFlags(words, input)) {
    return UsageError(*error);
  }
  // Found missing now, not at each run.
  if (::access(input.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "shoulu: schedule add --input %s: %s\n", input.c_str(),
                 std::strerror(errno));
    return kExitNoInput;
  }
  // The unit's command and the check below both get the absolute folder.
  const std::string output_dir = Absolute(flags.output_dir);
  if (const int status = CheckRunFlags(words, output_dir + "/" + name + "." + flags.format)) {
    return status;
  }

  const std::filesystem::path folder = UserUnitFolder();
  std::error_code failed;
  // With an error_code, exists gives false when it fails, so a folder that cannot be read counts
  // as holding no schedule. Either unit file alone counts as a schedule of that name.
  const bool exists = std::filesystem::exists(folder / TimerUnitName(name), failed) ||
                      std::filesystem::exists(folder / ServiceUnitName(name), failed);
  if (exists && !flags.replace) {
    return UsageError("add " + name + ": a schedule of that name is there (" +
                      (folder / TimerUnitName(name)).string() +
                      "); --replace writes it anew, 'shoulu schedule remove " + name +
                      "' takes it away");
  }
  // The folder is made before the units are written, so a folder that cannot be made leaves no new
  // unit files behind.
  std::filesystem::create_directories(output_dir, failed);
  if (failed) {
    std::fprintf(stderr, "shoulu: schedule add --output-dir %s: %s\n", output_dir.c_str(),
                 failed.message().c_str());
    return kExitCannotCreate;
  }

  // The calendar is anchored at this moment in local time: added at 07:15 with 1d, the runs come
  // at 07:15 each day.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // TakeOwnFlags removed every "--" from the run's words, so the "--" here is the first one and
  // Run splits at it: schedule flags before, run flags after.
  ScheduleUnits units{.name = name,
                      .every = *every.every,
                      .calendar = CalendarOf(*every.every, local),
                      .command = {ProgramOrName(), "schedule", "run", name, "--output-dir",
                                  output_dir, "--format", flags.format, "--"}};
  units.command.insert(units.command.end(), words.begin(), words.end());
  if (const std::optional<std::string> error = WriteScheduleUnits(folder, units)) {
    std::fprintf(stderr, "shoulu: schedule add %s: %s\n", name.c_str(), error->c_str());
    return kExitCannotCreate;
  }

  // Without a user manager, the crontab line alone goes to standard output, and the explanation
  // goes to standard error.
  if (!UserManagerRuns()) {
    // The units stay as the schedule's record, for list and remove; cron starts the runs.
    const std::string instead =
        exists ? ", in place of its earlier line (the one ending in '# shoulu-" + name + "')" : "";
    std::printf("%s %s # shoulu-%s\n", CronTimesOf(*every.every, local).c_str(),
                QuoteForCrontab(units.command).c_str(), name.c_str());
    std::fprintf(stderr,
                 "shoulu: schedule %s: no systemd user manager runs here, so the timer was "
                 "written but not enabled (%s); add the line above to your crontab "
                 "('crontab -e') to start the runs%s\n",
                 name.c_str(), (folder / TimerUnitName(name)).c_str(), instead.c_str());
    // The units are written and the cron line is given, so this ends as success.
    return kExitAllPages;
  }
  const std::string timer = TimerUnitName(name);
  // Because of &&, enable runs only when daemon-reload succeeded.
  bool enabled = UserSystemctl({"daemon-reload"}, true).exit_status == 0 &&
                 UserSystemctl({"enable", "--now", timer}, true).exit_status == 0;
  // A timer already running keeps its old times until it is started anew.
  if (enabled && exists) enabled = UserSystemctl({"restart", timer}, true).exit_status == 0;
  if (!enabled) {
    std::fprintf(stderr, "shoulu: schedule %s: written, but systemctl --user could not enable %s\n",
                 name.c_str(), timer.c_str());
    return kExitCannotCreate;
  }
  // The next run is shown only when systemd reports one; otherwise the line ends after "enabled".
  const std::optional<std::string> next = NextRunOf(timer);
  std::fprintf(stderr, "shoulu: schedule %s: every %s, %s enabled%s%s\n", name.c_str(),
               every.every->Text().c_str(), timer.c_str(), next ? "; next run " : "",
               next ? next->c_str() : "");
  return kExitAllPages;
}

int List() {
  // Schedules are read from the unit files, so one that cron starts is listed too, with "-" as its
  // next run, since only a user manager is asked for that.
  const std::vector<ScheduleOnDisk> schedules = ReadSchedules(UserUnitFolder());
  if (schedules.empty()) {
    std::fprintf(stderr, "shoulu: no scheduled runs in %s\n", UserUnitFolder().c_str());
    return kExitAllPages;
  }
  const bool manager = UserManagerRuns();
  // Tab-separated with a header row on standard output; the empty case above writes only to
  // standard error, so standard output stays empty.
  std::printf("name\tevery\tnext run\tcommand\n");
  for (const ScheduleOnDisk& schedule : schedules) {
    const std::optional<std::string> next =
        manager ? NextRunOf(TimerUnitName(schedule.name)) : std::nullopt;
    std::printf("%s\t%s\t%s\t%s\n", schedule.name.c_str(), schedule.every.c_str(),
                next ? next->c_str() : "-", schedule.exec_start.c_str());
  }
  return kExitAllPages;
}

int Remove(const std::string& name) {
  if (!IsScheduleName(name)) {
    return UsageError("remove '" + name +
                      "': a name holds only the letters a-z and A-Z, digits, '-' and '_'");
  }
  const std::filesystem::path folder = UserUnitFolder();
  const std::filesystem::path timer = folder / TimerUnitName(name);
  const std::filesystem::path service = folder / ServiceUnitName(name);
  std::error_code failed;
  // Either unit file alone is enough to go on; removing the other one, already absent, reports no
  // error.
  if (!std::filesystem::exists(timer, failed) && !std::filesystem::exists(service, failed)) {
    return UsageError("remove " + name + ": no schedule of that name ('shoulu schedule list' " +
                      "shows them)");
  }
  const bool manager = UserManagerRuns();
  // The timer is disabled before its file goes. The result is not checked, so a timer that systemd
  // does not know still lets the files be removed.
  if (manager) UserSystemctl({"disable", "--now", TimerUnitName(name)}, true);
  std::filesystem::remove(timer, failed);
  std::filesystem::remove(service, failed);
  if (failed) {
    std::fprintf(stderr, "shoulu: schedule remove %s: %s\n", name.c_str(),
                 failed.message().c_str());
    return kExitCannotCreate;
  }
  if (manager) {
    // Reloading after the removal makes the manager drop the deleted units.
    UserSystemctl({"daemon-reload"}, true);
    std::fprintf(stderr, "shoulu: schedule %s: disabled and removed\n", name.c_str());
  } else {
    std::fprintf(stderr,
                 "shoulu: schedule %s: removed; take its line ('# shoulu-%s' at its end) out of "
                 "your crontab ('crontab -e') too\n",
                 name.c_str(), name.c_str());
  }
  return kExitAllPages;
}

int Run(const std::string& name, std::vector<std::string> words) {
  // The schedule's flags, then "--" and the run's, taken as they are.
  const auto split = std::find(words.begin(), words.end(), "--");
  std::vector<std::string> own(words.begin(), split);
  std::vector<std::string> run_flags(split == words.end() ? split : split + 1, words.end());
  AddFlags flags;
  if (const std::optional<std::string> error = TakeOwnFlags(own, flags)) {
    return UsageError("run " + *error);
  }
  // Anything left after the own flags are taken is refused, so a run flag placed before "--" is
  // not dropped unseen.
  if (!own.empty()) return UsageError("run " + own.front() + ": the run's flags follow --");
  if (!IsScheduleName(name) || flags.output_dir.empty()) {
    return UsageError("run " + name + ": give the name and --output-dir as 'schedule add' wrote");
  }
  // Stop signals are blocked before the watcher starts. SIGPIPE is ignored, so writing to a closed
  // pipe gives a write error instead of ending the process.
  BlockStopSignals();
  std::signal(SIGPIPE, SIG_IGN);
  std::stop_source stop;
  // The watcher lives until RunScheduled returns and holds the source whose token the run is
  // given.
  StopOnSignals watcher(stop);
  return RunScheduled({.name = name,
                       .output_folder = flags.output_dir,
                       .format = flags.format,
                       .run_flags = std::move(run_flags),
                       .program = ProgramOrName()},
                      stop.get_token());
}

}  // namespace

int RunScheduleCommand(int argc, char** argv) {
  CLI::App app{
      "Runs started by a systemd user timer, every day, hour or week; where no user\n"
      "manager runs, the crontab line to add is printed instead.",
      "shoulu schedule"};
  // Exactly one subcommand must be given; otherwise CLI11 throws a parse error, which goes to
  // UsageError.
  app.require_subcommand(1);
  std::string name;
  // name and flags are shared: add, remove and run each fill name, and only add's options fill
  // flags.
  AddFlags flags;
  CLI::App* add =
      app.add_subcommand("add", "Write a timer that runs shoulu with the run flags given");
  add->footer(
      "Every other flag is the run's: --input FILE (required) and the others 'shoulu --help'\n"
      "lists, but --output. Each run writes DIR/NAME-2026-12-14T0700.csv (or .xlsx, .jsonl),\n"
      "never over an earlier file.");
  add->add_option("NAME", name, "Letters, digits, - and _")->required();
  add->add_option("--every", flags.every, "1d, 12h, 1w, <N>m, <N>h or <N>d (required)")
      ->type_name("PERIOD");
  add->add_option("--output-dir", flags.output_dir,
                  "Folder of the dated outputs NAME-2026-12-14T0700.csv (required)")
      ->type_name("DIR");
  add->add_option("--format", flags.format, "The outputs' format (default csv)")
      ->type_name("csv|xlsx|jsonl");
  add->add_flag("--replace", flags.replace, "Write a schedule of the same name anew");
  // prefix_command stops CLI11 at the first word it does not know and keeps the rest for
  // remaining(), which is why Add still looks there for its own flags.
  add->prefix_command();
  CLI::App* list = app.add_subcommand("list", "The schedules: name, period, next run, command");
  CLI::App* remove = app.add_subcommand("remove", "Disable a schedule and delete its units");
  remove->add_option("NAME", name)->required();
  CLI::App* run = app.add_subcommand("run", "One run of a schedule, as its timer starts it");
  run->add_option("NAME", name)->required();
  run->footer(
      "Usage: shoulu schedule run NAME --output-dir DIR [--format csv|xlsx|jsonl] -- "
      "RUN FLAGS…");
  // run declares no options, so every word after NAME goes to remaining() for Run to split.
  run->prefix_command();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // get_subcommands() holds the parsed subcommand, so help asked for after one shows that
    // subcommand's help, titled "shoulu schedule".
    const std::string help = app.get_subcommands().empty()
                                 ? app.help()
                                 : app.get_subcommands().front()->help("shoulu schedule");
    std::fputs(help.c_str(), stdout);
    return kExitAllPages;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }
  if (add->parsed()) return Add(name, flags, add->remaining());
  if (list->parsed()) return List();
  if (remove->parsed()) return Remove(name);
  // With exactly one subcommand required, run is the only case left.
  return Run(name, run->remaining());
}

}  // namespace app::cli
