// "导入关键词" as a person uses it: a click, a file picked in the dialog, the list refilled.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include <gmock/gmock.h>

#include "tests/app/import/program_window_fixture.h"

namespace app::testing {
namespace {

using ::testing::HasSubstr;

// Rows numbered from 1 holding the keywords, the count column empty.
std::vector<RowTexts> Numbered(const std::vector<std::string>& keywords) {
  std::vector<RowTexts> rows;
  for (const std::string& keyword : keywords) {
    // The ID is taken from the row count before the push, so the first keyword gets "1" and the
    // second "2"; the count keeps its empty default, as a fresh import leaves it.
    rows.push_back({.id = std::to_string(rows.size() + 1), .keyword = keyword});
  }
  return rows;
}

class ImportTest : public ProgramWindowTest {
 protected:
  // Runs `action` on the window's thread at the first tick of the clock that finds the import
  // button disabled: inside the pause after the choice, before the list is touched.
  void WhileDisabled(std::function<void()> action) {
    // The callback runs on the window's thread at each clock tick and receives the timer's own id,
    // so it can stop itself.
    desktop.set_timer({}, 0, 1,
                      [this, action = std::move(action)](os::Window, std::uint32_t,
                                                         std::uintptr_t id, std::uint32_t) {
                        // SetDisabled() with no argument is read here as the button's state: 1
                        // once the import has started its pause, 0 otherwise.
                        if (ImportButton->SetDisabled() != 1) return;
                        // Killing the timer before the action runs means the action runs only
                        // once, even if it lets further ticks pass.
                        desktop.kill_timer({}, id);
                        action();
                      });
  }
};

TEST_F(ImportTest, EachLineOfTheFileBecomesANumberedRow) {
  const std::string ci1 = Gbk(u"词一");
  const std::string ci2 = Gbk(u"词二");
  std::string twelve;
  std::vector<std::string> twelve_keywords;
  for (int i = 1; i <= 12; ++i) {
    twelve += "k" + std::to_string(i) + "\r\n";
    twelve_keywords.push_back("k" + std::to_string(i));
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keywords;
  };
  // Each expected keyword is in code page 936, whatever encoding the file uses; a cut code page
  // 936 character keeps its bytes as they are, while a cut UTF-8 character becomes U+FFFD.
  const Case cases[] = {
      {"code page 936", ci1 + "\r\n" + ci2 + "\r\n", {ci1, ci2}},
      {"UTF-8", "词一\r\n词二\r\n", {ci1, ci2}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF词一\r\n词二\r\n", {ci1, ci2}},
      {"line feeds only", ci1 + "\n" + ci2 + "\n", {ci1, ci2}},
      {"carriage returns only", ci1 + "\r" + ci2 + "\r", {ci1, ci2}},
      // 锂电池 in code page 936 starts with bytes that are a UTF-8 sequence.
      {"code page 936 that starts like UTF-8",
       Gbk(u"锂电池") + "\r\n" + ci1,
       {Gbk(u"锂电池"), ci1}},
      {"characters beyond code page 936",
       "한국어\n😀表情\n𠮷野家\n",
       {Gbk(u"한국어"), Gbk(u"😀表情"), Gbk(u"𠮷野家")}},
      {"an empty line", ci1 + "\r\n\r\n" + ci2 + "\r\n", {ci1, "", ci2}},
      {"spaces trimmed, tabs kept",
       "  abc  \r\n\tdef \r\n\xA1\xA1" + ci1 + "\xA1\xA1 \r\n",
       {"abc", "\tdef", ci1}},
      {"a last line without CR LF", "abc\r\n" + ci2, {"abc", ci2}},
      {"cut inside a code page 936 character",
       ci1 + "\r\n" + ci2.substr(0, 3),
       {ci1, ci2.substr(0, 3)}},
      {"cut inside a UTF-8 character", "词一\r\n词\xE4\xBA", {ci1, Gbk(u"词\uFFFD")}},
      {"numbers past one digit", twelve, twelve_keywords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes the same file name and imports over the list the case before left, so an
    // import that appended rows instead of replacing them would fail the next case.
    ImportFile(KeywordFile(c.bytes));
    EXPECT_EQ(Rows(), Numbered(c.keywords));
    // The button must be enabled again after each import, not only after the last.
    EXPECT_EQ(ImportButton->SetDisabled(), 0);
  }
}

TEST_F(ImportTest, ACancelledDialogChangesNothing) {
  struct Case {
    const char* what;
    std::function<void()> dialog;
  };
  // Three ways the dialog yields no usable file: cancelled (exit status 1), a folder chosen, or no
  // zenity program at all.
  const Case cases[] = {
      {"cancel", [this] { stubs.Add("zenity", {.exit_status = 1}); }},
      {"a folder chosen", [this] { stubs.Add("zenity", {.answer = desktop_folder}); }},
      {"no dialog program",
       [this] { std::filesystem::remove(std::filesystem::path(stubs.bin()) / "zenity"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFile(KeywordFile("abc\r\ndef\r\n"));
    // A written count is part of the state that must survive, not just the keywords.
    KeywordList->SetCellText(1, 3, "1,234");
    const std::vector<RowTexts> before = Rows();
    ASSERT_EQ(before.size(), 2u);

    // The dialog is set up only after the import above, so that import still used a stub answering
    // a real file.
    c.dialog();
    Click(CentreOf(kImportRect));

    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(ImportButton->SetDisabled(), 0);
  }
}

TEST_F(ImportTest, AnEmptyFileEmptiesTheList) {
  ImportFile(KeywordFile("old\r\nrows\r\n", "旧.txt"));
  ASSERT_EQ(Rows().size(), 2u);
  ImportFile(KeywordFile(""));
  EXPECT_EQ(Rows(), std::vector<RowTexts>{});
  EXPECT_EQ(ImportButton->SetDisabled(), 0);
}

TEST_F(ImportTest, ARefusedFileLeavesTheListAsItWasAndTheButtonEnabled) {
  struct Case {
    const char* what;
    // Makes the file the dialog answers, and what happens to it after the choice.
    std::function<std::string()> make;
    std::function<void(const std::string&)> after_choice;
    const char* error_line;  // on standard error, when not null
  };
  const Case cases[] = {
      {"a file that starts with a zero byte",
       [this] { return KeywordFile(std::string(1, '\0') + "abc\r\n"); }, nullptr, "no text file"},
      {"a picture", [this] { return KeywordFile(std::string("\x89PNG\r\n\x1A\n\0\0\0\r", 12)); },
       nullptr, "no text file"},
      {"a file removed after the choice", [this] { return KeywordFile("abc\r\n"); },
       [](const std::string& path) { std::filesystem::remove(path); }, nullptr},
      {"a file replaced by a FIFO after the choice", [this] { return KeywordFile("abc\r\n"); },
       [](const std::string& path) {
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       },
       nullptr},
      {"a file larger than 256 MiB",
       [this] {
         // Grows the file past the size bound by one byte without writing its contents.
         const std::string path = KeywordFile("abc\r\n", "大.txt");
         std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);
         return path;
       },
       nullptr, "larger than 256 MiB"},
      {"a line too long", [this] { return KeywordFile("a\n" + std::string(5000, 'b') + "\n"); },
       nullptr, "line 2 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFile(KeywordFile("old\r\nrows\r\n", "旧.txt"));
    KeywordList->SetCellText(2, 3, "1,234");
    const std::vector<RowTexts> before = Rows();
    ASSERT_EQ(before.size(), 2u);

    const std::string path = c.make();
    // The change runs during the pause after the choice, so the file is gone or replaced between
    // the dialog's answer and the read.
    if (c.after_choice) WhileDisabled([&] { c.after_choice(path); });
    ::testing::internal::CaptureStderr();
    ImportFile(path);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(ImportButton->SetDisabled(), 0);
    if (c.error_line != nullptr) {
      EXPECT_THAT(errors, HasSubstr(c.error_line));
      // Exactly one newline: the refusal is reported as a single line on standard error.
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    std::filesystem::remove(path);
  }
}

TEST_F(ImportTest, TheButtonShowsDisabledBeforeTheListIsClearedAndEnabledAfterTheImport) {
  ImportFile(KeywordFile("one\r\ntwo\r\nthree\r\n", "旧.txt"));
  PointerAway();
  // A point on the button's face, 6 pixels in from its left edge and 20 down from its top.
  const os::Point face{static_cast<int>(kImportRect.x) + 6, static_cast<int>(kImportRect.y) + 20};
  const gfx::Argb enabled_face = Shown(face);
  SaveShown("import-before");

  struct Seen {
    int disabled = -1;
    int rows = -1;
    gfx::Argb face = 0;
  };
  std::optional<Seen> paused;
  // Captures the state at the pause: the button's state, the row count and the face's colour, plus
  // a PNG.
  WhileDisabled([&] {
    paused = Seen{.disabled = ImportButton->SetDisabled(),
                  .rows = KeywordList->GetRowCount(),
                  .face = Shown(face)};
    SaveShown("import-paused");
  });
  ImportFile(KeywordFile("a\r\nb\r\n"));

  ASSERT_TRUE(paused.has_value()) << "the window's thread never waited with the button disabled";
  // Three rows are the old file's, so the list was still untouched when the pause began.
  EXPECT_EQ(paused->rows, 3) << "the list was cleared before the pause";
  EXPECT_NE(paused->face, enabled_face) << "the disabled button was not shown during the pause";
  EXPECT_EQ(Rows(), Numbered({"a", "b"}));
  EXPECT_EQ(ImportButton->SetDisabled(), 0);
  // The fades must end before the face's colour is compared with the one seen before the import.
  PointerAway();
  EXPECT_EQ(Shown(face), enabled_face);
  SaveShown("import-after");

  // Enabled for real: the next click imports again.
  ImportFile(KeywordFile("c\r\n"));
  EXPECT_EQ(Rows(), Numbered({"c"}));
}

}  // namespace
}  // namespace app::testing
