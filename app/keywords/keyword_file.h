#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Past this size a keyword file is refused: it would not fit a keyword list any person keeps,
// and reading it would only hold the window up.
inline constexpr std::uint64_t kKeywordFileLimit = std::uint64_t{256} << 20;

enum class KeywordFileStatus {
  read,
  not_a_regular_file,  // a folder, FIFO or device: never opened for reading
  unreadable,          // missing, vanished or not permitted
  too_large,           // larger than kKeywordFileLimit (one line on standard error)
};

struct KeywordFileText {
  KeywordFileStatus status = KeywordFileStatus::unreadable;
  // The file's bytes up to its first zero byte; empty unless read.
  std::string text{};
};

// Reads a keyword file as the import takes it.
KeywordFileText ReadKeywordFileText(const std::string& path);

// The keywords of a keyword file's text, in code page 936: a text taken as UTF-8 is converted
// (a leading byte-order mark dropped, which code page 936 cannot hold), split at every CR LF
// (an empty piece between two separators stays, a separator at the very end adds none), and
// each piece trimmed of ASCII spaces and full-width spaces at both ends (tabs stay).
std::vector<std::string> KeywordsOfText(std::string_view text);

// The pieces of a text between CR LF separators, as KeywordsOfText splits it.
std::vector<std::string_view> SplitAtCrLf(std::string_view text);

// A code page 936 text without leading and trailing ASCII and full-width spaces.
std::string_view TrimKeywordSpaces(std::string_view text);

}  // namespace app
