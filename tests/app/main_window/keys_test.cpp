// The main window from the keyboard alone: the focus order and its ring, the shortcuts, the
// list's selection by keys, and the selected rows on the clipboard (the virtual screen keeps a
// clipboard of its own).
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/query/row_outcome.h"
#include "app/window/engine_columns.h"
#include "directui/controls/popup_menu/menu_fixture.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_switches.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/virtual_keys.h"
#include "platform/text/code_page.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ProgramKeysTest : public ProgramTest {
 protected:
  // Stopping the script here as well covers a test that leaves through a failed assertion between
  // its own Start and Stop, so no scheduled step outlives the fixture.
  ~ProgramKeysTest() override { script.Stop(); }

  // Types a key with Ctrl and Shift held as asked.
  void Chord(unsigned key, bool control = false, bool shift = false) {
    // Modifiers go down before the key and come up in reverse order, so the typed key sees them
    // held. The Pump afterwards lets the window handle the whole chord before the test looks.
    if (control) display.press_key(os::VK_CONTROL);
    if (shift) display.press_key(os::VK_SHIFT);
    display.type_key(key);
    if (shift) display.release_key(os::VK_SHIFT);
    if (control) display.release_key(os::VK_CONTROL);
    Pump();
  }

  // Rows as a run leaves them: ID, keyword, count and outcome.
  struct Row {
    std::u16string id, keyword, count;
    RowOutcome outcome;
  };
  // Each row comes from InsertRow, and its cells are converted with Gbk before they go into the
  // list. The outcome is stored as the row data cast straight to int. With one engine that is the
  // whole value; the multi-engine test below builds it with WithEngineOutcome instead.
  void Fill(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      const int row = KeywordList->InsertRow();
      KeywordList->SetCellText(row, 1, Gbk(r.id));
      KeywordList->SetCellText(row, 2, Gbk(r.keyword));
      KeywordList->SetCellText(row, 3, Gbk(r.count));
      KeywordList->SetRowData(row, static_cast<int>(r.outcome));
    }
    Pump();
  }

  // The pixels of an element's rectangle in the window.
  std::vector<gfx::Argb> PixelsOf(const directui::Element& element) const {
    // Pixels are collected row by row, top to bottom. Two calls on the same element therefore
    // compare equal only if every pixel of its rectangle is the same.
    std::vector<gfx::Argb> pixels;
    const auto left = static_cast<int>(element.bounds.x);
    const auto top = static_cast<int>(element.bounds.y);
    for (int y = top; y < top + static_cast<int>(element.bounds.height); ++y) {
      for (int x = left; x < left + static_cast<int>(element.bounds.width); ++x) {
        pixels.push_back(Shown(x, y));
      }
    }
    return pixels;
  }

  // Lets the buttons' fades run out: the clock jumps to each wait's end.
  void LetFadesEnd() {
    // Ten waits of 50 make 500 in all. The ring test compares pixels only after this, so a fade
    // still running cannot make a button differ from its resting picture.
    for (int i = 0; i < 10; ++i) {
      desktop.sleep(50);
      Pump();
    }
  }

  // This is the expected focus cycle when Tab is pressed from a window where nothing has focus
  // yet.
  std::vector<directui::Element*> TabOrder() const {
    return {KeywordList.get(), ImportButton.get(), StartButton.get(), StopButton.get(),
            ExportButton.get()};
  }

  // The script is built on the virtual desktop and runs its steps while a Pump inside Chord or a
  // click is still looping. This is how a test reaches a menu while that menu runs its own loop.
  directui::menu_testing::Script script{desktop};
};

TEST_F(ProgramKeysTest, TabAndShiftTabVisitTheListAndTheFourButtonsInOrder) {
  std::vector<directui::Element*> forward;
  // Six Tabs from no focus visit the five elements and then wrap to the list. The first Shift+Tab
  // from the list therefore goes back to the export button.
  for (int i = 0; i < 6; ++i) {
    Chord(os::VK_TAB);
    forward.push_back(MainHost->focused_element);
  }
  const std::vector<directui::Element*> order = TabOrder();
  EXPECT_THAT(forward, ElementsAre(order[0], order[1], order[2], order[3], order[4], order[0]));
  std::vector<directui::Element*> back;
  for (int i = 0; i < 5; ++i) {
    Chord(os::VK_TAB, false, true);
    back.push_back(MainHost->focused_element);
  }
  EXPECT_THAT(back, ElementsAre(order[4], order[3], order[2], order[1], order[0]));
}

