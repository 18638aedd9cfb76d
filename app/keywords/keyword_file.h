#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Past these a keyword file is refused (one line on standard error names the limit): no list a
// person keeps comes near them, and they keep an import's memory within a few times the list's.
inline constexpr std::uint64_t kKeywordFileLimit = std::uint64_t{256} << 20;
inline constexpr std::size_t kKeywordRowLimit = 1'000'000;
// A line's bytes in the file, its line end aside.
inline constexpr std::size_t kKeywordLineLimit = 4096;

enum class KeywordFileStatus {
  read,
  not_a_regular_file,  // a folder, FIFO or device: never opened for reading
  unreadable,          // missing, vanished or not permitted
  too_large,           // larger than kKeywordFileLimit
  not_text,            // zero bytes outside a UTF-16 text: a picture, a program
  too_many_rows,       // more than kKeywordRowLimit lines
  line_too_long,       // a line longer than kKeywordLineLimit bytes
  changed,             // the file changed between the two readings
};

struct KeywordFile {
  KeywordFileStatus status = KeywordFileStatus::unreadable;
  // One keyword a line, in program text; empty unless read.
  std::vector<std::string> keywords{};
};

// Reads a keyword file as the import takes it: once to learn its encoding, lines and bounds
// without keeping its text, once more to take its keywords. Never holds the whole file. A
// refusal other than a missing or non-regular file is one line on standard error.
KeywordFile ReadKeywordFile(const std::string& path);

// The keywords of a keyword file's bytes, as ReadKeywordFile takes them. The encoding: a
// byte-order mark of UTF-8 or UTF-16 (either order) decides; otherwise a text with a zero byte
// is no text and gives none; otherwise a text that is strict UTF-8 throughout with at least one
// multi-byte sequence is UTF-8, anything else program text (GB18030, code page 936). Lines end
// at CR LF, LF or a lone CR (an empty line between two ends stays, an end at the very end adds
// none); each is trimmed of ASCII and full-width spaces at both ends (tabs stay). A text past
// the row or line bounds gives none.
std::vector<std::string> KeywordsOfText(std::string_view bytes);

// A program text without leading and trailing ASCII and full-width spaces.
std::string_view TrimKeywordSpaces(std::string_view text);

}  // namespace app
