// The keyword list on a screen that shows sixty pictures a second: rows written faster than
// that are shown once per frame, a frame comes at most one interval late and is never lost,
// and a one-row change shows only the row.
#include <chrono>

#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

constexpr std::chrono::milliseconds kInterval{16};

class PacedListTest : public ListViewTest {
 protected:
  PacedListTest() : ListViewTest(0xFFFFFF, kInterval) {}

  void SetUp() override {
    MakeKeywordList();
    FillRows(1000);
    NextFrame();
  }

  // Time moves on by one interval and the window's thread handles what came due.
  void NextFrame() {
    clock.advance(kInterval);
    Pump();
  }
  int Presents() const { return display.window(window)->presents; }

  // What the list shows against a full repaint of it: the same, pixel for pixel.
  void ExpectShownAsAFullRepaint() {
    const os::headless::Image shown = display.window_pixels(window);
    list.Repaint();
    NextFrame();
    const os::headless::Image repainted = display.window_pixels(window);
    ASSERT_EQ(shown.width, repainted.width);
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        ASSERT_EQ(shown.at(x, y), repainted.at(x, y)) << x << ", " << y;
      }
    }
  }
};

TEST_F(PacedListTest, AThousandRowsWrittenAndFollowedInASecondShowAtMostOneFrameAnInterval) {
  const int before = Presents();
  for (int row = 1; row <= 1000; ++row) {
    list.SetCellText(row, 3, "12,345,678");
    list.EnsureVisible(row);
    clock.advance(std::chrono::milliseconds(1));
    Pump();
  }
  NextFrame();
  const int frames = Presents() - before;
  EXPECT_LE(frames, 1000 / kInterval.count() + 2);
  // Paced, not starved: the picture keeps following the run.
  EXPECT_GE(frames, 1000 / kInterval.count() - 2);
  EXPECT_EQ(list.last_visible, 1000);
  ExpectShownAsAFullRepaint();
}

TEST_F(PacedListTest, AOneRowChangeShowsOnlyTheRow) {
  list.EnsureVisible(40);
  NextFrame();
  const int before = Presents();
  const int row = list.first_visible + 2;
  list.SetCellText(row, 3, "55,555");
  NextFrame();
  ASSERT_EQ(Presents(), before + 1);
  const os::Rect shown = display.window(window)->last_presented;
  EXPECT_LE(static_cast<double>(shown.width()) * shown.height(),
            0.1 * kWindowWidth * kWindowHeight);
  const RectF r = list.GetRowRect(row);
  const int top = static_cast<int>(kListRect.y + list.body.y + r.y);
  EXPECT_LE(shown.top, top);
  EXPECT_GE(shown.bottom, top + list.row_height);
  EXPECT_LE(shown.left, static_cast<int>(kListRect.x + list.view.x));
  ExpectShownAsAFullRepaint();
}

TEST_F(PacedListTest, AChangeSoonAfterAFrameWaitsForTheIntervalsEndAndNoLonger) {
  // Due: shown at once, as on an unpaced screen.
  clock.advance(kInterval);
  int before = Presents();
  list.SetCellText(2, 3, "1");
  EXPECT_EQ(Presents(), before + 1);
  // A millisecond later: waits.
  before = Presents();
  clock.advance(std::chrono::milliseconds(1));
  list.SetCellText(3, 3, "2");
  list.SetCellText(4, 3, "3");
  Pump();
  EXPECT_EQ(Presents(), before);
  clock.advance(kInterval - std::chrono::milliseconds(2));
  Pump();
  EXPECT_EQ(Presents(), before);
  // The interval is over: both rows in one frame.
  clock.advance(std::chrono::milliseconds(1));
  Pump();
  EXPECT_EQ(Presents(), before + 1);
  EXPECT_EQ(list.GetCellText(4, 3), "3");
  ExpectShownAsAFullRepaint();
}

TEST_F(PacedListTest, RowsChangedAndScrolledAwayBeforeTheFrameAreShownWhereTheyAre) {
  // Within one interval: a write, a scroll far down, writes there, a scroll back by a row.
  clock.advance(std::chrono::milliseconds(1));
  list.SetCellText(2, 2, Gbk(u"改了"));
  list.EnsureVisible(500);
  list.SetCellText(499, 3, "9");
  list.SetCellText(500, 3, "10");
  list.EnsureVisible(list.first_visible - 1);
  NextFrame();
  ExpectShownAsAFullRepaint();
}

}  // namespace
}  // namespace directui::list_view_testing