TEST_F(ProgramKeysTest, TheRingShowsOnlyWhereTheKeyboardFocusIs) {
  std::vector<std::vector<gfx::Argb>> at_rest;
  // Each resting picture is taken before any Tab, while nothing has focus. Each pass then expects
  // only the focused element to differ from its picture.
  for (const directui::Element* element : TabOrder()) at_rest.push_back(PixelsOf(*element));
  const std::vector<directui::Element*> order = TabOrder();
  for (std::size_t focused = 0; focused < order.size(); ++focused) {
    Chord(os::VK_TAB);
    LetFadesEnd();
    ASSERT_EQ(MainHost->focused_element, order[focused]);
    for (std::size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE("focus on " + std::to_string(focused) + ", looking at " + std::to_string(i));
      const bool same = PixelsOf(*order[i]) == at_rest[i];
      EXPECT_EQ(same, i != focused);
    }
    if (focused == 1) SaveWindow(::testing::TempDir() + "keys_ring_on_import.png");
  }
}

TEST_F(ProgramKeysTest, EachShortcutClicksItsButtonUnlessTheButtonIsDisabled) {
  struct Case {
    const char* name;
    unsigned key;
    bool control;
    directui::Button* button;
  };
  // F5 is written as VK_F1 + 4 because the function-key codes run consecutively.
  const std::vector<Case> cases = {{"Ctrl+O", 'O', true, ImportButton.get()},
                                   {"F5", os::VK_F1 + 4, false, StartButton.get()},
                                   {"Esc", os::VK_ESCAPE, false, StopButton.get()},
                                   {"Ctrl+S", 'S', true, ExportButton.get()}};
  std::vector<int> clicks(cases.size(), 0);
  // The handler captures the click counts by reference and its case index by value, so each button
  // adds only to its own slot.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The count in place of the button's own action (a dialog, a run).
    cases[i].button->BindEvent(directui::EXM_CLICK, [&clicks, i] { ++clicks[i]; });
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Chord(cases[i].key, cases[i].control);
    std::vector<int> expected(cases.size(), 0);
    expected[i] = 1;
    EXPECT_EQ(clicks, expected);
    // Without Ctrl (or with it, for the plain keys) the key is no shortcut.
    Chord(cases[i].key, !cases[i].control);
    EXPECT_EQ(clicks, expected);
    cases[i].button->SetDisabled(directui::kDisabled);
    Pump();
    Chord(cases[i].key, cases[i].control);
    EXPECT_EQ(clicks, expected) << "a disabled button's key does nothing";
    cases[i].button->SetDisabled(directui::kEnabled);
    Pump();
    // The counts are reset, so the next case expects exactly one click on its own button.
    clicks.assign(cases.size(), 0);
  }
}

TEST_F(ProgramKeysTest, CtrlAAndCtrlCPutTheRowsOnTheClipboardAsTabSeparatedLines) {
  // These rows exercise the clipboard text. The keyword "=SUM(A1:A9)" is copied with a leading
  // apostrophe, the tab inside "a\tb" becomes a space, and the character outside the basic plane
  // passes through unchanged. Each outcome appears as its status text in the last field.
  Fill({{u"1", u"词一", u"1234567", RowOutcome::count_read},
        {u"2", u"=SUM(A1:A9)", u"", RowOutcome::not_queried},
        {u"3", u"a\tb", u"", RowOutcome::blocked},
        {u"4", u"𠀀 wide", u"0", RowOutcome::no_count_marker}});
  Chord('A', true);
  EXPECT_EQ(KeywordList->GetSelectedCount(), 4);
  Chord('C', true);
  EXPECT_TRUE(display.owns_clipboard());
  EXPECT_EQ(display.clipboard_text(),
            "1\t词一\t1234567\t成功\n"
            "2\t'=SUM(A1:A9)\t\t未查询\n"
            "3\ta b\t\t被拦截\n"
            "4\t𠀀 wide\t0\t无收录量标记\n");
}

