// What reaches the desktop's opener: the contact items' addresses, and a double-clicked count
// cell only when it is a web address. A stand-in opener on PATH records what it is given.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/window/engine_columns.h"
#include "app/window/list_double_click.h"
#include "app/window/web_address.h"
#include "directui/controls/popup_menu/menu_fixture.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/virtual_keys.h"
#include "program_fixture.h"
#include "support/scoped_environment.h"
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

  // The list's double click as the host delivers it: the pointer comes onto the row, then the
  // press of the second click.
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

  // A point of the window on the row's keyword cell (or the cell at `x`), as the list's own
  // hit test finds it.
  os::Point PointOnRow(int row, int x = 100) {
    for (int y = 30; y < 287; ++y) {
      int found = 0;
      if (KeywordList->HitTest(x, y, &found, nullptr, false) != 0 && found == row) {
        return {x, y + 3};
      }
    }
    return {};
  }

  // A double click as a person gives it, on the list.
  void DoubleClickOnScreen(int row, int x) {
    KeywordList->EnsureVisible(row);
    Pump();
    const os::Point at = PointOnRow(row, x);
    ASSERT_NE(at.y, 0) << "row " << row << " is not in view";
    display.click(OnScreen(at.x, at.y));
    Pump();
    display.click(OnScreen(at.x, at.y));
    Pump();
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

TEST_F(ProgramOpenerTest, ADoubleClickOrEnterOpensTheKeywordsResultPage) {
  LoggingOpener opener;
  const test_support::ScopedEnvironment home("SHOULU_SEARCH_HOME", "https://127.0.0.1:9/");
  const std::string page = "https://127.0.0.1:9/s?wd=";
  struct Row {
    std::u16string keyword, count;
  };
  const std::vector<Row> rows = {{u"词 一&二", u""},
                                 {u"site:example.com/a?b=1", u"1234"},
                                 {u"k", u"https://example.com/x"},
                                 {u"", u"12"}};
  for (const Row& r : rows) {
    const int row = KeywordList->InsertRow();
    KeywordList->SetCellText(row, 2, Gbk(r.keyword));
    KeywordList->SetCellText(row, 3, Gbk(r.count));
  }
  Pump();
  // Window x of the ID, keyword and count cells.
  constexpr int kId = 30;
  constexpr int kKeyword = 100;
  constexpr int kCount = 300;
  const std::string first = page + "%E8%AF%8D%20%E4%B8%80%26%E4%BA%8C";
  const std::string second = page + "site%3Aexample.com%2Fa%3Fb%3D1";
  struct Case {
    int row, x;
    std::string opened;  // empty: nothing
  };
  const std::vector<Case> cases = {
      {1, kKeyword, first},
      {1, kCount, first},
      {1, kId, ""},
      {2, kCount, second},
      {3, kKeyword, "https://example.com/x"},
      {3, kId, "https://example.com/x"},
      {4, kKeyword, ""},
      {4, kCount, ""},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " x " + std::to_string(c.x));
    DoubleClickOnScreen(c.row, c.x);
    if (!c.opened.empty()) {
      expected.push_back(c.opened);
      EXPECT_EQ(opener.Await(expected.size()), expected);
    }
  }
  // Enter opens the selected rows' pages, top to bottom; a row without a keyword opens nothing.
  // The double clicks gave the list the keyboard.
  ASSERT_EQ(MainHost->focused_element, KeywordList.get());
  KeywordList->GetSelectedRow(0);
  KeywordList->SelectRow(4);
  KeywordList->SelectRow(2);
  KeywordList->SelectRow(1);
  display.type_key(os::VK_RETURN);
  Pump();
  expected.push_back(first);
  expected.push_back(second);
  // A last double click, so that anything started before it has had its turn.
  DoubleClickOnScreen(3, kCount);
  expected.push_back("https://example.com/x");
  // The openers of one key run side by side: the last three may come in any order.
  EXPECT_THAT(opener.Await(expected.size()), ::testing::UnorderedElementsAreArray(expected));
}

// With several engines a double click on an engine's count cell opens that engine's result
// page; on the keyword, the first engine's.
TEST_F(ProgramOpenerTest, ADoubleClickOnAnEnginesCountOpensThatEnginesPage) {
  LoggingOpener opener;
  const test_support::ScopedEnvironment home("SHOULU_SEARCH_HOME", "https://127.0.0.1:9/");
  SetEngineColumns({{.name = "baidu", .title = "百度"}, {.name = "sogou", .title = "搜狗"}});
  const int row = KeywordList->InsertRow();
  KeywordList->SetCellText(row, 2, Gbk(u"词 一"));
  KeywordList->SetCellText(row, 3, "12");
  KeywordList->SetCellText(row, 4, "34");
  const int linked = KeywordList->InsertRow();
  KeywordList->SetCellText(linked, 2, "k");
  KeywordList->SetCellText(linked, 4, "https://example.com/sogou");
  Pump();
  // Window x of the keyword and the two count cells (ID 60, keyword 105, counts 90 each).
  const int keyword_x = 12 + 40 + 60;
  const int baidu_x = 12 + 165 + 45;
  const int sogou_x = 12 + 255 + 45;
  struct Case {
    int row, x;
    std::string opened;
  };
  const std::vector<Case> cases = {
      {row, sogou_x, "https://www.sogou.com/web?query=%E8%AF%8D%20%E4%B8%80&ie=utf8"},
      {row, baidu_x, "https://127.0.0.1:9/s?wd=%E8%AF%8D%20%E4%B8%80"},
      {row, keyword_x, "https://127.0.0.1:9/s?wd=%E8%AF%8D%20%E4%B8%80"},
      {linked, sogou_x, "https://example.com/sogou"},
      {linked, baidu_x, "https://127.0.0.1:9/s?wd=k"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " x " + std::to_string(c.x));
    DoubleClickOnScreen(c.row, c.x);
    expected.push_back(c.opened);
    EXPECT_EQ(opener.Await(expected.size()), expected);
  }
}

}  // namespace
}  // namespace app::testing
