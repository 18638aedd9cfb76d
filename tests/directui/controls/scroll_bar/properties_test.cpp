// Creating a scroll bar and its properties: what Create keeps, the position limited to the
// range, the maximum pulling the position down, and the change routine's two forms.
#include <gmock/gmock.h>

#include "directui/core/element/element_kinds.h"
#include "scroll_bar_fixture.h"

namespace directui::scroll_bar_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A vertical bar 10 x 160 at (200, 20): track 30..170 in the window, thumb 81 long for a
// maximum of 100, 59 pixels of room.
const RectF kVerticalAt{200, 20, 10, 160};
constexpr float kThumbX = 205;  // the middle across the vertical bar

TEST_F(ScrollBarTest, CreateKeepsItsOptionsAndStartsAtTheMinimum) {
  struct Case {
    const char* name;
    ScrollBarOptions options;
    int position, minimum, maximum, page, step, tracking, orientation, compact, visible, thumb;
  };
  const Case cases[] = {
      {"defaults", {}, 0, 0, 100, 10, 1, 1, kScrollBarHorizontal, 1, 1, 81},
      {"all given",
       {.position = 40,
        .minimum = 20,
        .maximum = 220,
        .page_size = 7,
        .step = 5,
        .continuous_tracking = 0,
        .orientation = kScrollBarVertical,
        .compact_when_idle = 0,
        .visible = 0},
       20,
       20,
       220,
       7,
       5,
       0,
       kScrollBarVertical,
       0,
       0,
       54},  // 140 * 140 / 360
      // The position option never places a new bar.
      {"position only", {.position = 70}, 0, 0, 100, 10, 1, 1, kScrollBarHorizontal, 1, 1, 81},
      {"nothing to scroll", {.maximum = 0}, 0, 0, 0, 10, 1, 1, kScrollBarHorizontal, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedBar bar;
    // 160 x 160 so that both orientations have a 140-pixel track.
    ASSERT_EQ(MakeBar(bar, host.window, {20, 20, 160, 160}, c.options), &bar);
    EXPECT_EQ(bar.Position(), c.position);
    EXPECT_EQ(bar.Minimum(), c.minimum);
    EXPECT_EQ(bar.Maximum(), c.maximum);
    EXPECT_EQ(bar.PageSize(), c.page);
    EXPECT_EQ(bar.StepSize(), c.step);
    EXPECT_EQ(bar.ContinuousTracking(), c.tracking);
    EXPECT_EQ(bar.GetOrientation(), c.orientation);
    EXPECT_EQ(bar.CompactWhenIdle(), c.compact);
    EXPECT_EQ(bar.visible, c.visible);
    EXPECT_EQ(bar.GetThumbLength(), c.thumb);
    EXPECT_EQ(bar.kind, kKindScrollBar);
    EXPECT_EQ(bar.focusable, 1);
    EXPECT_EQ(bar.transition_interval, 60);
    EXPECT_EQ(bar.transition_steps, 0);
    EXPECT_EQ(bar.bounds, (RectF{20, 20, 160, 160}));
  }
}

TEST_F(ScrollBarTest, ASecondCreateChangesNothing) {
  CountedBar bar;
  ASSERT_EQ(
      MakeBar(bar, host.window, kVerticalAt, {.maximum = 50, .orientation = kScrollBarVertical}),
      &bar);
  bar.Position(20);
  EXPECT_EQ(bar.Create(host.window, 0, 0, 200, 10, {.minimum = 5, .maximum = 500}), &bar);
  EXPECT_EQ(bar.Minimum(), 0);
  EXPECT_EQ(bar.Maximum(), 50);
  EXPECT_EQ(bar.Position(), 20);
  EXPECT_EQ(bar.GetOrientation(), kScrollBarVertical);
  EXPECT_EQ(bar.bounds, kVerticalAt);
  EXPECT_EQ(bar.GetRects().track, (RectF{1, 10, 8, 140}));
}

TEST_F(ScrollBarTest, PositionIsLimitedToTheRangeRepaintsAndTellsNoOne) {
  struct Case {
    ScrollBarOptions options;
    int given, expected;
  };
  const Case cases[] = {
      {{.orientation = kScrollBarVertical}, -5, 0},
      {{.orientation = kScrollBarVertical}, 100, 100},
      {{.orientation = kScrollBarVertical}, 250, 100},
      {{.orientation = kScrollBarVertical}, 50, 50},
      {{.minimum = 20, .maximum = 120, .orientation = kScrollBarVertical}, 5, 20},
      {{.minimum = 20, .maximum = 120, .orientation = kScrollBarVertical}, 70, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Position (" << c.given << ")");
    CountedBar bar;
    ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, c.options), nullptr);
    const int start = bar.Position();
    const int painted = bar.paints;
    EXPECT_EQ(bar.Position(c.given), c.expected);
    EXPECT_EQ(bar.Position(), c.expected);
    EXPECT_EQ(bar.paints, painted + (c.expected != start ? 1 : 0));
    // The thumb shows where the position puts it.
    const float thumb_top = 20 + bar.ThumbOffset();
    EXPECT_GT(Darkness(kThumbX, thumb_top + 40), 20);
    if (thumb_top > 31) {
      EXPECT_EQ(Darkness(kThumbX, thumb_top - 2), 0);
    }
    EXPECT_THAT(changes, IsEmpty());
  }
}

