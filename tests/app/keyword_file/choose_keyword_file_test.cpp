/*
 * Tests the import and export file dialogs by replacing the desktop's programs with stubs:
 * xdg-user-dir answers with a freshly made desktop folder, and zenity answers with a path or only
 * an exit status. Each test checks the path, or nullopt, that ChooseKeywordFile or
 * ChooseExportFile returns. It also checks the exact arguments zenity was started with, such as
 * the title, the starting filename and the file filters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/window/file_choices.h"
#include "tests/platform/shell/stub_programs.h"

namespace app {
namespace {

using platform::shell::testing::StubPrograms;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// The desktop's programs as stubs: xdg-user-dir names a desktop folder, zenity picks a file.
class ChooseFileTest : public ::testing::Test {
 protected:
  // The fixture creates the desktop folder on disk and registers xdg-user-dir before any test adds
  // zenity, so every dialog starts from that folder.
  ChooseFileTest() {
    desktop = stubs.folder() / "桌面";
    std::filesystem::create_directory(desktop);
    stubs.Add("xdg-user-dir", {.answer = desktop});
  }

  StubPrograms stubs;
  std::string desktop;
};

TEST_F(ChooseFileTest, TheImportDialogShowsTextAndCsvFilesInTheDesktopFolder) {
  const std::string keywords = desktop + "/词.txt";
  WriteFile(keywords, "abc\r\n");
  stubs.Add("zenity", {.answer = keywords});

  EXPECT_EQ(ChooseKeywordFile(platform::shell::BlockingWait()), keywords);
  // The desktop path is passed with a trailing slash, naming the folder rather than a file, and
  // the three filters follow in a fixed order.
  EXPECT_THAT(stubs.Arguments("zenity"),
              ::testing::Optional(
                  ElementsAre("--file-selection", "--title=导入关键词",
                              "--filename=" + desktop + "/", "--file-filter=文本文件 | *.txt",
                              "--file-filter=CSV 文件 | *.csv", "--file-filter=所有文件 | *")));
}

TEST_F(ChooseFileTest, TheExportDialogProposesATimeStampedWorkbookOnTheDesktop) {
  stubs.Add("zenity", {.answer = desktop + "/out.xlsx"});

  EXPECT_EQ(ChooseExportFile(platform::shell::BlockingWait()), desktop + "/out.xlsx");
  const auto arguments = stubs.Arguments("zenity");
  ASSERT_TRUE(arguments.has_value());
  // There are seven arguments: four fixed flags, the proposed filename at index 4 and two filters
  // at 5 and 6. Checking the size first keeps the indexed reads below in range.
  ASSERT_EQ(arguments->size(), 7u);
  EXPECT_THAT(
      std::vector(arguments->begin(), arguments->begin() + 4),
      ElementsAre("--file-selection", "--save", "--confirm-overwrite", "--title=导出EXCEL"));
  const std::string proposed = (*arguments)[4];
  const std::string prefix = "--filename=" + desktop + "/关键词收录量-";
  ASSERT_EQ(proposed.substr(0, prefix.size()), prefix);
  // The time stamp is matched only by its shape, eight digits, a dash and six digits, so the test
  // passes whenever it runs.
  EXPECT_THAT(proposed.substr(prefix.size()), MatchesRegex("[0-9]{8}-[0-9]{6}\\.xlsx"));
  EXPECT_EQ((*arguments)[5], "--file-filter=Excel 工作簿 | *.xlsx");
  EXPECT_EQ((*arguments)[6], "--file-filter=CSV 文件 | *.csv");
}

TEST_F(ChooseFileTest, ACancelledImportDialogChoosesNothing) {
  // An exit status of 1 with no answer is treated as a cancel and gives nullopt.
  stubs.Add("zenity", {.exit_status = 1});

  EXPECT_EQ(ChooseKeywordFile(platform::shell::BlockingWait()), std::nullopt);
}

}  // namespace
}  // namespace app
