// The import's open dialog: how it is started, and the window behind it while it is open.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "tests/app/import/program_window_fixture.h"

namespace app::testing {
namespace {

using platform::shell::testing::AwaitFile;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::Optional;

class ImportDialogTest : public ProgramWindowTest {
 protected:
  ImportDialogTest() {
    MainHost->SetMessageFilter([this](directui::RoutineArg, directui::RoutineArg message,
                                      directui::RoutineArg, directui::RoutineArg) {
      if (message == os::WM_LBUTTONDOWN || message == os::WM_LBUTTONUP) ++mouse_buttons;
      return directui::RoutineArg{-1};
    });
  }

  // Waits for `done` while the window's thread does its own work; false after a generous limit.
  template <class Done>
  static bool Await(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::atomic<int> mouse_buttons{0};  // presses and releases that reached the window
};

TEST_F(ImportDialogTest, TheDialogShowsTextFilesOnTheDesktopWhileTheWindowPaintsButTakesNoInput) {
  ImportFile(KeywordFile("abc\r\ndef\r\n", "旧.txt"));
  directui::RectF count_cell = CellArea(1, 3);
  count_cell = {count_cell.x + 2, count_cell.y + 2, count_cell.width - 4, count_cell.height - 4};
  ASSERT_EQ(DarkPixels(count_cell), 0);
  const os::Point row_two = CentreOf(CellArea(2, 2));

  const std::string chosen = KeywordFile("词一\r\n词二\r\n");
  const std::string go = stubs.folder() / "go";
  stubs.Add("zenity", {.answer = chosen, .wait_for = go});
  std::filesystem::remove(stubs.StartedRecord("zenity"));  // the first dialog's
  bool written_while_open = false;
  bool count_shown = false;
  std::string count_read;
  int buttons_before = -1;
  // The user, and a query writing a count, while the dialog is open.
  std::thread user([&] {
    ASSERT_TRUE(AwaitFile(stubs.StartedRecord("zenity")));
    buttons_before = mouse_buttons.load();
    KeywordList->SetCellText(1, 3, "12345");
    written_while_open = !std::filesystem::exists(go);
    count_read = KeywordList->GetCellText(1, 3);
    count_shown = Await([&] { return DarkPixels(count_cell) > 20; });
    display.click({kWindowOrigin.x + row_two.x, kWindowOrigin.y + row_two.y});
    const os::Point import = CentreOf(kImportRect);
    display.click({kWindowOrigin.x + import.x, kWindowOrigin.y + import.y});
    display.type_key(0x0D, "\r");
    // Whatever the window's thread does with that input, it does before this answers.
    EXPECT_EQ(KeywordList->GetSelectedCount(), 0);
    WriteFile(go, "");
  });
  // A window that does not answer while the dialog is open would hold the user up for good;
  // the dialog is then closed for it, and the test fails rather than hangs.
  std::atomic<bool> user_done{false};
  std::thread watchdog([&] {
    if (!Await([&] { return user_done.load(); })) WriteFile(go, "");
  });
  Click(CentreOf(kImportRect));
  user.join();
  user_done.store(true);
  watchdog.join();
  Pump();

  EXPECT_THAT(
      stubs.Arguments("zenity"),
      Optional(ElementsAre("--file-selection", "--title=导入关键词",
                           "--filename=" + desktop_folder + "/", "--file-filter=文本文件 | *.txt",
                           "--file-filter=CSV 文件 | *.csv", "--file-filter=所有文件 | *")));
  EXPECT_TRUE(written_while_open) << "a query's write waited for the dialog to close";
  EXPECT_EQ(count_read, "12345");
  EXPECT_TRUE(count_shown) << "the window did not repaint while the dialog was open";
  EXPECT_EQ(buttons_before, 4) << "the presses and releases of both imports' clicks";
  EXPECT_EQ(mouse_buttons.load(), buttons_before) << "the clicks behind the dialog arrived";
  EXPECT_EQ(Rows(), (std::vector<RowTexts>{{"1", Gbk(u"词一")}, {"2", Gbk(u"词二")}}));
  EXPECT_EQ(KeywordList->GetSelectedCount(), 0);
}

}  // namespace
}  // namespace app::testing
