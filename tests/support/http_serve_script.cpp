/*
 * Turns the line-based page script into a set of scripted responses, and formats one logged
 * request. ParseServeScript walks the text one line at a time, strips a trailing CR, skips blank
 * and '#' lines, and hands each directive after a 'page' line to Apply, which edits the page being
 * built. That page is filed under its path, or as the fallback for '*', only when the next 'page'
 * line or the end of the text is reached. The first failing line stops parsing, and the error
 * carries that line's number counted from 1.
 */
#include "support/http_serve_script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

// Accepts only a whole non-negative decimal integer: "25" gives 25, while "25ms", "", "-1", "+5"
// and values beyond long long give nothing.
std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The whole file read in binary, or nothing when it cannot be opened; an empty file gives an empty
// string, not nothing.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Applies one directive to the page being read; the error text or empty.
std::string Apply(std::string_view word, std::string_view rest, ScriptedResponse& page,
                  bool& body_started) {
  // The rest of the line is kept as written, inner spaces included, as one header line.
  if (word == "header") {
    page.header_lines.emplace_back(rest);
  } else if (word == "body") {
    // Repeated body lines join with CR LF, so "body a" then "body b" gives "a\r\nb"; body_started
    // is reset for each page, which keeps a separator off the page's first line.
    if (body_started) page.body += "\r\n";
    page.body += rest;
    body_started = true;
  } else if (word == "body-file") {
    // Replaces any body set so far and leaves body_started as it is, so a later body line is
    // appended directly after the file's content when no body line came before.
    auto content = ReadFile(std::string(rest));
    if (!content) return "cannot read " + std::string(rest);
    page.body = *content;
  } else if (word == "chunked") {
    page.chunked = true;
  } else if (word == "close") {
    page.close_connection = true;
  } else if (word == "never-answer") {
    page.never_answer = true;
  } else {
    // Every other word needs a number, and the number is checked before the word, so an unknown
    // word followed by text that is not a number is reported as "expected a number after" that
    // word.
    auto value = Number(rest);
    if (!value) return "expected a number after " + std::string(word);
    if (word == "status")
      page.status = static_cast<int>(*value);
    else if (word == "body-size")
      page.generated_body_size = static_cast<std::size_t>(*value);
    else if (word == "delay-ms")
      page.delay = std::chrono::milliseconds(*value);
    else if (word == "reset-after")
      page.reset_after_body_bytes = static_cast<std::size_t>(*value);
    else if (word == "reset-first")
      page.reset_first = static_cast<int>(*value);
    else
      return "unknown directive " + std::string(word);
  }
  // Empty means success; ParseServeScript treats any non-empty text as the error of the current
  // line.
  return {};
}

}  // namespace

ScriptResult ParseServeScript(std::string_view text) {
  ServeScript script;
  std::optional<std::string> path;
  ScriptedResponse page;
  bool body_started = false;
  // Files the page being built; before the first 'page' line there is no path and nothing is
  // stored. A later page with the same path replaces the earlier one.
  auto finish = [&] {
    if (!path) return;
    if (*path == "*")
      script.fallback = page;
    else
      script.pages[*path] = page;
  };

  // Counts every physical line, blank and comment lines included, so an error names the line as it
  // stands in the script.
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes the rest of the text.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // One trailing CR is removed, so CR LF scripts parse the same as LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    // The word ends at the first space; everything after it, further spaces included, is the
    // argument, which is how a path such as "/s?wd=词 一" keeps its space.
    std::size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (word == "page") {
      finish();
      if (rest.empty())
        return {std::nullopt, "line " + std::to_string(number) + ": page without path"};
      path = std::string(rest);
      // Each page starts from default values, so no directive carries over from one page to the
      // next.
      page = ScriptedResponse{};
      body_started = false;
      continue;
    }
    if (!path) return {std::nullopt, "line " + std::to_string(number) + ": directive before page"};
    std::string error = Apply(word, rest, page, body_started);
    if (!error.empty()) return {std::nullopt, "line " + std::to_string(number) + ": " + error};
  }
  // The last page is filed here, as no later 'page' line closes it.
  finish();
  return {std::move(script), {}};
}

// Uses '\n' line endings and keeps the header lines as received; the body appears only as its
// length, and the closing blank line separates entries in the log.
std::string LogEntry(const RecordedRequest& request) {
  std::string entry = request.request_line + "\n";
  for (const std::string& line : request.header_lines) entry += line + "\n";
  entry += "body-length " + std::to_string(request.body.size()) + "\n\n";
  return entry;
}

}  // namespace test_support
