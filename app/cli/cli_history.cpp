/*
 * Implements the history subcommand: it parses flags into a journal filter, an optional local-day
 * start and an output format, then opens the journal at its default path and streams each point to
 * standard output as CSV or JSON lines. RunHistory expects one series' points (keyword, template,
 * engine) to arrive together. It remembers the series' last counted number, so each line's change
 * is measured from that point even when --since hides it. Output is buffered and flushed about
 * every mebibyte. Read failures return 66, and write failures return 74.
 */
#include "app/cli/cli_history.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "app/cli/cli_exit_status.h"
#include "app/journal/count_change.h"
#include "app/journal/journal.h"
#include "app/journal/journal_history.h"
#include "app/keywords/export_cells.h"
#include "app/keywords/export_jsonl.h"
#include "app/keywords/export_writers.h"
#include "app/search/engine_catalog.h"
#include "web/code_page_text.h"

namespace app::cli {
namespace {

enum class HistoryFormat { csv, jsonl };

struct HistoryOptions {
  HistoryFilter filter;
  // This is kept apart from the filter and applied while printing, so points before the day still
  // arrive and feed the change of later points.
  std::optional<std::int64_t> since_unix_ms;
  HistoryFormat format = HistoryFormat::csv;
};

// Returns kExitUsage so a caller can set its status and print the message in one assignment.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "shoulu history: %s\nTry 'shoulu history --help' for the flags.\n",
               message.c_str());
  return kExitUsage;
}

// YYYY-MM-DD, the start of that day in local time.
std::optional<std::int64_t> DayStartUnixMs(const std::string& text) {
  std::tm day{};
  int year = 0, month = 0, mday = 0;
  char rest = 0;
  // The trailing %c makes sscanf return 4 when anything follows the date. The size check rejects
  // short forms like "2026-1-5", which would otherwise parse with 3 fields.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &mday, &rest) != 3 ||
      text.size() != 10 || month < 1 || month > 12 || mday < 1 || mday > 31) {
    return std::nullopt;
  }
  day.tm_year = year - 1900;
  day.tm_mon = month - 1;
  day.tm_mday = mday;
  // Setting this to -1 lets mktime decide whether daylight saving is in force on that day.
  day.tm_isdst = -1;
  const std::time_t start = std::mktime(&day);
  // mktime carries 31 February into March: such a day is none.
  if (start == static_cast<std::time_t>(-1) || day.tm_mday != mday) return std::nullopt;
  return static_cast<std::int64_t>(start) * 1000;
}

// The local time of a point as ISO 8601 with its offset: 2026-12-14T15:17:26+08:00.
std::string LocalTimeText(std::int64_t unix_ms) {
  // Integer division drops the milliseconds, so the stamp is to the second.
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string stamp = text;
  // strftime's %z gives "+0800"; inserting before the last two characters turns it into "+08:00".
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
  return stamp;
}

// On nullopt, status holds what to exit with: 0 after help was printed, or 64 after a usage
// message.
std::optional<HistoryOptions> ParseHistoryArguments(int argc, char** argv, int& status) {
  CLI::App app{
      "Prints every count the run journal keeps of the keywords, from all runs: a\n"
      "keyword's points (per query template and engine) together, oldest first. The\n"
      "journal keeps each series' last 1000 points, and one a week before them.",
      "shoulu history"};
  app.get_formatter()->column_width(28);
  std::string keyword, query_template, engines, since, format = "csv";
  bool has_template = false;
  app.add_option("--keyword", keyword, "Only this keyword's points (as written in the list)")
      ->type_name("TEXT");
  app.add_option("--template", query_template,
                 "Only points asked with this query template, e.g. site:{keyword}")
      ->type_name("TEXT")
      ->each([&has_template](const std::string&) { has_template = true; });
  app.add_option("--engines", engines, "Only these engines' points (default: every engine)")
      ->type_name("NAME,...");
  app.add_option("--since", since, "Only points from the start of this local day on")
      ->type_name("YYYY-MM-DD");
  app.add_option("--format", format,
                 "csv: time, keyword, template, engine, count, change, status and run; jsonl: "
                 "one JSON object a point")
      ->type_name("csv|jsonl")
      ->default_str("csv");
  // These are the only statuses RunHistory returns; keep this text in step with it.
  app.footer(
      "Exit status:\n    0  the points were printed (none, when the journal has none)\n"
      "   64  usage error\n   66  the journal cannot be read\n"
      "   74  an error while writing standard output\n");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    status = kExitAllPages;
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    status = UsageError(error.what());
    return std::nullopt;
  }
  HistoryOptions options;
  // The keyword is converted to code page 936, in which the journal keeps keywords.
  if (!keyword.empty()) options.filter.keyword = web::Utf8ToGbk(keyword);
  if (has_template) options.filter.query_template = query_template;
  if (!engines.empty()) options.filter.engines = EngineNames(engines);
  if (!since.empty()) {
    options.since_unix_ms = DayStartUnixMs(since);
    if (!options.since_unix_ms) {
      status = UsageError("--since " + since + ": not a date YYYY-MM-DD");
      return std::nullopt;
    }
  }
  if (format == "jsonl") {
    options.format = HistoryFormat::jsonl;
  } else if (format != "csv") {
    status = UsageError("--format " + format + ": not one of csv, jsonl");
    return std::nullopt;
  }
  return options;
}

