/*
 * Builds the JSON Lines export. JsonlLine turns one row into one object, and WriteJsonlRows
 * gathers lines in a buffer and writes them to a descriptor through WriteAllBytes. Keyword and
 * count text arrive in code page 936 and become UTF-8 only when written as JSON strings, while
 * exact digits pass through as numbers. With more than one engine each field becomes an object
 * keyed by engine name, filled first from the row's own fields and then from its `more` cells.
 * Otherwise the row's own fields are written flat.
 */
#include "app/keywords/export_jsonl.h"

#include <cstdio>

#include "app/journal/count_change.h"
#include "app/keywords/export_cells.h"
#include "app/keywords/export_writers.h"
#include "web/code_page_text.h"

namespace app {
namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// An exact number as its digits, other text as a string, nothing as null.
void AppendNumberOrText(std::string& out, std::string_view text) {
  // Empty text means there is no value and becomes null, not an empty string.
  if (text.empty()) {
    out += "null";
  } else if (ExactNumber(text)) {
    // Digits are the same bytes in code page 936 and in UTF-8, so they are copied without
    // conversion.
    out += text;
  } else {
    AppendJsonString(out, web::GbkToUtf8(text));
  }
}

// An HTTP status, or null when no answer came; a reason, or null when there is none.
void AppendStatus(std::string& out, int http_status) {
  // A status of 0 stands for no answer.
  out += http_status != 0 ? std::to_string(http_status) : std::string("null");
}
void AppendReason(std::string& out, const std::string& reason) {
  if (reason.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, reason);
  }
}

// Whether a page is indexed: true, false, or null when it is not known.
void AppendIndexed(std::string& out, RowOutcome outcome) {
  if (outcome == RowOutcome::indexed) {
    out += "true";
  } else if (outcome == RowOutcome::not_indexed) {
    out += "false";
  } else {
    out += "null";
  }
}

// A number, or null when there is none.
void AppendNumber(std::string& out, std::optional<std::int64_t> number) {
  out += number ? std::to_string(*number) : std::string("null");
}

// The change of a count since its previous counted result; none without a count now or before.
std::optional<std::int64_t> Change(const EngineCell& cell) {
  // Example: a count "1234" read now and a previous 1200 give 34; if either side is missing the
  // result is none, written as null.
  const std::optional<std::int64_t> now = CountedNumber(cell.outcome, cell.count);
  if (!now || !cell.previous) return std::nullopt;
  return *now - *cell.previous;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string quoted;
  AppendJsonString(quoted, utf8);
  return quoted;
}

std::string JsonlLine(const ExportRow& row, std::span<const ExportEngine> engines,
                      ExportColumns columns) {
  std::string line = "{\"id\":";
  AppendNumberOrText(line, row.id);
  line += ",\"keyword\":";
  AppendJsonString(line, web::GbkToUtf8(row.keyword));
  // One engine or none keeps the flat fields written further down.
  if (engines.size() > 1) {
    const auto cell = [&row](std::size_t e) {
      if (e == 0)
        return EngineCell{.count = row.count,
                          .outcome = row.outcome,
                          .answer = row.answer,
                          .previous = row.previous};
      // An engine beyond the row's `more` cells gets an empty cell, written as nulls plus its
      // status word.
      return e - 1 < row.more.size() ? row.more[e - 1] : EngineCell{};
    };
    // ,"<key>":{"baidu":…,"sogou":…}, one value per engine.
    const auto keyed = [&line, engines, &cell](std::string_view key, const auto& append_value) {
      line += ",\"";
      line += key;
      line += "\":{";
      for (std::size_t e = 0; e < engines.size(); ++e) {
        if (e > 0) line += ',';
        AppendJsonString(line, engines[e].name);
        line += ':';
        append_value(cell(e));
      }
      line += '}';
    };
    if (columns.pages) {
      keyed("indexed", [&line](const EngineCell& c) { AppendIndexed(line, c.outcome); });
      keyed("titles", [&line](const EngineCell& c) { AppendReason(line, c.answer.title); });
      keyed("shown_addresses",
            [&line](const EngineCell& c) { AppendReason(line, c.answer.shown_address); });
    } else {
      keyed("counts", [&line](const EngineCell& c) { AppendNumberOrText(line, c.count); });
    }
    // Previous and change go with counts only; a list of pages has neither.
    if (columns.change && !columns.pages) {
      keyed("previous", [&line](const EngineCell& c) { AppendNumber(line, c.previous); });
      keyed("changes", [&line](const EngineCell& c) { AppendNumber(line, Change(c)); });
    }
    keyed("statuses",
          [&line](const EngineCell& c) { AppendJsonString(line, OutcomeWord(c.outcome)); });
    keyed("http_statuses",
          [&line](const EngineCell& c) { AppendStatus(line, c.answer.http_status); });
    keyed("reasons", [&line](const EngineCell& c) { AppendReason(line, c.answer.reason); });
    line += "}\n";
    return line;
  }
  if (columns.pages) {
    line += ",\"indexed\":";
    AppendIndexed(line, row.outcome);
    line += ",\"title\":";
    AppendReason(line, row.answer.title);
    line += ",\"shown_address\":";
    AppendReason(line, row.answer.shown_address);
  } else {
    line += ",\"count\":";
    AppendNumberOrText(line, row.count);
  }
  if (columns.change && !columns.pages) {
    // Change reads only the count, the outcome and the previous value, so the answer is left out
    // here.
    const EngineCell first{.count = row.count, .outcome = row.outcome, .previous = row.previous};
    line += ",\"previous\":";
    AppendNumber(line, row.previous);
    line += ",\"change\":";
    AppendNumber(line, Change(first));
  }
  line += ",\"status\":";
  AppendJsonString(line, OutcomeWord(row.outcome));
  line += ",\"http_status\":";
  AppendStatus(line, row.answer.http_status);
  line += ",\"reason\":";
  AppendReason(line, row.answer.reason);
  line += "}\n";
  return line;
}

bool WriteJsonlRows(std::span<const ExportRow> rows, int fd, std::string& message,
                    std::span<const ExportEngine> engines, ExportColumns columns) {
  std::string buffer;
  for (const ExportRow& row : rows) {
    buffer += JsonlLine(row, engines, columns);
    // Lines are flushed each time the buffer reaches 1 MiB (1,048,576 bytes), which bounds memory
    // for long lists. A failed write stops the export there, and the chunks written before it stay
    // in the file.
    if (buffer.size() >= (std::size_t{1} << 20)) {
      if (!WriteAllBytes(fd, buffer, message)) return false;
      buffer.clear();
    }
  }
  // The remainder goes out at the end. With no rows nothing is written and the call still
  // succeeds.
  return WriteAllBytes(fd, buffer, message);
}

}  // namespace app
