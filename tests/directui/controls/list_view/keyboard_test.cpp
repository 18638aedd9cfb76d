// The list under a person's keys: the arrows, Page Up and Down, Home and End move the selection
// (Shift extends it) and keep it in view, Enter is taken, and a focus that came by keyboard shows
// a ring that a mouse focus never does.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "list_view_fixture.h"
#include "platform/os/virtual_keys.h"

namespace directui::list_view_testing {
namespace {

using ::testing::ElementsAreArray;

constexpr int kRows = 40;

// A key with Shift held or not.
struct Stroke {
  unsigned key;
  bool shift = false;
};

class ListKeyboardTest : public ListViewTest {
 protected:
  void SetUp() override {
    MakeKeywordList();
    FillRows(kRows);
  }

  void FocusByKeyboard() {
    host.SetFocusElement(&list, true);
    Pump();
  }

  void Press(Stroke stroke) {
    if (stroke.shift) display.press_key(os::VK_SHIFT);
    display.type_key(stroke.key);
    if (stroke.shift) display.release_key(os::VK_SHIFT);
    Pump();
  }

  // The row's whole height lies in the view.
  bool WhollyInView(int row) {
    const RectF r = list.GetRowRect(row);
    return r.y >= 0 && r.y + r.height <= list.view.height;
  }

  int Page() { return static_cast<int>(list.view.height) / list.row_height; }

