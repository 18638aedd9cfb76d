/*
 * Quotes a command's words for two readers: systemd's ExecStart= and the shell that cron starts.
 * Both go through Join, which puts one space between words, and both leave a word as it is when
 * IsPlain accepts it, so plain words read the same in a unit and in a crontab line.
 */
#include "app/cli/cli_schedule_quoting.h"

#include <cstdio>
#include <string_view>

namespace app::cli {
namespace {

bool IsPlain(std::string_view word) {
  // An empty word is quoted, so it stays a word on the line.
  if (word.empty()) return false;
  for (const char c : word) {
    // Bytes of 0x80 and above pass, so UTF-8 text stays unquoted.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') ||
                       std::string_view("_-+=:,./@").find(c) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

std::string ExecStartWord(std::string_view word) {
  if (IsPlain(word)) return std::string(word);
  std::string quoted = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      case '$':
        quoted += "$$";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // The remaining control bytes become \xNN; for example, byte 0x01 is written as \x01.
        if (byte < 0x20 || byte == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02x", byte);
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

std::string ShellWord(std::string_view word) {
  if (IsPlain(word)) return std::string(word);
  // cron reads % before the shell does, quotes or not: each is escaped outside the quotes,
  // where no backslash of the word stands before it.
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // A quote closes the single quotes, adds an escaped quote and reopens them: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else if (c == '%') {
      quoted += "'\\%'";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

template <typename Quote>
std::string Join(const std::vector<std::string>& words, Quote quote) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += quote(word);
  }
  return line;
}

}  // namespace

std::string QuoteForExecStart(const std::vector<std::string>& words) {
  return Join(words, ExecStartWord);
}

std::string QuoteForCrontab(const std::vector<std::string>& words) {
  return Join(words, ShellWord);
}

}  // namespace app::cli
