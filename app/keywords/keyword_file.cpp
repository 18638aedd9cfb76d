#include "app/keywords/keyword_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/keywords/utf8_text.h"
#include "platform/os/unique_fd.h"

namespace app {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";  // in code page 936

bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// The length of the code page 936 character at `at`: a lead byte with a byte after it makes
// two, anything else one.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool IsSpaceAt(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 1) return text[at] == ' ';
  return text.substr(at, 2) == kFullWidthSpace;
}

KeywordFileText Refused(KeywordFileStatus status) {
  return KeywordFileText{.status = status, .text = {}};
}

void ReportTooLarge(const std::string& path) {
  std::fprintf(stderr, "shoulu: %s is larger than %llu MiB and is not imported\n", path.c_str(),
               static_cast<unsigned long long>(kKeywordFileLimit >> 20));
}

}  // namespace

KeywordFileText ReadKeywordFileText(const std::string& path) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return Refused(KeywordFileStatus::unreadable);
  if (!S_ISREG(before.st_mode)) return Refused(KeywordFileStatus::not_a_regular_file);
  if (static_cast<std::uint64_t>(before.st_size) > kKeywordFileLimit) {
    ReportTooLarge(path);
    return Refused(KeywordFileStatus::too_large);
  }
  // Non-blocking, so a FIFO put in the file's place after the look above cannot hang the open;
  // what was opened is checked to be that same regular file.
  platform::os::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return Refused(KeywordFileStatus::unreadable);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return Refused(KeywordFileStatus::unreadable);
  if (!S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
      opened.st_ino != before.st_ino) {
    return Refused(KeywordFileStatus::not_a_regular_file);
  }

  KeywordFileText result{.status = KeywordFileStatus::read, .text = {}};
  std::string& text = result.text;
  // Reserved, not filled: a large file that starts with a zero byte costs one small read.
  text.reserve(static_cast<std::size_t>(opened.st_size) + 1);
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (;;) {
    const std::size_t filled = text.size();
    if (filled > kKeywordFileLimit) {
      // The file grew while it was read.
      ReportTooLarge(path);
      return Refused(KeywordFileStatus::too_large);
    }
    const std::size_t room =
        text.capacity() > filled ? std::min(text.capacity() - filled, kChunk) : kChunk;
    text.resize(filled + room);
    const ssize_t n = ::read(file.get(), text.data() + filled, room);
    if (n < 0 && errno == EINTR) {
      text.resize(filled);
      continue;
    }
    if (n < 0) return Refused(KeywordFileStatus::unreadable);
    const auto got = static_cast<std::size_t>(n);
    const void* zero = std::memchr(text.data() + filled, '\0', got);
    if (zero != nullptr) {
      text.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
      break;
    }
    text.resize(filled + got);
    if (got == 0) break;
  }
  return result;
}

std::vector<std::string_view> SplitAtCrLf(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t separator = text.find("\r\n", start);
    if (separator == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, separator - start));
    start = separator + 2;
  }
  return pieces;
}

std::string_view TrimKeywordSpaces(std::string_view text) {
  // Walked character by character, so the second byte of a character is never taken for the
  // start of a full-width space.
  std::size_t first = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    if (!IsSpaceAt(text, at, length)) {
      if (first == text.size()) first = at;
      end = at + length;
    }
    at += length;
  }
  if (first == text.size()) return {};
  return text.substr(first, end - first);
}

std::vector<std::string> KeywordsOfText(std::string_view text) {
  std::string converted;
  if (IsUtf8Text(text)) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    converted = Utf8BytesToGbk(text);
    text = converted;
  }
  std::vector<std::string> keywords;
  for (std::string_view piece : SplitAtCrLf(text)) {
    keywords.emplace_back(TrimKeywordSpaces(piece));
  }
  return keywords;
}

}  // namespace app
