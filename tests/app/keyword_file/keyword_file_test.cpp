#include "app/keywords/keyword_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
const std::string kFullWidthSpace = "\xA1\xA1";

struct ImportCase {
  const char* name;
  std::string file_bytes;
  std::vector<std::string> keywords;
};

TEST(KeywordFileTest, AFileGivesOneKeywordALine) {
  const ImportCase cases[] = {
      {"code page 936", kCi1 + "\r\n" + kCi2 + "\r\n", {kCi1, kCi2}},
      {"UTF-8", "词一\r\n词二\r\n", {kCi1, kCi2}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF词一\r\n词二\r\n", {kCi1, kCi2}},
      {"line feeds only", kCi1 + "\n" + kCi2 + "\n", {kCi1 + "\n" + kCi2 + "\n"}},
      {"an empty middle line", kCi1 + "\r\n\r\n" + kCi2 + "\r\n", {kCi1, "", kCi2}},
      {"spaces trimmed, a tab kept", "  abc  \r\n\tabc \r\n", {"abc", "\tabc"}},
      {"full-width spaces trimmed",
       kFullWidthSpace + " " + kCi1 + kFullWidthSpace + " " + kCi2 + kFullWidthSpace + "\r\n",
       {kCi1 + kFullWidthSpace + " " + kCi2}},
      {"UTF-8 full-width spaces trimmed", "　词一　\r\n", {kCi1}},
      {"a last line without CR LF", "a\r\nb", {"a", "b"}},
      {"a lone CR and a lone LF stay", "a\rb\nc\r\n", {"a\rb\nc"}},
      {"one empty line", "\r\n", {""}},
      {"an empty file", "", {}},
      {"only spaces", "   \r\n", {""}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"code page 936 cut inside a character", kCi1 + "\r\n\xB4", {kCi1, "\xB4"}},
      {"UTF-8 cut inside a character", "词一\r\n\xE8\xAF", {kCi1, "?"}},
      {"bytes after a zero byte ignored", "a\r\nb" + std::string(1, '\0') + "c\r\nd", {"a", "b"}},
      {"a zero byte first", std::string(1, '\0') + "a\r\n", {}},
      // 啊 (B0 A1) and a cut-off lead byte A1: the last two bytes are no full-width space.
      {"no space read across characters", "\xB0\xA1\xA1", {"\xB0\xA1\xA1"}},
  };
  TempFolder folder;
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "keywords.txt";
    WriteFile(path, c.file_bytes);

    const KeywordFileText file = ReadKeywordFileText(path);
    ASSERT_EQ(file.status, KeywordFileStatus::read);
    EXPECT_THAT(KeywordsOfText(file.text), ElementsAreArray(c.keywords));
  }
}

TEST(KeywordFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  TempFolder folder;
  const std::string fifo = folder / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string at_limit = folder / "at_limit.txt";
  const std::string over_limit = folder / "over_limit.txt";
  // Sparse: no disk is used, and the zero bytes end the text at once.
  ASSERT_EQ(::truncate((WriteFile(at_limit, ""), at_limit).c_str(), kKeywordFileLimit), 0);
  ASSERT_EQ(::truncate((WriteFile(over_limit, ""), over_limit).c_str(), kKeywordFileLimit + 1), 0);
  const std::string link = folder / "link.txt";
  WriteFile(folder / "target.txt", "a\r\n");
  ASSERT_EQ(::symlink((folder / "target.txt").c_str(), link.c_str()), 0);

  const struct {
    std::string path;
    KeywordFileStatus status;
    std::string text;
  } cases[] = {
      {link, KeywordFileStatus::read, "a\r\n"},
      {at_limit, KeywordFileStatus::read, ""},
      {over_limit, KeywordFileStatus::too_large, ""},
      {folder.path().string(), KeywordFileStatus::not_a_regular_file, ""},
      {fifo, KeywordFileStatus::not_a_regular_file, ""},
      {"/dev/zero", KeywordFileStatus::not_a_regular_file, ""},
      {folder / "vanished.txt", KeywordFileStatus::unreadable, ""},
      {"", KeywordFileStatus::unreadable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::testing::internal::CaptureStderr();
    const KeywordFileText file = ReadKeywordFileText(c.path);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.text, c.text);
    const bool one_line = c.status == KeywordFileStatus::too_large;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), one_line ? 1 : 0) << errors;
  }
}

TEST(KeywordFileTest, AFileWithoutReadPermissionIsUnreadable) {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string path = folder / "secret.txt";
  WriteFile(path, "a\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);

  const int status = testing::RunUnprivileged(folder / "errors.txt", [&] {
    return ReadKeywordFileText(path).status == KeywordFileStatus::unreadable ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(KeywordFileTest, ALargeFileIsReadWhole) {
  std::string bytes;
  for (int line = 0; line < 300000; ++line) bytes += kCi1 + std::to_string(line) + "\r\n";
  TempFolder folder;
  WriteFile(folder / "big.txt", bytes);

  const KeywordFileText file = ReadKeywordFileText(folder / "big.txt");
  ASSERT_EQ(file.status, KeywordFileStatus::read);
  EXPECT_EQ(file.text, bytes);
  const std::vector<std::string> keywords = KeywordsOfText(file.text);
  ASSERT_EQ(keywords.size(), 300000u);
  EXPECT_EQ(keywords.back(), kCi1 + "299999");
}

}  // namespace
}  // namespace app