TEST_F(ScrollBarTest, SettersGivenTheValueTheyHoldDoNothing) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, {.orientation = kScrollBarVertical}), nullptr);
  bar.Position(30);
  const int painted = bar.paints;
  EXPECT_EQ(bar.Position(30), 30);
  EXPECT_EQ(bar.Position(-1), 0);  // a change again
  EXPECT_EQ(bar.Position(-9), 0);  // limited to what it holds
  EXPECT_EQ(bar.Maximum(100), 100);
  EXPECT_EQ(bar.Minimum(0), 0);
  EXPECT_EQ(bar.paints, painted + 1);
}

TEST_F(ScrollBarTest, MaximumBelowThePositionPullsItDownAndRepaints) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, {.orientation = kScrollBarVertical}), nullptr);
  bar.Position(80);
  // Thumb 81 long over positions 0..100: at 80 it starts at 30 + 47.
  EXPECT_EQ(bar.ThumbOffset(), 57);
  int painted = bar.paints;
  EXPECT_EQ(bar.Maximum(50), 50);
  EXPECT_EQ(bar.Position(), 50);
  EXPECT_EQ(bar.paints, painted + 1);
  // 140 * 140 / 190 = 103: a longer thumb, now at the end of the track.
  EXPECT_EQ(bar.GetThumbLength(), 103);
  EXPECT_EQ(bar.ThumbOffset(), 10 + 140 - 103);
  EXPECT_GT(Darkness(kThumbX, 20 + 48 + 5), 20);
  EXPECT_GT(Darkness(kThumbX, 20 + 150 - 5), 20);
  // A maximum above the position leaves it; one of 0 leaves no thumb to show.
  EXPECT_EQ(bar.Maximum(400), 400);
  EXPECT_EQ(bar.Position(), 50);
  painted = bar.paints;
  EXPECT_EQ(bar.Maximum(0), 0);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_EQ(bar.GetThumbLength(), 0);
  EXPECT_EQ(bar.paints, painted + 1);
  for (float y = 30; y < 170; y += 7) EXPECT_EQ(Darkness(kThumbX, y), 0) << y;
  // A minimum above the position raises it.
  bar.Maximum(100);
  EXPECT_EQ(bar.Minimum(30), 30);
  EXPECT_EQ(bar.Position(), 30);
  EXPECT_THAT(changes, IsEmpty());
}

TEST_F(ScrollBarTest, ChangeRoutineGetsTheParentFirstWhenThereIsOne) {
  // The second arrow held for one step reports the new position.
  Holder list;
  ASSERT_NE(list.InitElement({.parent = host.window, .bounds = {150, 10, 100, 180}}), nullptr);
  CountedBar in_list, at_root;
  ASSERT_NE(MakeBar(in_list, &list, kVerticalAt, {.orientation = kScrollBarVertical}), nullptr);
  ASSERT_NE(MakeBar(at_root, host.window, {20, 20, 10, 160}, {.orientation = kScrollBarVertical}),
            nullptr);
  EXPECT_EQ(in_list.GetParent(), &list);
  PointerTo(205, 175);
  Press();
  Advance(100);
  Release();
  PointerTo(25, 175);
  Press();
  Advance(100);
  Release();
  EXPECT_THAT(changes, ElementsAre(Change{reinterpret_cast<RoutineArg>(&list), 1}, Change{1, 0}));
}

}  // namespace
}  // namespace directui::scroll_bar_testing
