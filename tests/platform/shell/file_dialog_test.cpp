/*
 * These tests run ShowOpenFileDialog and ShowSaveFileDialog against stub zenity and kdialog
 * programs, with a PATH that holds only the stubs. They check the arguments each program receives,
 * that zenity is preferred, which answers count as a choice, that the wait follows the dialog
 * rather than its helpers, that only standard streams are handed down, and how a missing program
 * is reported. The fixture creates a desk folder holding a regular file, 词.txt; Open() asks for it
 * with BlockingWait.
 */
#include "platform/shell/file_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <future>

#include "tests/platform/shell/stub_programs.h"

namespace platform::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::StubBehaviour;
using testing::StubPrograms;

const FileFilter kTextFiles{.name = "文本文件", .patterns = {"*.txt"}};

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    std::filesystem::create_directory(stubs.folder() / "desk");
    keywords = stubs.folder() / "desk/词.txt";
    // Only the file's existence as a regular file matters; its content is arbitrary.
    testing::WriteFile(keywords, "abc\r\n");
  }

  std::optional<std::string> Open() {
    return ShowOpenFileDialog(
        {.title = "导入关键词", .filters = {kTextFiles}, .initial_folder = stubs.folder() / "desk"},
        BlockingWait());
  }

  StubPrograms stubs;
  std::string keywords;
};

TEST_F(FileDialogTest, ZenityIsStartedWithTheFilterAndTheFolderAndItsAnswerIsTheChoice) {
  // kdialog is also present with a different answer, so the result and kdialog's missing argument
  // record show that zenity was chosen.
  stubs.Add("zenity", {.answer = keywords});
  stubs.Add("kdialog", {.answer = "/never"});

  EXPECT_EQ(Open(), keywords);
  // The starting folder is passed with a trailing slash in --filename, and the filter is written
  // as its name, " | ", then its patterns.
  EXPECT_THAT(stubs.Arguments("zenity"),
              ::testing::Optional(ElementsAre("--file-selection", "--title=导入关键词",
                                              "--filename=" + (stubs.folder() / "desk/"),
                                              "--file-filter=文本文件 | *.txt")));
  EXPECT_EQ(stubs.Arguments("kdialog"), std::nullopt);
}

TEST_F(FileDialogTest, KdialogServesWhereZenityIsMissing) {
  stubs.Add("kdialog", {.answer = keywords});

  EXPECT_EQ(Open(), keywords);
  // kdialog takes the title as a separate argument and writes the filter the other way round, as
  // patterns, "|", then name.
  EXPECT_THAT(stubs.Arguments("kdialog"),
              ::testing::Optional(ElementsAre("--title", "导入关键词", "--getopenfilename",
                                              stubs.folder() / "desk/", "*.txt|文本文件")));
}

// What the dialog answers, and whether that is a choice.
struct OpenCase {
  const char* name;
  StubBehaviour behaviour;
  bool chosen;
};