// A number as JSON, a count that is none as null and one that is no number as a string.
std::string JsonNumberOrText(std::string_view text) {
  if (text.empty()) return "null";
  // Text that ExactNumber accepts is written bare; any other text becomes a JSON string after
  // conversion from code page 936.
  if (ExactNumber(text)) return std::string(text);
  return JsonString(web::GbkToUtf8(text));
}

std::string PointLine(const HistoryPoint& point, std::optional<std::int64_t> previous,
                      HistoryFormat format) {
  const std::optional<std::int64_t> now = CountedNumber(point.outcome, point.count);
  const std::string keyword = web::GbkToUtf8(point.keyword);
  if (format == HistoryFormat::jsonl) {
    // A change is given only when both numbers exist: previous 1200 and now 1150 give -50.
    const bool changed = now && previous;
    return "{\"time\":" + JsonString(LocalTimeText(point.answered_unix_ms)) +
           ",\"keyword\":" + JsonString(keyword) + ",\"template\":" +
           (point.query_template.empty() ? std::string("null") : JsonString(point.query_template)) +
           ",\"engine\":" + JsonString(point.engine) +
           ",\"count\":" + JsonNumberOrText(point.count) +
           ",\"previous\":" + (previous ? std::to_string(*previous) : std::string("null")) +
           ",\"change\":" + (changed ? std::to_string(*now - *previous) : std::string("null")) +
           ",\"status\":" + JsonString(OutcomeWord(point.outcome)) +
           ",\"run\":" + std::to_string(point.run_id) + "}\n";
  }
  // In CSV the change is quoted whenever it contains a comma. Time, status and run id go unquoted,
  // and lines end in CRLF like the header.
  const std::string change = ChangeText(previous, now);
  return LocalTimeText(point.answered_unix_ms) + "," + CsvField(keyword) + "," +
         CsvField(point.query_template) + "," + CsvField(point.engine) + "," +
         CsvField(web::GbkToUtf8(point.count)) + "," +
         (change.find(',') == std::string::npos ? change : '"' + change + '"') + "," +
         std::string(OutcomeWord(point.outcome)) + "," + std::to_string(point.run_id) + "\r\n";
}

}  // namespace

int RunHistory(int argc, char** argv) {
  int status = kExitAllPages;
  const std::optional<HistoryOptions> options = ParseHistoryArguments(argc, argv, status);
  if (!options) return status;

  const std::filesystem::path path = Journal::DefaultPath();
  std::error_code missing;
  // Any error from exists counts as no journal.
  if (!std::filesystem::exists(path, missing)) {
    std::fprintf(stderr, "shoulu history: no journal at \"%s\": nothing was recorded yet\n",
                 path.c_str());
    return kExitNoInput;
  }
  // Opened once, so a file of an older shoulu is brought up to date and keeps history; one a
  // run holds meanwhile is read as it is.
  Journal::Open({.path = path, .on_notice = [](const JournalNotice& notice) {
                   if (notice.fault != JournalFault::in_use) {
                     std::fprintf(stderr, "%s\n", notice.message.c_str());
                   }
                 }});
  std::string error;
  // The history reader opens the same path after Journal::Open has run.
  const std::unique_ptr<JournalHistory> history = JournalHistory::Open(path, error);
  if (!history) {
    std::fprintf(stderr, "shoulu history: the journal \"%s\" cannot be read: %s\n", path.c_str(),
                 error.c_str());
    return kExitNoInput;
  }

  std::string out;
  if (options->format == HistoryFormat::csv) {
    // The CSV header starts with a UTF-8 byte order mark and ends in CRLF. JSON lines get no
    // header.
    out = "\xEF\xBB\xBF时间,关键词,查询模板,引擎,收录量,变化,状态,运行ID\r\n";
  }
  bool written = true;
  std::string message;
  // The change of a point is from the series' counted point before it, printed or not.
  std::tuple<std::string, std::string, std::string> series;
  std::optional<std::int64_t> previous;
  const bool read = history->ForEachPoint(
      options->filter,
      [&](const HistoryPoint& point) {
        // Comparing through std::tie avoids copying the three strings for every point of the same
        // series.
        if (std::tie(point.keyword, point.query_template, point.engine) != series) {
          series = {point.keyword, point.query_template, point.engine};
          previous.reset();
        }
        // The --since cut only decides printing: series tracking above and the previous number
        // below still see every point.
        if (!options->since_unix_ms || point.answered_unix_ms >= *options->since_unix_ms) {
          out += PointLine(point, previous, options->format);
        }
        // Only a counted point updates previous, so a failed point in between does not break the
        // chain: 500, a time-out, then 450 gives the third point a change of -50.
        if (const std::optional<std::int64_t> now = CountedNumber(point.outcome, point.count)) {
          previous = now;
        }
        // Once a write fails, no further write is tried, and the message of that failure is kept.
        if (written && out.size() >= (std::size_t{1} << 20)) {
          written = WriteAllBytes(STDOUT_FILENO, out, message);
          out.clear();
        }
      },
      error);
  // The final flush happens before the read result is checked, so the points read before a read
  // failure still reach the output.
  if (written) written = WriteAllBytes(STDOUT_FILENO, out, message);
  // A read failure is reported ahead of a write failure when both happened.
  if (!read) {
    std::fprintf(stderr, "shoulu history: reading the journal \"%s\" failed: %s\n", path.c_str(),
                 error.c_str());
    return kExitNoInput;
  }
  if (!written) {
    std::fprintf(stderr, "shoulu history: writing standard output failed: %s\n", message.c_str());
    return kExitWriteError;
  }
  return kExitAllPages;
}

}  // namespace app::cli
