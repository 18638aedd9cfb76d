/*
 * These tests check the order in which DesktopFolder picks a folder: the folder xdg-user-dir
 * names, when it exits with 0 and that folder exists; otherwise $HOME/Desktop if present;
 * otherwise $HOME itself. Each table row gets a fresh stub folder as the only PATH entry, with
 * HOME pointed inside it, and both are restored when the row's scope ends.
 */
#include "platform/shell/desktop_folder.h"

#include <gtest/gtest.h>

#include "tests/platform/shell/stub_programs.h"

namespace platform::shell {
namespace {

// $HOME for one test.
class HomeFolder {
 public:
  // The old HOME and whether it existed are both kept, so the destructor can restore it or unset
  // it again.
  explicit HomeFolder(const std::string& home) {
    const char* saved = std::getenv("HOME");
    had_home_ = saved != nullptr;
    if (had_home_) saved_ = saved;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    if (had_home_) {
      ::setenv("HOME", saved_.c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

 private:
  bool had_home_ = false;
  std::string saved_;
};

struct FolderCase {
  const char* name;
  // What xdg-user-dir prints (relative names are taken inside the home folder); no
  // xdg-user-dir when null.
  const char* xdg_answer;
  int xdg_status;
  bool xdg_folder_exists;
  bool home_desktop_exists;
  // The expected folder inside the home folder ("" is the home folder itself).
  const char* expected;
};

TEST(DesktopFolderTest, XdgThenHomeDesktopThenHome) {
  // The second row shows that a trailing slash in the answer is dropped. In the fourth row, exit
  // status 1 discards an answer that names an existing folder.
  const FolderCase cases[] = {
      {"the XDG folder", "桌面", 0, true, true, "/桌面"},
      {"the XDG folder given with a slash", "桌面/", 0, true, true, "/桌面"},
      {"an XDG folder that does not exist", "桌面", 0, false, true, "/Desktop"},
      {"xdg-user-dir failing", "桌面", 1, true, true, "/Desktop"},
      {"no xdg-user-dir", nullptr, 0, false, true, "/Desktop"},
      {"no desktop folder at all", nullptr, 0, false, false, ""},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::StubPrograms stubs;
    const std::string home = stubs.folder() / "home";
    std::filesystem::create_directory(home);
    // home_guard is declared after stubs, so HOME is restored before the stub folder is removed.
    HomeFolder home_guard(home);
    if (c.xdg_folder_exists) std::filesystem::create_directory(home + "/桌面");
    if (c.home_desktop_exists) std::filesystem::create_directory(home + "/Desktop");
    if (c.xdg_answer != nullptr) {
      stubs.Add("xdg-user-dir", {.answer = home + "/" + c.xdg_answer, .exit_status = c.xdg_status});
    }

    EXPECT_EQ(DesktopFolder(), home + c.expected);
    if (c.xdg_answer != nullptr) {
      // DesktopFolder asks xdg-user-dir for exactly one argument, DESKTOP.
      EXPECT_EQ(stubs.Arguments("xdg-user-dir"), std::vector<std::string>{"DESKTOP"});
    }
  }
}

}  // namespace
}  // namespace platform::shell