TEST_F(FileDialogTest, OnlyAChosenRegularFileCounts) {
  const std::string folder = stubs.folder() / "desk";
  const std::string fifo = stubs.folder() / "desk/pipe.txt";
  // A named pipe exists under a .txt name but is not a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A nonzero exit cancels even when a path was printed, and a relative name is refused even
  // though 词.txt exists in desk.
  const OpenCase cases[] = {
      {"a regular file", {.answer = keywords}, true},
      {"cancelled", {.exit_status = 1}, false},
      {"closed after typing a name", {.answer = keywords, .exit_status = 1}, false},
      {"a folder", {.answer = folder}, false},
      {"a FIFO", {.answer = fifo}, false},
      {"a device", {.answer = "/dev/null"}, false},
      {"a vanished file", {.answer = folder + "/gone.txt"}, false},
      {"a relative path", {.answer = "词.txt"}, false},
      {"nothing printed", {}, false},
      {"the program failing", {.answer = keywords, .exit_status = 255}, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row rewrites the same zenity stub, and each Open() runs it afresh.
    stubs.Add("zenity", c.behaviour);
    EXPECT_EQ(Open().has_value(), c.chosen);
  }
}

TEST_F(FileDialogTest, TheChoiceCountsOnceTheDialogHasEndedThoughAHelperLingers) {
  const std::string helper = stubs.folder() / "helper";
  // A helper the dialog started keeps its standard output open for ten minutes.
  stubs.Add("zenity",
            {.answer = keywords, .also = "/bin/sleep 600 &\necho $! > '" + helper + "'\n"});

  std::future<std::optional<std::string>> chosen =
      std::async(std::launch::async, [&] { return Open(); });
  // The helper is killed whatever happened, so that get() can return even if Open() was stuck
  // waiting on the helper.
  const bool in_time = chosen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (const std::optional<std::string> pid = testing::ReadFile(helper); pid && !pid->empty()) {
    ::kill(std::stoi(*pid), SIGKILL);
  }
  EXPECT_TRUE(in_time) << "the program waited for the helper, not for the dialog";
  EXPECT_EQ(chosen.get(), keywords);
}

TEST_F(FileDialogTest, ADialogProgramGetsNoDescriptorOfTheProgramButItsStandardStreams) {
  const std::string listing = stubs.folder() / "descriptors";
  stubs.Add("zenity", {.answer = keywords, .also = testing::ListDescriptorsTo(listing)});
  // Opened before the dialog starts and closed after it, so a leak would show in the stub's
  // descriptor listing.
  const int careless = ::socket(AF_INET, SOCK_STREAM, 0);  // no close-on-exec
  ASSERT_GE(careless, 0);

  EXPECT_EQ(Open(), keywords);
  ::close(careless);
  const std::optional<std::string> held = testing::ReadFile(listing);
  ASSERT_TRUE(held.has_value());
  EXPECT_THAT(testing::InheritedChannels(*held), ::testing::IsEmpty()) << *held;
}

TEST_F(FileDialogTest, AMissingDialogProgramIsOneLineOnStandardErrorAndACancel) {
  ::testing::internal::CaptureStderr();
  const std::optional<std::string> chosen = Open();
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(chosen, std::nullopt);
  EXPECT_THAT(errors, HasSubstr("zenity"));
  // A single line feed means the failure is reported as exactly one line.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}

TEST_F(FileDialogTest, TheSaveDialogProposesTheNameInTheFolderAndAsksBeforeOverwriting) {
  const std::string target = stubs.folder() / "desk/收录量.xlsx";
  stubs.Add("zenity", {.answer = target});

  // The answer differs from the proposed name, so the result must be what the dialog printed.
  // --save and --confirm-overwrite come before the title, and --filename joins the folder with the
  // proposed name.
  const std::optional<std::string> chosen =
      ShowSaveFileDialog({.title = "导出EXCEL",
                          .filters = {{.name = "Excel", .patterns = {"*.xlsx"}}},
                          .folder = stubs.folder() / "desk",
                          .proposed_name = "关键词收录量.xlsx"},
                         BlockingWait());

  EXPECT_EQ(chosen, target);
  EXPECT_THAT(stubs.Arguments("zenity"),
              ::testing::Optional(ElementsAre(
                  "--file-selection", "--save", "--confirm-overwrite", "--title=导出EXCEL",
                  "--filename=" + (stubs.folder() / "desk/关键词收录量.xlsx"),
                  "--file-filter=Excel | *.xlsx")));
}

TEST_F(FileDialogTest, SavingTakesANewNameOrARegularFileButNothingElse) {
  const std::string folder = stubs.folder() / "desk";
  // Unlike opening, saving accepts a path that does not exist yet.
  const OpenCase cases[] = {
      {"a new name", {.answer = folder + "/new.xlsx"}, true},
      {"an existing file", {.answer = keywords}, true},
      {"a folder", {.answer = folder}, false},
      {"a device", {.answer = "/dev/null"}, false},
      {"cancelled", {.exit_status = 1}, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    stubs.Add("kdialog", c.behaviour);
    const std::optional<std::string> chosen =
        ShowSaveFileDialog({.folder = folder, .proposed_name = "a.xlsx"}, BlockingWait());
    EXPECT_EQ(chosen.has_value(), c.chosen);
  }
  // Each run overwrites the argument record, so this checks the last run. Without a title or
  // filters, kdialog gets just the mode and the proposed path.
  EXPECT_THAT(stubs.Arguments("kdialog"),
              ::testing::Optional(ElementsAre("--getsavefilename", folder + "/a.xlsx")));
}

}  // namespace
}  // namespace platform::shell
