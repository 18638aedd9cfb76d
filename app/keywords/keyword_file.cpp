#include "app/keywords/keyword_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/keywords/utf8_text.h"
#include "platform/os/unique_fd.h"
#include "platform/text/code_page.h"
#include "platform/text/gb_characters.h"

namespace app {
namespace {

namespace text = platform::text;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";  // in program text
constexpr std::size_t kChunk = std::size_t{1} << 20;

enum class Encoding { program, utf8, utf16le, utf16be };

struct Marked {
  Encoding encoding;
  std::size_t mark;  // bytes of the byte-order mark
};

// A byte-order mark decides the encoding at once.
std::optional<Marked> MarkedEncoding(std::string_view start) {
  if (start.starts_with(kUtf8Mark)) return Marked{Encoding::utf8, kUtf8Mark.size()};
  if (start.starts_with(kUtf16LeMark)) return Marked{Encoding::utf16le, kUtf16LeMark.size()};
  if (start.starts_with(kUtf16BeMark)) return Marked{Encoding::utf16be, kUtf16BeMark.size()};
  return std::nullopt;
}

bool IsUtf16(Encoding encoding) {
  return encoding == Encoding::utf16le || encoding == Encoding::utf16be;
}

// One walk over a file's text, in pieces as read: lines end at CR LF, LF or a lone CR. The
// first walk only counts and measures, so the text is never kept; the second collects the
// keywords. Either stops at the first thing that refuses the file.
class LineWalk {
 public:
  LineWalk(Encoding encoding, bool collect) : encoding_(encoding), collect_(collect) {}

  // False once the walk has stopped.
  bool Feed(std::string_view bytes) {
    if (status_ != KeywordFileStatus::read) return false;
    if (!IsUtf16(encoding_)) {
      if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
        status_ = KeywordFileStatus::not_text;
        return false;
      }
      return FeedUnits(bytes, line_);
    }
    units_.clear();
    units_.reserve((bytes.size() + 1) / 2);
    for (const char byte : bytes) {
      if (!odd_byte_) {
        odd_byte_ = static_cast<unsigned char>(byte);
        continue;
      }
      const auto first = static_cast<char16_t>(*odd_byte_);
      const auto second = static_cast<char16_t>(static_cast<unsigned char>(byte));
      units_ += encoding_ == Encoding::utf16le ? static_cast<char16_t>(second << 8 | first)
                                               : static_cast<char16_t>(first << 8 | second);
      odd_byte_.reset();
    }
    if (units_.find(u'\0') != std::u16string::npos) {
      status_ = KeywordFileStatus::not_text;
      return false;
    }
    return FeedUnits(std::u16string_view(units_), line16_);
  }

  // The last line, when the text does not end with a line end. A byte left over from a UTF-16
  // text cut off inside a unit is dropped.
  void Finish() {
    if (status_ == KeywordFileStatus::read && open_) EndLine();
  }

  KeywordFileStatus status() const { return status_; }
  std::size_t rows() const { return rows_; }
  // The line that was too long, counted from 1.
  std::size_t long_line() const { return rows_ + 1; }
  void Reserve(std::size_t rows) { keywords_.reserve(rows); }
  std::vector<std::string> TakeKeywords() && { return std::move(keywords_); }

 private:
  template <class Unit>
  bool FeedUnits(std::basic_string_view<Unit> units, std::basic_string<Unit>& line) {
    constexpr Unit kCr = '\r';
    constexpr Unit kLf = '\n';
    std::size_t at = 0;
    while (at < units.size()) {
      if (after_cr_ && units[at] == kLf) {
        after_cr_ = false;
        ++at;
        continue;
      }
      after_cr_ = false;
      std::size_t end = at;
      while (end < units.size() && units[end] != kCr && units[end] != kLf) ++end;
      if (end > at) {
        open_ = true;
        length_ += (end - at) * sizeof(Unit);
        if (length_ > kKeywordLineLimit) {
          status_ = KeywordFileStatus::line_too_long;
          return false;
        }
        if (collect_) line.append(units.substr(at, end - at));
      }
      if (end == units.size()) break;
      after_cr_ = units[end] == kCr;
      at = end + 1;
      if (!EndLine()) return false;
    }
    return true;
  }

  bool EndLine() {
    if (rows_ == kKeywordRowLimit) {
      status_ = KeywordFileStatus::too_many_rows;
      return false;
    }
    ++rows_;
    if (collect_) {
      if (IsUtf16(encoding_)) {
        keywords_.emplace_back(TrimKeywordSpaces(text::FromUtf16(line16_, text::kCodePageGbk)));
      } else if (encoding_ == Encoding::utf8) {
        keywords_.emplace_back(TrimKeywordSpaces(Utf8BytesToGbk(line_)));
      } else {
        keywords_.emplace_back(TrimKeywordSpaces(line_));
      }
      line_.clear();
      line16_.clear();
    }
    length_ = 0;
    open_ = false;
    return true;
  }

