/*
 * Names the exit statuses the command line returns and pairs each with the sentence that explains
 * it, in the order help prints them. The run's main path and the history subcommand both return
 * these constants.
 */
#pragma once

#include <string_view>

namespace app::cli {

// Exit statuses of the command line.
inline constexpr int kExitAllPages = 0;
// No status is defined between 0 and 2.
inline constexpr int kExitSomeFailed = 2;
inline constexpr int kExitHalted = 3;
// The run's main path raises 0 or 2 to this status when a count fell past the --alert-drop
// percentage; a halt, an interruption or a write error keeps its own status.
inline constexpr int kExitDropAlert = 4;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoInput = 66;
inline constexpr int kExitCannotCreate = 73;
inline constexpr int kExitWriteError = 74;
inline constexpr int kExitProxyUnusable = 78;
// ExitStatusOf checks a signal before any other end of the run, so an interrupted run reports this
// status even if it also halted; a later write error still replaces it with 74.
inline constexpr int kExitInterrupted = 130;

// What each status means, in this order: --help prints this list, and the README's and the
// manual page's lists say the same words (the command line's test compares them).
struct ExitStatusMeaning {
  int status;
  // Each meaning is a string literal, so the view stays valid for the whole program.
  std::string_view meaning;
};
// The rows refer to the constants above, so a changed value shows up in the table without editing
// its text.
inline constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {kExitAllPages, "every row got a page (a count, a page saying 0, or a page without one)"},
    {kExitSomeFailed,
     "some rows failed (blocked, still a security page, timed out, no page, a server error), or "
     "one engine halted on pages it could not read while another finished"},
    {kExitHalted,
     "the run halted on blocks, on an outage that outlasted its waits, because no egress of the "
     "proxy list remained, or because every engine's pages could not be read"},
    {kExitDropAlert,
     "with --alert-drop, a count fell by more than the percentage since its keyword's previous "
     "counted result (the keywords are named on standard error); it wins over 0 and 2"},
    {kExitUsage, "usage error; the message names the flag and its value"},
    {kExitNoInput, "the input cannot be read"},
    {kExitCannotCreate,
     "the output cannot be created, or names something other than a file, a named pipe or a "
     "character device"},
    {kExitWriteError, "an error while writing the output (a reader of the pipe gone too)"},
    {kExitProxyUnusable,
     "the proxy list cannot be read or has bad lines, or a proxy variable is unusable; nothing "
     "was sent"},
    {kExitInterrupted,
     "interrupted by SIGINT, SIGTERM or SIGHUP: nothing more goes on the wire, and the output "
     "holds every row, 未查询 where a row was not asked"},
};

}  // namespace app::cli