TEST_F(ProgramKeysTest, KeysChooseTheRowsThatAreCopied) {
  std::vector<Row> rows;
  for (int i = 1; i <= 30; ++i) {
    rows.push_back(
        {platform::text::ToUtf16(std::to_string(i), platform::text::kCodePageUtf8),
         u"词" + platform::text::ToUtf16(std::to_string(i), platform::text::kCodePageUtf8), u"",
         RowOutcome::not_queried});
  }
  Fill(rows);
  // Nothing selected: the clipboard stays another program's.
  display.take_clipboard("theirs");
  Chord('C', true);
  EXPECT_EQ(display.clipboard_text(), "theirs");
  EXPECT_FALSE(display.owns_clipboard());

  // Tab puts focus on the list, the first element in the cycle.
  Chord(os::VK_TAB);
  ASSERT_EQ(MainHost->focused_element, KeywordList.get());
  // The two Downs leave row 2 current, and Shift+Down extends the selection to row 3, giving rows
  // 2 and 3.
  Chord(os::VK_DOWN);
  Chord(os::VK_DOWN);
  Chord(os::VK_DOWN, false, true);
  EXPECT_THAT(KeywordList->GetSelectedRowsInOrder(), ElementsAre(2, 3));
  Chord('C', true);
  EXPECT_EQ(display.clipboard_text(), "2\t词2\t\t未查询\n3\t词3\t\t未查询\n");

  // Shift+End extends from row 2 to row 30, which is 29 rows. The list must also scroll so that
  // row 30 lies within its visible rows.
  Chord(os::VK_END, false, true);
  EXPECT_EQ(KeywordList->GetSelectedRowsInOrder().size(), 29u);
  EXPECT_GE(KeywordList->last_visible, 30) << "the end of the selection is in view";
  // Home without Shift drops the range and selects row 1 alone.
  Chord(os::VK_HOME);
  Chord('C', true);
  EXPECT_EQ(display.clipboard_text(), "1\t词1\t\t未查询\n");
}

// With several engines a copied row carries every engine's count and status, in the list's
// order, as the export does.
TEST_F(ProgramKeysTest, ACopiedRowCarriesEveryEnginesCountAndStatus) {
  // With three engines, the count columns are 4, 5 and 6, one per engine. Each copied row holds
  // the ID and keyword, then a count and a status for each engine.
  SetEngineColumns({{.name = "baidu", .title = "百度"},
                    {.name = "sogou", .title = "搜狗"},
                    {.name = "bing", .title = "必应"}});
  Fill({{u"1", u"词一", u"1234", RowOutcome::count_read},
        {u"2", u"词二", u"", RowOutcome::not_queried}});
  // Row 1 has engine 0 read by Fill, engine 1 read, and engine 2 timed out with no count.
  KeywordList->SetCellText(1, 4, "56");
  KeywordList->SetRowData(
      1, WithEngineOutcome(WithEngineOutcome(KeywordList->GetRowData(1), 1, RowOutcome::count_read),
                           2, RowOutcome::timed_out));
  KeywordList->SetCellText(2, 5, "=7");
  // Row 2's data starts from 0, and the expected text shows engines 0 and 1 as not queried. Its
  // "=7" cell gains the apostrophe just as a keyword does.
  KeywordList->SetRowData(2, WithEngineOutcome(0, 2, RowOutcome::no_count_marker));
  Chord('A', true);
  Chord('C', true);
  EXPECT_EQ(display.clipboard_text(),
            "1\t词一\t1234\t成功\t56\t成功\t\t超时\n"
            "2\t词二\t\t未查询\t\t未查询\t'=7\t无收录量标记\n");
}

TEST_F(ProgramKeysTest, TheListsMenuCopiesTheRowUnderThePointer) {
  Fill({{u"1", u"词一", u"", RowOutcome::not_queried},
        {u"2", u"词二", u"88", RowOutcome::count_read}});
  int y = 0;
  // This scans down from the list's top for the first line that the list reports as row 2. The
  // extra 3 pixels put the click inside that row rather than on its edge.
  for (int at = 30; at < 287 && y == 0; ++at) {
    int row = 0;
    if (KeywordList->HitTest(100, at, &row, nullptr, false) != 0 && row == 2) y = at + 3;
  }
  ASSERT_NE(y, 0);
  bool chosen = false;
  // Thirty after the right click, the step clicks the first item of the open menu. The Afterwards
  // step closes any menu still open, so a missing item cannot leave the menu's loop, and the test,
  // waiting.
  script.Then(30, [&] {
    const os::Window menu = OpenMenu();
    const std::vector<directui::MenuItem*> items = MenuItems(menu);
    if (items.empty()) return;
    EXPECT_EQ(items[0]->Item().text, u"复制");
    display.click(ItemCentre(menu, *items[0]));
    chosen = true;
  });
  script.Afterwards(200, [this] {
    if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
  });
  script.Start();
  display.click(OnScreen(100, y), os::MouseButton::right);
  Pump();
  script.Stop();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(display.clipboard_text(), "2\t词二\t88\t成功\n");
}

