/*
 * Tests ReadKeywordFile and KeywordsOfText, which turn a file's bytes into one code page 936
 * keyword per line. Table-driven cases cover telling the encodings apart (code page 936, UTF-8
 * with or without a byte-order mark, UTF-16 in both byte orders), the three kinds of line end, and
 * trimming of ASCII and full-width spaces. They also cover refusing zero bytes, the row,
 * line-length and file-size limits, and refusing files that are not regular. Most cases overwrite
 * one file in a temporary folder and capture stderr to count the error lines reported.
 */
#include "app/keywords/keyword_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/code_page.h"
#include "tests/app/export/run_unprivileged.h"
#include "tests/platform/shell/stub_programs.h"

namespace app {
namespace {

using platform::shell::testing::TempFolder;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Code page 936 bytes of the texts the cases use.
const std::string kCi1 = "\xB4\xCA\xD2\xBB";  // 词一
const std::string kCi2 = "\xB4\xCA\xB6\xFE";  // 词二
const std::string kCi = "\xB4\xCA";           // 词
// The two-byte full-width space, which trimming removes at either end of a line but keeps inside
// it.
const std::string kFullWidthSpace = "\xA1\xA1";

// file_bytes is what goes to disk and to KeywordsOfText; keywords are the expected code page 936
// lines, in order.
struct ImportCase {
  const char* name;
  std::string file_bytes;
  std::vector<std::string> keywords;
};

// Every expected keyword is in code page 936, so text beyond it is converted the same way
// FromUtf16 converts it, whatever that yields.
std::string Program(std::u16string_view text) {
  return platform::text::FromUtf16(text, platform::text::kCodePageGbk);
}

// UTF-16 bytes with their byte-order mark.
std::string Utf16(std::u16string_view text, bool little_endian) {
  // The byte-order mark is FF FE for little-endian and FE FF for big-endian.
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    // Each unit is split into bytes, e.g. u'a' (0x0061) gives 61 00 little-endian and 00 61
    // big-endian.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// Stderr is captured and thrown away so that passing cases print nothing.
KeywordFile Read(const std::string& path) {
  ::testing::internal::CaptureStderr();
  KeywordFile file = ReadKeywordFile(path);
  ::testing::internal::GetCapturedStderr();
  return file;
}

TEST(KeywordFileTest, AFileGivesOneKeywordALine) {
  // 锂电池 in code page 936: its first three bytes happen to be a UTF-8 sequence.
  const std::string li_dian_chi = "\xEF\xAE\xB5\xE7\xB3\xD8";
  const ImportCase cases[] = {
      // Encodings.
      {"code page 936", kCi1 + "\r\n" + kCi2 + "\r\n", {kCi1, kCi2}},
      {"code page 936 that starts like UTF-8",
       li_dian_chi + "\r\n" + kCi1 + "\r\n",
       {li_dian_chi, kCi1}},
      {"code page 936 with a UTF-8 look-alike later",
       kCi1 + "\r\n" + li_dian_chi,
       {kCi1, li_dian_chi}},
      {"UTF-8", "词一\r\n词二\r\n", {kCi1, kCi2}},
      {"UTF-8 of two-byte sequences only", "caf\xC3\xA9\r\n", {Program(u"caf\u00E9")}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF词一\r\n词二\r\n", {kCi1, kCi2}},
      {"UTF-16 little-endian", Utf16(u"词一\r\n词二\r\n", true), {kCi1, kCi2}},
      {"UTF-16 big-endian", Utf16(u"词一\n词二", false), {kCi1, kCi2}},
      {"UTF-16 cut inside a unit", Utf16(u"ab", true) + "c", {"ab"}},
      {"characters beyond code page 936",
       "한국어\n😀表情\n𠮷野家\n",
       {Program(u"한국어"), Program(u"😀表情"), Program(u"𠮷野家")}},
      {"UTF-16 beyond code page 936", Utf16(u"😀表情\r\n", true), {Program(u"😀表情")}},
      // Line ends.
      {"line feeds only", kCi1 + "\n" + kCi2 + "\n", {kCi1, kCi2}},
      {"carriage returns only", "a\rb\r", {"a", "b"}},
      {"every line end mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"CR CR LF is an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR is an empty line", "a\n\rb", {"a", "", "b"}},
      {"an empty middle line", kCi1 + "\r\n\r\n" + kCi2 + "\r\n", {kCi1, "", kCi2}},
      {"a last line without a line end", "a\r\nb", {"a", "b"}},
      {"one empty line", "\r\n", {""}},
      {"an empty file", "", {}},
      // Trimming.
      {"spaces trimmed, a tab kept", "  abc  \r\n\tabc \r\n", {"abc", "\tabc"}},
      {"full-width spaces trimmed",
       kFullWidthSpace + " " + kCi1 + kFullWidthSpace + " " + kCi2 + kFullWidthSpace + "\r\n",
       {kCi1 + kFullWidthSpace + " " + kCi2}},
      {"UTF-8 full-width spaces trimmed", "　词一　\r\n", {kCi1}},
      {"only spaces", "   \r\n", {""}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"code page 936 cut inside a character", kCi1 + "\r\n\xB4", {kCi1, "\xB4"}},
      {"UTF-8 cut inside a character", "词一\r\n\xE8\xAF", {kCi1, Program(u"\uFFFD")}},
      // 啊 (B0 A1) and a cut-off lead byte A1: the last two bytes are no full-width space.
      {"no space read across characters", "\xB0\xA1\xA1", {"\xB0\xA1\xA1"}},
  };
  // Every case rewrites the same keywords.txt in the one folder.
  TempFolder folder;
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "keywords.txt";
    WriteFile(path, c.file_bytes);

    const KeywordFile file = Read(path);
    // Inside the loop an ASSERT failure returns from the whole test, so any cases after a failing
    // one are skipped.
    ASSERT_EQ(file.status, KeywordFileStatus::read);
    EXPECT_THAT(file.keywords, ElementsAreArray(c.keywords));
    // The in-memory path must give the same keywords as the file path for every case.
    EXPECT_THAT(KeywordsOfText(c.file_bytes), ElementsAreArray(c.keywords));
  }
}

TEST(KeywordFileTest, ZeroBytesOutsideUtf16AreNoText) {
  // The length 16 is given explicitly because constructing from a bare literal would stop at the
  // first zero byte.
  const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  // A zero byte mid-line, a lone zero byte, and UTF-16 whose second unit is zero must all be
  // refused as no text, giving no keywords.
  const std::string cases[] = {
      picture, std::string("a\r\nb\0c\r\nd", 8), std::string(1, '\0'),
      Utf16(u"a", true) + std::string(2, '\0'),  // a zero unit
  };
  TempFolder folder;
  for (const std::string& bytes : cases) {
    const std::string path = folder / "keywords.txt";
    WriteFile(path, bytes);
    ::testing::internal::CaptureStderr();
    const KeywordFile file = ReadKeywordFile(path);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file.status, KeywordFileStatus::not_text);
    EXPECT_THAT(file.keywords, ElementsAre());
    EXPECT_THAT(errors, ::testing::HasSubstr("no text file"));
    EXPECT_THAT(KeywordsOfText(bytes), ElementsAre());
  }
}

TEST(KeywordFileTest, RowsAndLineLengthAreBounded) {
  // Exactly kKeywordLineLimit bytes, the longest line still accepted.
  const std::string longest(kKeywordLineLimit, 'a');
  // kKeywordRowLimit line feeds give that many empty rows, and one more byte after them makes a
  // row too many. kKeywordRowLimit + 1 lone CRs also count as one row each. The spaces case shows
  // that length is measured before trimming. kKeywordLineLimit / 2 + 1 UTF-16 units are
  // kKeywordLineLimit + 2 bytes, so the limit counts the file's bytes, not converted ones.
  const struct {
    const char* name;
    std::string bytes;
    KeywordFileStatus status;
    std::size_t rows;
    const char* error;
  } cases[] = {
      {"as many rows as taken", std::string(kKeywordRowLimit, '\n'), KeywordFileStatus::read,
       kKeywordRowLimit, nullptr},
      {"one row more", std::string(kKeywordRowLimit, '\n') + "a", KeywordFileStatus::too_many_rows,
       0, "more than 1000000 lines"},
      {"one CR LF row more", std::string(kKeywordRowLimit + 1, '\r'),
       KeywordFileStatus::too_many_rows, 0, "more than 1000000 lines"},
      {"the longest line taken", "a\r\n" + longest + "\r\n", KeywordFileStatus::read, 2, nullptr},
      {"a line a byte longer", "a\r\n" + longest + "b", KeywordFileStatus::line_too_long, 0,
       "line 2 of"},
      {"spaces count", "a\n" + std::string(kKeywordLineLimit + 1, ' ') + "\n",
       KeywordFileStatus::line_too_long, 0, "longer than 4096 bytes"},
      {"UTF-16 counts bytes", Utf16(std::u16string(kKeywordLineLimit / 2 + 1, u'a'), true),
       KeywordFileStatus::line_too_long, 0, "line 1 of"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "keywords.txt";
    WriteFile(path, c.bytes);
    ::testing::internal::CaptureStderr();
    const KeywordFile file = ReadKeywordFile(path);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file.status, c.status);
    // A refused file carries no keywords at all, not the rows read before the limit was hit.
    EXPECT_EQ(file.keywords.size(), c.rows);
    if (c.error != nullptr) {
      EXPECT_THAT(errors, ::testing::HasSubstr(c.error));
      // Each refusal writes exactly one error line, naming the limit or the line number.
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
  }
}

TEST(KeywordFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  TempFolder folder;
  const std::string fifo = folder / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string at_limit = folder / "at_limit.txt";
  const std::string over_limit = folder / "over_limit.txt";
  // Sparse: no disk is used, and the zero bytes refuse the text at once.
  ASSERT_EQ(::truncate((WriteFile(at_limit, ""), at_limit).c_str(), kKeywordFileLimit), 0);
  ASSERT_EQ(::truncate((WriteFile(over_limit, ""), over_limit).c_str(), kKeywordFileLimit + 1), 0);
  const std::string link = folder / "link.txt";
  WriteFile(folder / "target.txt", "a\r\n");
  // A symbolic link to a one-line file is followed and read as usual.
  ASSERT_EQ(::symlink((folder / "target.txt").c_str(), link.c_str()), 0);

  // A folder, a FIFO and /dev/zero are refused as not regular; a missing path and an empty path
  // are unreadable.
  const struct {
    std::string path;
    KeywordFileStatus status;
    std::vector<std::string> keywords;
  } cases[] = {
      {link, KeywordFileStatus::read, {"a"}},
      {at_limit, KeywordFileStatus::not_text, {}},
      {over_limit, KeywordFileStatus::too_large, {}},
      {folder.path().string(), KeywordFileStatus::not_a_regular_file, {}},
      {fifo, KeywordFileStatus::not_a_regular_file, {}},
      {"/dev/zero", KeywordFileStatus::not_a_regular_file, {}},
      {folder / "vanished.txt", KeywordFileStatus::unreadable, {}},
      {"", KeywordFileStatus::unreadable, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::testing::internal::CaptureStderr();
    const KeywordFile file = ReadKeywordFile(c.path);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.keywords, c.keywords);
    // Only the too_large and not_text refusals write an error line; the other refusals here write
    // none.
    const bool one_line =
        c.status == KeywordFileStatus::too_large || c.status == KeywordFileStatus::not_text;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), one_line ? 1 : 0) << errors;
  }
}

TEST(KeywordFileTest, AFileWithoutReadPermissionIsUnreadable) {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string path = folder / "secret.txt";
  WriteFile(path, "a\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);

  // Mode 0 does not stop a privileged process, so the read runs through RunUnprivileged. Its
  // status is 0 only when the read reports unreadable.
  const int status = testing::RunUnprivileged(folder / "errors.txt", [&] {
    return ReadKeywordFile(path).status == KeywordFileStatus::unreadable ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(KeywordFileTest, ALargeFileIsReadWhole) {
  std::string bytes;
  // There are 300000 lines of kCi1 followed by the line number. Checking the count and the last
  // line shows that nothing past any internal buffer is dropped.
  for (int line = 0; line < 300000; ++line) bytes += kCi1 + std::to_string(line) + "\r\n";
  TempFolder folder;
  WriteFile(folder / "big.txt", bytes);

  const KeywordFile file = ReadKeywordFile(folder / "big.txt");
  ASSERT_EQ(file.status, KeywordFileStatus::read);
  const std::vector<std::string>& keywords = file.keywords;
  ASSERT_EQ(keywords.size(), 300000u);
  EXPECT_EQ(keywords.back(), kCi1 + "299999");
}

}  // namespace
}  // namespace app
