/*
 * ModalMessageWait is the wait passed to ShowOpenFileDialog on the headless desktop that
 * DesktopTest provides. While the stub zenity waits for the go file, a second thread clicks,
 * types, invalidates and posts. The window must see the paint and the posted message but none of
 * the input, neither during the dialog nor after it. A second test posts a quit request during the
 * dialog; the dialog then ends as a cancel, its process is gone, and get_message afterwards
 * returns false.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <thread>

#include "platform/os/desktop_fixture.h"
#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"
#include "platform/shell/file_dialog.h"
#include "tests/platform/shell/stub_programs.h"

namespace platform::shell {
namespace {

using os::WM_CHAR;
using os::WM_KEYDOWN;
using os::WM_LBUTTONDOWN;
using os::WM_LBUTTONUP;
using os::WM_PAINT;
using os::WM_USER;

// This is a message id of the test's own, separate from the plain WM_USER that the first test
// posts.
constexpr std::uint32_t kQuitRequest = WM_USER + 1;

// A window on the headless desktop while the open dialog is up: the dialog is a stub zenity
// that answers once the test lets it.
class ModalWaitTest : public os::testing::DesktopTest {
 protected:
  // Pumping and then clearing the log keeps messages from creating and focusing the window out of
  // the counts.
  ModalWaitTest() {
    keywords = stubs.folder() / "词.txt";
    testing::WriteFile(keywords, "abc");
    go = stubs.folder() / "go";
    window = make_window(os::Rect{0, 0, 200, 100});
    desktop.set_focus(window);
    pump();
    log.clear();
  }

  std::optional<std::string> Open() {
    return ShowOpenFileDialog({.filters = {{.name = "文本文件", .patterns = {"*.txt"}}}},
                              ModalMessageWait(desktop));
  }

  // Waits for what the window's procedure has seen; false after a generous limit.
  bool AwaitLogged(std::uint32_t message) {
    // This polls every millisecond from the helper thread while the main thread sits inside the
    // modal wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log.count(message, window) == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  testing::StubPrograms stubs;
  std::string keywords;
  std::string go;
  os::Window window;
};

TEST_F(ModalWaitTest, TheWindowKeepsPaintingAndHandlingMessagesButTakesNoInput) {
  stubs.Add("zenity", {.answer = keywords, .wait_for = go});
  std::thread user([&] {
    // Input is sent only once the stub has recorded its pid, so the dialog is already up.
    ASSERT_TRUE(testing::AwaitFile(stubs.StartedRecord("zenity")));
    display.click(os::Point{50, 50});
    display.type_key(os::VK_RETURN, "\r");
    desktop.invalidate_rect(window);
    desktop.post_message(window, WM_USER, 7, 0);
    EXPECT_TRUE(AwaitLogged(WM_PAINT));
    EXPECT_TRUE(AwaitLogged(WM_USER));
    // The stub may answer only after the paint and the posted message have been seen, so both
    // happened during the dialog.
    testing::WriteFile(go, "");
  });
  const std::optional<std::string> chosen = Open();
  user.join();

  EXPECT_EQ(chosen, keywords);
  // The posted message is delivered exactly once, with no repeat after the wait ends.
  EXPECT_EQ(log.count(WM_USER, window), 1);
  for (std::uint32_t input : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR}) {
    EXPECT_EQ(log.count(input, window), 0) << std::hex << input;
  }
  // After the dialog, refused input must have been dropped rather than kept in the queue.
  pump();
  EXPECT_EQ(log.count(WM_LBUTTONDOWN, window), 0) << "input from the dialog's time came late";

  // Once the dialog is gone, the same input reaches the window (late enough not to pair with
  // the refused click into a double click).
  clock.advance(std::chrono::seconds(1));
  display.click(os::Point{50, 50});
  pump();
  EXPECT_EQ(log.count(WM_LBUTTONDOWN, window), 1);
}

TEST_F(ModalWaitTest, AQuitMessageClosesTheDialogAsACancelAndStillEndsTheLoop) {
  stubs.Add("zenity", {.answer = keywords, .wait_for = go});
  set_handler(
      [this](os::Window, std::uint32_t m, os::WPARAM, os::LPARAM) -> std::optional<os::LRESULT> {
        // Only kQuitRequest is handled here; it posts a quit from inside the modal wait.
        if (m != kQuitRequest) return std::nullopt;
        desktop.post_quit_message(0);
        return 0;
      });
  std::thread app([&] {
    ASSERT_TRUE(testing::AwaitFile(stubs.StartedRecord("zenity")));
    desktop.post_message(window, kQuitRequest, 0, 0);
  });
  const std::optional<std::string> chosen = Open();
  app.join();

  EXPECT_EQ(chosen, std::nullopt);
  const std::optional<int> dialog = stubs.ProcessId("zenity");
  ASSERT_TRUE(dialog.has_value());
  // Signal 0 only checks that the process exists, and ESRCH says the dialog's process is gone.
  EXPECT_EQ(::kill(*dialog, 0), -1) << "the dialog is still running";
  EXPECT_EQ(errno, ESRCH);
  os::Message message;
  // get_message returning false shows the quit is still there for the outer loop after the dialog
  // returns.
  EXPECT_FALSE(desktop.get_message(message));
}

}  // namespace
}  // namespace platform::shell