// Menus from the keyboard: F10 and the Menu key open the window menu under the settings button,
// Shift+F10 the list's menu under the current row, with every item a row can take.
TEST_F(ProgramKeysTest, F10AndTheMenuKeyOpenTheWindowMenuAndShiftF10TheListsMenu) {
  Fill({{u"1", u"词一", u"", RowOutcome::not_queried},
        {u"2", u"词二", u"88", RowOutcome::count_read}});
  display.give_focus(window);
  Pump();
  struct Opened {
    std::vector<std::u16string> items;
    os::Rect at;
  };
  // Each call clears the script and schedules one step that records the open menu's position and
  // its item texts, skipping items with empty text, and then closes it. The captured result is
  // filled while Chord pumps, before the call returns.
  const auto open_with = [&](unsigned key, bool shift) {
    Opened opened;
    script.Clear();
    script.Then(30, [&] {
      const os::Window menu = OpenMenu();
      if (!menu) return;
      opened.at = desktop.window_rect(menu);
      for (directui::MenuItem* item : MenuItems(menu)) {
        if (!item->Item().text.empty()) opened.items.push_back(item->Item().text);
      }
      desktop.post_message(menu, os::WM_CLOSE, 0, 0);
    });
    script.Start();
    Chord(key, false, shift);
    script.Stop();
    EXPECT_FALSE(OpenMenu());
    return opened;
  };
  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  // The window menu is expected with its top-left corner at the settings button's bottom-left
  // corner, in screen coordinates.
  const os::Point under_settings =
      OnScreen(static_cast<int>(settings->bounds.x),
               static_cast<int>(settings->bounds.y + settings->bounds.height));
  // F10 is VK_F1 + 9. The Menu key must open the same window menu at the same place.
  for (const unsigned key : {os::VK_F1 + 9, os::VK_APPS}) {
    SCOPED_TRACE(key);
    const Opened window_menu = open_with(key, false);
    ASSERT_FALSE(window_menu.items.empty()) << "no menu opened";
    EXPECT_EQ(window_menu.items.front(), u"窗口置顶");
    EXPECT_EQ(window_menu.at.left, under_settings.x);
    EXPECT_EQ(window_menu.at.top, under_settings.y);
  }

  // The list's menu opens under the current row: the second, pressed.
  int y = 0;
  for (int at = 30; at < 287 && y == 0; ++at) {
    int row = 0;
    if (KeywordList->HitTest(100, at, &row, nullptr, false) != 0 && row == 2) y = at + 3;
  }
  ASSERT_NE(y, 0);
  // The click makes row 2 current, so Shift+F10 opens the list's menu below that row.
  display.click(OnScreen(100, y));
  Pump();
  ASSERT_EQ(KeywordList->current_row, 2);
  const Opened list_menu = open_with(os::VK_F1 + 9, true);
  EXPECT_THAT(list_menu.items, ElementsAre(u"复制", u"复制（含表头）", u"打开结果页", u"重查此行"));
  const directui::RectF row = KeywordList->GetRowRect(2);
  // The row's bottom in the window is the list's top, plus the body's offset, plus the row's own y
  // and height.
  const int row_bottom =
      static_cast<int>(KeywordList->bounds.y + KeywordList->body.y + row.y + row.height);
  EXPECT_EQ(list_menu.at.top, OnScreen(0, row_bottom).y);
}

// "复制（含表头）" puts the header line above the selected rows.
TEST_F(ProgramKeysTest, CopyWithTheHeaderPutsTheColumnTitlesFirst) {
  Fill({{u"1", u"词一", u"1234", RowOutcome::count_read}});
  KeywordList->GetSelectedRow(1);
  bool chosen = false;
  script.Then(30, [&] {
    const os::Window menu = OpenMenu();
    for (directui::MenuItem* item : MenuItems(menu)) {
      if (item->Item().text != u"复制（含表头）") continue;
      display.click(ItemCentre(menu, *item));
      chosen = true;
    }
  });
  script.Afterwards(200, [this] {
    if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
  });
  script.Start();
  display.give_focus(window);
  Chord(os::VK_F1 + 9, false, true);
  script.Stop();
  EXPECT_TRUE(chosen);
  // The header line carries the column titles in order, with a status title after the count, and
  // is followed by the selected row.
  EXPECT_EQ(display.clipboard_text(), "ID\t关键词\t收录量\t状态\n1\t词一\t1234\t成功\n");
}

}  // namespace
}  // namespace app::testing
