/*
 * Turns pieces of HTML into the text they show. ShownText strips tags, then Unescape replaces
 * character references through TakeReference and AppendUtf8, and Tidy folds blanks; AttributeText
 * skips the tag step. Because unescaping comes after the tags are gone, "&lt;b&gt;" ends as the
 * text "<b>" and is not taken for a tag.
 */
#include "app/search/page_text.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace app {
namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
  // NUL, values past U+10FFFF and surrogates become U+FFFD; 0x4E2D takes the three-byte branch and
  // gives E4 B8 AD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character reference at `text[at]` ("&..."): appended to `out`, answering how many bytes
// it took; 0 when it is none this reader knows (the "&" then stands as it is).
std::size_t TakeReference(std::string_view text, std::size_t at, std::string& out) {
  const std::size_t end = text.find(';', at);
  // The ';' must lie within ten bytes of the '&', so "&amp;" counts, but a stray "&" far from any
  // ';' stays as text.
  if (end == std::string_view::npos || end - at > 10) return 0;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  struct Named {
    std::string_view name;
    std::string_view text;
  };
  static constexpr std::array<Named, 6> kNamed = {
      {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
  for (const Named& named : kNamed) {
    if (name == named.name) {
      out += named.text;
      return end - at + 1;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return 0;
    char* stop = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // Every digit must be used, so "&#12a;" and "&#x;" stay as written; a value past U+10FFFF,
    // including one too large for strtoul, becomes U+FFFD.
    if (*stop != '\0') return 0;
    AppendUtf8(out, code > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(code));
    return end - at + 1;
  }
  return 0;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Blank runs made one space, the ends trimmed.
std::string Tidy(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (IsBlank(c)) {
      // A blank sets the flag only after some text, and the space is written only before the next
      // non-blank, so "  a \n b  " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (const std::size_t taken = TakeReference(text, i, out); taken > 0) {
        // Skipping the whole reference keeps its output from being read again: "&amp;lt;" gives
        // "&lt;", not "<".
        i += taken - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string ShownText(std::string_view html) {
  // A piece that begins inside a tag ("<h3" given as the marker) starts after that tag.
  const std::size_t close = html.find('>');
  // Only a '>' with no '<' before it marks a piece begun inside a tag: " class=x>Title</h3>" gives
  // "Title".
  if (close != std::string_view::npos &&
      html.substr(0, close).find('<') == std::string_view::npos) {
    html.remove_prefix(close + 1);
  }
  std::string text;
  text.reserve(html.size());
  bool in_tag = false;
  for (const char c : html) {
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
    } else {
      text += c;
    }
  }
  return Tidy(Unescape(text));
}

std::string AttributeText(std::string_view value) {
  return Tidy(Unescape(value));
}

}  // namespace app