  std::vector<int> Range(int first, int last) {
    std::vector<int> rows;
    for (int r = first; r <= last; ++r) rows.push_back(r);
    return rows;
  }
};

TEST_F(ListKeyboardTest, KeysMoveAndExtendTheSelectionAndKeepItsEndInView) {
  const int page = Page();
  ASSERT_GT(page, 2);
  ASSERT_LT(page + 2, kRows) << "the list must be longer than a page";
  struct Case {
    std::string name;
    std::vector<Stroke> strokes;
    std::vector<int> selected;
    int end;  // the row the last key moved to
  };
  const std::vector<Case> cases = {
      {"DownStartsAtTheTop", {{os::VK_DOWN}}, {1}, 1},
      {"DownMoves", {{os::VK_DOWN}, {os::VK_DOWN}, {os::VK_DOWN}}, {3}, 3},
      {"UpStopsAtTheTop", {{os::VK_DOWN}, {os::VK_UP}, {os::VK_UP}}, {1}, 1},
      {"EndGoesToTheLastRow", {{os::VK_END}}, {kRows}, kRows},
      {"EndStopsThere", {{os::VK_END}, {os::VK_DOWN}}, {kRows}, kRows},
      {"HomeComesBack", {{os::VK_END}, {os::VK_HOME}}, {1}, 1},
      {"PageDownMovesAPage", {{os::VK_NEXT}, {os::VK_NEXT}}, {1 + page}, 1 + page},
      {"PageUpMovesBack", {{os::VK_END}, {os::VK_PRIOR}}, {kRows - page}, kRows - page},
      {"ShiftDownExtends", {{os::VK_DOWN}, {os::VK_DOWN, true}, {os::VK_DOWN, true}}, {1, 2, 3}, 3},
      {"ShiftUpExtendsUpwards",
       {{os::VK_END}, {os::VK_UP, true}, {os::VK_UP, true}},
       Range(kRows - 2, kRows),
       kRows - 2},
      {"ShiftBackShrinks",
       {{os::VK_DOWN}, {os::VK_DOWN, true}, {os::VK_DOWN, true}, {os::VK_UP, true}},
       {1, 2},
       2},
      {"ShiftEndTakesTheRest",
       {{os::VK_DOWN}, {os::VK_DOWN}, {os::VK_END, true}},
       Range(2, kRows),
       kRows},
      {"APlainKeyEndsTheRange",
       {{os::VK_DOWN}, {os::VK_NEXT, true}, {os::VK_DOWN}},
       {page + 2},
       page + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.GetSelectedRow(0);
    list.EnsureVisible(1);
    FocusByKeyboard();
    for (const Stroke& stroke : c.strokes) Press(stroke);
    EXPECT_THAT(list.GetSelectedRowsInOrder(), ElementsAreArray(c.selected));
    EXPECT_TRUE(WhollyInView(c.end)) << "row " << c.end;
    // Only the rows the selection holds look selected.
    for (int r = 1; r <= kRows; ++r) {
      const bool in = std::find(c.selected.begin(), c.selected.end(), r) != c.selected.end();
      ASSERT_EQ(list.RowState(r) == kRowSelected, in) << "row " << r;
    }
  }
}

TEST_F(ListKeyboardTest, EnterActivatesTheRowTheKeysReachedAndIsNoClick) {
  int clicks = 0;
  std::vector<RowCall> activated;
  list.BindEvent(EXM_CLICK, [&clicks] { ++clicks; });
  list.SetRowActivateHandler(Recorder(activated));
  FocusByKeyboard();
  Press({os::VK_RETURN});
  Press({os::VK_DOWN});
  Press({os::VK_DOWN});
  Press({os::VK_DOWN, true});
  Press({os::VK_RETURN});
  // Space is no key of the list's: the host clicks the focused element with it.
  Press({os::VK_SPACE});
  const auto self = reinterpret_cast<RoutineArg>(&list);
  EXPECT_THAT(activated, ElementsAreArray({RowCall{self, 0, 0}, RowCall{self, 3, 0}}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ListKeyboardTest, SelectAllTakesEveryRowAndTheOrderIsTheLists) {
  ClickWith(os::VK_CONTROL, CellPoint(5));
  ClickWith(os::VK_CONTROL, CellPoint(2));
  ClickWith(os::VK_CONTROL, CellPoint(4));
  EXPECT_THAT(list.GetSelectedRowsInOrder(), ElementsAreArray({2, 4, 5}));
  EXPECT_EQ(list.SelectAll(), 1);
  Pump();
  EXPECT_THAT(list.GetSelectedRowsInOrder(), ElementsAreArray(Range(1, kRows)));
  EXPECT_EQ(list.GetSelectedCount(), kRows);
  // A row out of view is selected when it comes into view.
  FocusByKeyboard();
  Press({os::VK_END, true});
  EXPECT_EQ(list.RowState(kRows), kRowSelected);

  ListView single;
  ASSERT_NE(single.Create(host.window, 0, 0, 100, 100, {.single_selection = 1}), nullptr);
  single.AddColumn("A");
  single.InsertRow("a");
  EXPECT_EQ(single.SelectAll(), 0);
  EXPECT_TRUE(single.GetSelectedRowsInOrder().empty());
}

TEST_F(ListKeyboardTest, AKeyboardFocusShowsARingThatGoesWithTheFocus) {
  const int left = static_cast<int>(kListRect.x);
  const int top = static_cast<int>(kListRect.y);
  const int right = left + static_cast<int>(kListRect.width) - 1;
  const int bottom = top + static_cast<int>(kListRect.height) - 1;
  const auto frame = [&] {
    std::vector<gfx::Argb> pixels;
    for (int y = top + 30; y <= bottom; ++y) pixels.push_back(Shown(left, y));
    for (int x = left; x <= right; ++x) pixels.push_back(Shown(x, bottom));
    return pixels;
  };
  const std::vector<gfx::Argb> at_rest = frame();

  // A press focuses the list without a ring.
  Click(CellPoint(3));
  ASSERT_NE(list.HasFocus(), 0);
  EXPECT_FALSE(list.FocusRingShown());
  EXPECT_EQ(frame(), at_rest);

  // The first key shows that the keyboard is in use.
  Press({os::VK_DOWN});
  EXPECT_TRUE(list.FocusRingShown());
  const std::vector<gfx::Argb> ringed = frame();
  int changed = 0;
  for (std::size_t i = 0; i < ringed.size(); ++i) changed += ringed[i] != at_rest[i] ? 1 : 0;
  EXPECT_GT(changed, static_cast<int>(ringed.size()) / 2);
  // Dashes: dark and light pixels take turns along the frame.
  int turns = 0;
  for (std::size_t i = 1; i < ringed.size(); ++i) turns += ringed[i] != ringed[i - 1] ? 1 : 0;
  EXPECT_GT(turns, static_cast<int>(ringed.size()) / 8);
  SaveShown("keyboard_ring.png");

  ListView other;
  ASSERT_NE(other.Create(host.window, 0, 0, 10, 10), nullptr);
  host.SetFocusElement(&other, true);
  Pump();
  EXPECT_FALSE(list.FocusRingShown());
  EXPECT_EQ(frame(), at_rest);

  // Tab's focus shows the ring at once.
  FocusByKeyboard();
  EXPECT_TRUE(list.FocusRingShown());
  EXPECT_EQ(frame(), ringed);
}

}  // namespace
}  // namespace directui::list_view_testing
