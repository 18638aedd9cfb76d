// Whole texts on demand: a keyword the list cuts short shows whole in the tooltip when the
// pointer rests on it, and the ID column holds the largest row number whole.
#include <gtest/gtest.h>

#include <string>

#include "app/window/keyword_list_columns.h"
#include "directui/core/input/tooltip_window.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

class ProgramWholeTextTest : public ProgramTest {
 protected:
  // The text the window's tooltip holds, and whether it shows.
  std::string ToolTipText() {
    char buffer[512] = "";
    directui::ToolInfo info{.window = window, .text = buffer};
    desktop.send_message(MainHost->tooltip_window, directui::TTM_GETTEXTA, sizeof buffer,
                         reinterpret_cast<os::LPARAM>(&info));
    return buffer;
  }
  bool ToolTipShown() const { return desktop.is_visible(MainHost->tooltip_window); }

  // The pointer comes to rest on a cell of the first row.
  void RestOnFirstRow(int x) {
    const int y = static_cast<int>(KeywordList->GetRowRect(1).y + KeywordList->bounds.y +
                                   KeywordList->body.y + 8);
    display.move_pointer(OnScreen(x - 1, y));
    Pump();
    display.move_pointer(OnScreen(x, y));
    Pump();
    desktop.sleep(directui::kToolTipInitialDelay + 10);
    Pump();
  }
};

TEST_F(ProgramWholeTextTest, ACutKeywordShowsWholeInTheTooltip) {
  const std::string keyword =
      Gbk(u"一个很长很长的关键词，长得在一百八十像素宽的关键词列里只能显示开头的一部分");
  const int row = KeywordList->InsertRow();
  KeywordList->SetCellText(row, kIdColumn, "1");
  KeywordList->SetCellText(row, kKeywordColumn, keyword);
  Pump();
  RestOnFirstRow(12 + 60 + 60);
  EXPECT_TRUE(ToolTipShown());
  EXPECT_EQ(ToolTipText(), keyword);
}

// The ink of the first row's ID cell from its left to its right end: the same whether the
// column is the window's own or far wider when the number shows whole.
TEST_F(ProgramWholeTextTest, TheIdColumnHoldsTheMillionthRowWhole) {
  const int row = KeywordList->InsertRow();
  KeywordList->SetCellText(row, kIdColumn, "1000000");
  KeywordList->SetCellText(row, kKeywordColumn, "k");
  Pump();
  const auto ink_width = [&] {
    const directui::RectF r = KeywordList->GetRowRect(1);
    const int top = static_cast<int>(KeywordList->bounds.y + KeywordList->body.y + r.y);
    const int left = static_cast<int>(KeywordList->bounds.x + KeywordList->body.x);
    const int right = left + KeywordList->GetColumnWidth(kIdColumn);
    int first = -1, last = -1;
    for (int x = left + 1; x < right - 1; ++x) {
      for (int y = top + 2; y < top + static_cast<int>(r.height) - 2; ++y) {
        if ((Shown(x, y) & 0xFF) < 110) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  };
  const int shown = ink_width();
  KeywordList->SetColumnWidth(kIdColumn, 200);
  Pump();
  const int whole = ink_width();
  EXPECT_GT(whole, 20);
  EXPECT_EQ(shown, whole) << "the ID column cuts 1000000 short";
}

}  // namespace
}  // namespace app::testing
