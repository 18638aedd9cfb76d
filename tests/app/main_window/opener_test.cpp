// What reaches the desktop's opener: the contact items' addresses, and a double-clicked count
// cell only when it is a web address. A stand-in opener on PATH records what it is given.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/window/list_double_click.h"
#include "app/window/web_address.h"
#include "directui/controls/popup_menu/menu_fixture.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/caption_flags.h"
#include "program_fixture.h"
#include "tests/platform/shell/stub_programs.h"

namespace app::testing {
namespace {

using platform::shell::testing::AwaitFile;
using platform::shell::testing::ReadFile;
using platform::shell::testing::StubPrograms;
using platform::shell::testing::WriteFile;

// An opener that adds its first argument as a line to a log, one line per run.
class LoggingOpener {
 public:
  LoggingOpener() {
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_ + "'\n";
    WriteFile(stubs_.bin() + "/xdg-open", script);
    std::filesystem::permissions(stubs_.bin() + "/xdg-open", std::filesystem::perms::owner_all);
  }
  // The lines logged once `count` runs have been; what there is after a generous wait else.
  std::vector<std::string> Await(std::size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 4000 && (lines = Lines()).size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lines;
  }

 private:
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::optional<std::string> text = ReadFile(log_);
    if (!text) return lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text->find('\n', start)) != std::string::npos; start = at + 1) {
      lines.push_back(text->substr(start, at - start));
    }
    return lines;
  }

  StubPrograms stubs_;
  std::string log_ = stubs_.folder() / "opened.log";
};

class ProgramOpenerTest : public ProgramTest {
 protected:
  ~ProgramOpenerTest() override { script.Stop(); }

  // Opens the window menu with a click on settings and clicks its item `n` (from 0).
  void ChooseMenuItem(std::size_t n) {
    const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
    ASSERT_NE(settings, nullptr);
    bool chosen = false;
    script.Clear();
    script.Then(30, [&] {
      const os::Window menu = OpenMenu();
      const std::vector<directui::MenuItem*> items = MenuItems(menu);
      if (items.size() <= n) return;
      display.click(ItemCentre(menu, *items[n]));
      chosen = true;
    });
    script.Afterwards(200, [this] {
      if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
    });
    script.Start();
    display.click(CentreOf(*settings));
    Pump();
    script.Stop();
    EXPECT_TRUE(chosen);
  }

  // The list's double click as the host would deliver it were the overlay not there: the
  // pointer comes onto the row, then the press of the second click.
  void DoubleClickRow(int row) {
    KeywordList->EnsureVisible(row);
    Pump();
    const os::Point at = PointOnRow(row);
    ASSERT_NE(at.y, 0) << "row " << row << " is not in view";
    const os::LPARAM where = os::make_lparam(at.x, at.y);
    directui::DispatchElementMessage(KeywordList.get(), os::WM_MOUSEMOVE, 0, where);
    directui::DispatchElementMessage(KeywordList.get(), os::WM_LBUTTONDOWN,
                                     directui::DOUBLECLICK_MARK, where);
    Pump();
  }

  // A point of the window on the row's keyword cell, as the list's own hit test finds it.
  os::Point PointOnRow(int row) {
    for (int y = 30; y < 287; ++y) {
      int found = 0;
      if (KeywordList->HitTest(100, y, &found, nullptr, false) != 0 && found == row) {
        return {100, y + 3};
      }
    }
    return {};
  }

  directui::menu_testing::Script script{desktop};
};

TEST_F(ProgramOpenerTest, TheContactItemsHandTheirAddressesToTheOpener) {
  LoggingOpener opener;
  const std::string site = std::string(SHOULU_SITE_ADDRESS).empty() ? "file://" SHOULU_SOURCE_DIR
                                                                      "/docs/index.html"
                                                                    : SHOULU_SITE_ADDRESS;
  // Items 3, 5 and 7: the links behind the separators.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {2, SHOULU_QQ_ADDRESS}, {4, SHOULU_WANGWANG_ADDRESS}, {6, site}};
  std::vector<std::string> expected;
  for (const auto& [item, address] : cases) {
    SCOPED_TRACE(address);
    ChooseMenuItem(item);
    expected.push_back(address);
    EXPECT_EQ(opener.Await(expected.size()), expected);
  }
  EXPECT_TRUE(std::filesystem::exists(SHOULU_SOURCE_DIR "/docs/index.html"));
}

TEST_F(ProgramOpenerTest, ADoubleClickedCountCellReachesTheOpenerOnlyAsAWebAddress) {
  LoggingOpener opener;
  struct Case {
    std::u16string cell;
    bool opened;
  };
  const std::vector<Case> cases = {
      {u"https://www.example.com/s?wd=1&pn=0", true},
      {u"1234567", false},
      {u"", false},
      {u"HTTP://EXAMPLE.COM/", true},
      {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},
      {u"/usr/bin/xterm", false},
      {u"--help", false},
      {u"ftp://example.com/", false},
      {u"http://", false},
      {u"https://a b", false},
      {u" https://example.com/", false},
      {u"https://example.com/\nfile:///etc/passwd", false},
      {u"https://例子.测试/收录", true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) KeywordList->InsertRow();
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const int row = static_cast<int>(i) + 1;
    KeywordList->SetCellText(row, 3, Gbk(c.cell));
    DoubleClickRow(row);
    SCOPED_TRACE(Gbk(c.cell));
    EXPECT_EQ(KeywordList->GetSelectedRow(), row);
    if (c.opened) {
      // The opener gets UTF-8, whatever the list keeps.
      expected.push_back(platform::text::FromUtf16(c.cell, platform::text::kCodePageUtf8));
      EXPECT_EQ(opener.Await(expected.size()), expected);
    }
  }
  // A last address, so that anything started before it has had its turn.
  const int last = KeywordList->InsertRow();
  KeywordList->SetCellText(last, 3, "https://example.com/last");
  DoubleClickRow(last);
  expected.push_back("https://example.com/last");
  EXPECT_EQ(opener.Await(expected.size()), expected);
}

TEST(WebAddressTest, AFileAddressKeepsThePathsSafeBytesAndEncodesTheRest) {
  struct Case {
    const char* path;
    const char* address;
  };
  const std::vector<Case> cases = {
      {"/usr/share/doc/shoulu/index.html", "file:///usr/share/doc/shoulu/index.html"},
      {"/home/a b/文档#1.html", "file:///home/a%20b/%E6%96%87%E6%A1%A3%231.html"},
      {"/x/100%?.html", "file:///x/100%25%3F.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileAddress(c.path), c.address);
}

}  // namespace
}  // namespace app::testing