  Encoding encoding_;
  bool collect_;
  KeywordFileStatus status_ = KeywordFileStatus::read;
  std::size_t rows_ = 0;
  std::size_t length_ = 0;  // bytes of the open line
  bool open_ = false;       // a line has begun and not ended
  bool after_cr_ = false;
  std::optional<unsigned char> odd_byte_{};
  std::u16string units_{};
  std::string line_{};
  std::u16string line16_{};
  std::vector<std::string> keywords_{};
};

void Report(const std::string& path, KeywordFileStatus status, std::size_t line) {
  const char* name = path.c_str();
  switch (status) {
    case KeywordFileStatus::too_large:
      std::fprintf(stderr, "shoulu: %s is larger than %llu MiB and is not imported\n", name,
                   static_cast<unsigned long long>(kKeywordFileLimit >> 20));
      break;
    case KeywordFileStatus::not_text:
      std::fprintf(stderr,
                   "shoulu: %s holds zero bytes and is no text file (UTF-16 needs its "
                   "byte-order mark); it is not imported\n",
                   name);
      break;
    case KeywordFileStatus::too_many_rows:
      std::fprintf(stderr, "shoulu: %s has more than %zu lines and is not imported\n", name,
                   kKeywordRowLimit);
      break;
    case KeywordFileStatus::line_too_long:
      std::fprintf(stderr,
                   "shoulu: line %zu of %s is longer than %zu bytes (the longest keyword taken); "
                   "the file is not imported\n",
                   line, name, kKeywordLineLimit);
      break;
    case KeywordFileStatus::changed:
      std::fprintf(stderr, "shoulu: %s changed while it was read and is not imported\n", name);
      break;
    case KeywordFileStatus::read:
    case KeywordFileStatus::not_a_regular_file:
    case KeywordFileStatus::unreadable:
      break;
  }
}

KeywordFile Refused(KeywordFileStatus status) {
  return KeywordFile{.status = status, .keywords = {}};
}

// Reads the file from `offset` to its end in pieces, handing each to `take` until it answers
// false. The file growing past the size limit while it is read refuses it.
template <class Take>
KeywordFileStatus ReadPieces(int fd, std::size_t offset, std::string& buffer, Take&& take) {
  buffer.resize(kChunk);
  std::uint64_t total = offset;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return KeywordFileStatus::unreadable;
    if (n == 0) return KeywordFileStatus::read;
    total += static_cast<std::uint64_t>(n);
    if (total > kKeywordFileLimit) return KeywordFileStatus::too_large;
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return KeywordFileStatus::read;
    }
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

KeywordFile ReadKeywordFile(const std::string& path) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return Refused(KeywordFileStatus::unreadable);
  if (!S_ISREG(before.st_mode)) return Refused(KeywordFileStatus::not_a_regular_file);
  if (static_cast<std::uint64_t>(before.st_size) > kKeywordFileLimit) {
    Report(path, KeywordFileStatus::too_large, 0);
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
  const auto refuse = [&](KeywordFileStatus status, std::size_t line) {
    Report(path, status, line);
    return Refused(status);
  };

  std::string buffer;
  char start[3] = {};
  ssize_t got = 0;
  do {
    got = ::pread(file.get(), start, sizeof start, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Refused(KeywordFileStatus::unreadable);
  const std::optional<Marked> marked =
      MarkedEncoding(std::string_view(start, static_cast<std::size_t>(got)));
  const std::size_t skip = marked ? marked->mark : 0;

  // First reading: lines, bounds and, without a mark, whether the whole text is UTF-8.
  LineWalk survey(marked ? marked->encoding : Encoding::program, false);
  Utf8Check utf8;
  KeywordFileStatus status = ReadPieces(file.get(), skip, buffer, [&](std::string_view piece) {
    if (!marked) utf8.Feed(piece);
    return survey.Feed(piece);
  });
  survey.Finish();
  if (status == KeywordFileStatus::read) status = survey.status();
  if (status != KeywordFileStatus::read) return refuse(status, survey.long_line());
  const Encoding encoding = marked                              ? marked->encoding
                            : utf8.valid() && utf8.multi_byte() ? Encoding::utf8
                                                                : Encoding::program;

  // Second reading: the keywords.
  LineWalk keywords(encoding, true);
  keywords.Reserve(survey.rows());
  status = ReadPieces(file.get(), skip, buffer,
                      [&](std::string_view piece) { return keywords.Feed(piece); });
  keywords.Finish();
  if (status == KeywordFileStatus::read) status = keywords.status();
  struct stat after {};
  if (status == KeywordFileStatus::read &&
      (keywords.rows() != survey.rows() || ::fstat(file.get(), &after) != 0 ||
       !SameFile(opened, after))) {
    status = KeywordFileStatus::changed;
  }
  if (status != KeywordFileStatus::read) return refuse(status, keywords.long_line());
  return KeywordFile{.status = KeywordFileStatus::read,
                     .keywords = std::move(keywords).TakeKeywords()};
}

std::vector<std::string> KeywordsOfText(std::string_view bytes) {
  const std::optional<Marked> marked = MarkedEncoding(bytes);
  if (marked) bytes.remove_prefix(marked->mark);
  const Encoding encoding = marked              ? marked->encoding
                            : IsUtf8Text(bytes) ? Encoding::utf8
                                                : Encoding::program;
  LineWalk walk(encoding, true);
  walk.Feed(bytes);
  walk.Finish();
  if (walk.status() != KeywordFileStatus::read) return {};
  return std::move(walk).TakeKeywords();
}

std::string_view TrimKeywordSpaces(std::string_view text) {
  // Walked character by character, so a later byte of a character is never taken for the
  // start of a full-width space.
  std::size_t first = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = text::CharacterLength(text, at);
    const std::string_view character = text.substr(at, length);
    if (character != " " && character != kFullWidthSpace) {
      if (first == text.size()) first = at;
      end = at + length;
    }
    at += length;
  }
  if (first == text.size()) return {};
  return text.substr(first, end - first);
}

}  // namespace app
