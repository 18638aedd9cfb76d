// A scroll bar used with the pointer and the left button: arrows held, the thumb dragged, the
// track pressed, and the look fading between compact and full as the pointer comes and goes.
#include <gmock/gmock.h>

#include "scroll_bar_fixture.h"

namespace directui::scroll_bar_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A vertical bar 10 x 160 at (200, 20): arrows at 20..29 and 171..180, track 30..170; with the
// maximum at 100 the thumb is 81 long with 59 pixels of room.
const RectF kVerticalAt{200, 20, 10, 160};
// A horizontal bar 200 x 10 at (20, 190): track 30..210; thumb 115 long, 65 pixels of room.
const RectF kHorizontalAt{20, 190, 200, 10};

const ScrollBarOptions kVertical{.orientation = kScrollBarVertical};

// Inside each arrow's triangle, in window coordinates.
constexpr platform::gfx::PointF kUpTriangle{204, 24};
constexpr platform::gfx::PointF kDownTriangle{204, 175};
// Away from every bar.
constexpr platform::gfx::PointF kAway{100, 100};

TEST_F(ScrollBarTest, AnArrowHeldStepsEvery100MsAndStopsAtTheBound) {
  struct Case {
    const char* name;
    RectF at;
    int orientation;
    platform::gfx::PointF arrow;
    int start, step;
    std::vector<RoutineArg> told;  // one position per 100 ms until the bound
  };
  const Case cases[] = {
      {"down arrow", kVerticalAt, kScrollBarVertical, {205, 176}, 96, 1, {97, 98, 99, 100}},
      {"up arrow", kVerticalAt, kScrollBarVertical, {205, 24}, 5, 2, {3, 1, 0}},
      {"right arrow", kHorizontalAt, kScrollBarHorizontal, {215, 195}, 88, 5, {93, 98, 100}},
      {"left arrow", kHorizontalAt, kScrollBarHorizontal, {24, 195}, 12, 5, {7, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changes.clear();
    told.clear();
    timer_ticks = 0;
    CountedBar bar;
    ASSERT_NE(MakeBar(bar, host.window, c.at, {.step = c.step, .orientation = c.orientation}),
              nullptr);
    bar.Position(c.start);
    PointerTo(c.arrow.x, c.arrow.y);
    Press();
    Advance(99);
    EXPECT_THAT(changes, IsEmpty());
    EXPECT_EQ(bar.Position(), c.start);
    Advance(1);
    EXPECT_THAT(told, ElementsAre(c.told.front()));
    for (std::size_t i = 1; i < c.told.size(); ++i) Advance(100);
    EXPECT_THAT(told, ElementsAreArray(c.told));
    // At the bound the timer is gone: holding on changes and tells nothing more.
    Advance(500);
    EXPECT_THAT(told, ElementsAreArray(c.told));
    EXPECT_EQ(timer_ticks, static_cast<int>(c.told.size()));
    EXPECT_EQ(bar.Position(), c.told.back());
    Release();
    bar.Destroy();
  }
}

TEST_F(ScrollBarTest, ReleasingAnArrowStopsTheRepeatAndTheThumbFollowsEveryStep) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, {.step = 10, .orientation = kScrollBarVertical}),
            nullptr);
  HoverAt(205, 176);
  Press();
  EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::second_arrow);
  // The held arrow is drawn highlighted, darker than the other.
  EXPECT_GT(Darkness(kDownTriangle.x, kDownTriangle.y), Darkness(kUpTriangle.x, kUpTriangle.y));
  for (int step = 1; step <= 3; ++step) {
    Advance(100);
    ASSERT_EQ(bar.Position(), 10 * step);
    // The thumb is shown where each step put it: 30 + 10 * step * 59 / 100 in the window.
    const float top = 20 + bar.ThumbOffset();
    EXPECT_GT(Darkness(205, top + 2), Darkness(205, top - 3) + 30) << "step " << step;
  }
  SaveForViewing("scroll_bar_arrow_held");
  // Moving off the arrow while it is held neither stops nor repaints it.
  const int painted = bar.paints;
  PointerTo(205, 60);
  EXPECT_EQ(bar.paints, painted);
  Release();
  EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::none);
  Advance(1000);
  EXPECT_THAT(told, ElementsAre(10, 20, 30));
  EXPECT_EQ(timer_ticks, 3);
}

TEST_F(ScrollBarTest, ADraggedThumbTellsEachChangeOrOnlyTheLastOnRelease) {
  struct Case {
    int tracking;
    std::vector<RoutineArg> told_while_dragging;
  };
  const Case cases[] = {{1, {8, 50, 100}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "continuous tracking " << c.tracking);
    changes.clear();
    told.clear();
    CountedBar bar;
    ASSERT_NE(MakeBar(bar, host.window, kVerticalAt,
                      {.continuous_tracking = c.tracking, .orientation = kScrollBarVertical}),
              nullptr);
    // The thumb covers 30..111; it is taken 20 pixels below its start.
    HoverAt(205, 50);
    Press();
    EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::thumb);
    int painted = bar.paints;
    PointerTo(205, 55);  // thumb start 15 along the bar: 5 * 100 / 59
    EXPECT_EQ(bar.Position(), 8);
    EXPECT_EQ(bar.paints, painted + 1);
    painted = bar.paints;
    PointerTo(207, 55);  // across the bar only: no change, no paint, nothing told
    EXPECT_EQ(bar.Position(), 8);
    EXPECT_EQ(bar.paints, painted);
    PointerTo(205, 80);  // 30 * 100 / 59
    EXPECT_EQ(bar.Position(), 50);
    // Shown at once, tracked or not: the thumb now starts at 20 + 10 + 29.
    EXPECT_EQ(Darkness(205, 57) + 30 < Darkness(205, 62), true);
    PointerTo(205, 400);  // far past the bar, still held
    EXPECT_EQ(bar.Position(), 100);
    PointerTo(205, 410);
    EXPECT_THAT(told, ElementsAreArray(c.told_while_dragging));
    Release();
    EXPECT_EQ(told.back(), 100);
    EXPECT_EQ(changes.size(), c.tracking != 0 ? 3u : 1u);
    bar.Destroy();
  }
}

// A press on the track pages toward the pointer at once, then every 100 ms while held, until
// the thumb has come under the pointer; a press above the thumb pages back.
TEST_F(ScrollBarTest, APressOnTheTrackPagesTowardThePointerUntilTheThumbReachesIt) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, kVertical), nullptr);
  ASSERT_EQ(bar.PageSize(), 10);
  bar.Position(20);  // the thumb at 41..122
  PointerTo(205, 160);
  Press();
  EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::track);
  EXPECT_EQ(bar.Position(), 30) << "a page at once";
  // 90 puts the thumb at 83..164, under the pointer: no more after that.
  Advance(1000);
  EXPECT_EQ(bar.Position(), 90);
  EXPECT_THAT(told, ElementsAre(30, 40, 50, 60, 70, 80, 90));
  EXPECT_GT(Darkness(205, 100), Darkness(205, 70) + 30) << "the thumb is shown where it went";
  Release();
  EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::none);

  told.clear();
  PointerTo(205, 35);  // above the thumb
  Press();
  Release();
  Advance(500);
  EXPECT_EQ(bar.Position(), 80) << "one page back, and the release stops the repeat";
  EXPECT_THAT(told, ElementsAre(80));
}

TEST_F(ScrollBarTest, PointerOverAnArrowHighlightsItAndLeavingItTakesThatBack) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, kVertical), nullptr);
  HoverAt(205, 24);
  EXPECT_EQ(bar.GetHotPart(), ScrollBarPart::first_arrow);
  const int hot = Darkness(kUpTriangle.x, kUpTriangle.y);
  EXPECT_GT(hot, Darkness(kDownTriangle.x, kDownTriangle.y) + 30);
  // The frame round the arrow's rectangle, at its left edge.
  EXPECT_GT(Darkness(200, 27), 30);
  EXPECT_EQ(Darkness(200, 172), 0);
  SaveForViewing("scroll_bar_hot_arrow");
  // Within the bar every repaint is immediate now.
  PointerTo(205, 150);
  EXPECT_EQ(bar.GetHotPart(), ScrollBarPart::track);
  EXPECT_EQ(Darkness(kUpTriangle.x, kUpTriangle.y), Darkness(kDownTriangle.x, kDownTriangle.y));
  EXPECT_EQ(Darkness(200, 27), 0);
  // A move over the part already highlighted paints nothing.
  const int painted = bar.paints;
  PointerTo(205, 140);
  EXPECT_EQ(bar.paints, painted);
}

// Darkness of an arrow, of the track beside the thumb and of the thumb, as shown.
struct Look {
  int arrow, track, thumb;
};

TEST_F(ScrollBarTest, EnteringFadesTheCompactThumbToTheFullLookInFiveStepsAndLeavingBack) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, kVertical), nullptr);
  const auto look = [&] {
    return Look{Darkness(kDownTriangle.x, kDownTriangle.y), Darkness(205, 150), Darkness(205, 60)};
  };
  PointerTo(kAway.x, kAway.y);
  const Look compact = look();
  // Only a faint thumb: 0x28000000 over white.
  EXPECT_EQ(compact.arrow, 0);
  EXPECT_EQ(compact.track, 0);
  EXPECT_NEAR(compact.thumb, 0x28, 2);
  SaveForViewing("scroll_bar_compact");

  const auto fade = [&](platform::gfx::PointF to) {
    PointerTo(to.x, to.y);
    std::vector<Look> looks{look()};
    for (int step = 1; step <= 6; ++step) {
      Advance(60);
      looks.push_back(look());
    }
    return looks;
  };
  const std::vector<Look> in = fade({205, 60});
  SaveForViewing("scroll_bar_full");
  const Look full = in.back();
  // Full: arrows 0x64, track 0x28, thumb 0x6E over the track.
  EXPECT_NEAR(full.arrow, 0x64, 12);
  EXPECT_NEAR(full.track, 0x28, 2);
  EXPECT_GT(full.thumb, 0x6E);
  EXPECT_EQ(bar.transition_steps, 0);
  // The steps darken the arrow and the track a little more each time and are done after five.
  for (int step = 1; step <= 5; ++step) {
    EXPECT_GT(in[step].arrow, in[step - 1].arrow) << "step " << step;
    EXPECT_GT(in[step].track, in[step - 1].track) << "step " << step;
    EXPECT_GE(in[step].thumb, in[step - 1].thumb) << "step " << step;
  }
  EXPECT_LT(in[1].arrow, full.arrow / 2);
  EXPECT_EQ(in[5].arrow, full.arrow);
  EXPECT_EQ(in[6].thumb, in[5].thumb);

  const std::vector<Look> out = fade(kAway);
  for (int step = 1; step <= 5; ++step) {
    EXPECT_LT(out[step].arrow, out[step - 1].arrow) << "step " << step;
    EXPECT_LE(out[step].thumb, out[step - 1].thumb) << "step " << step;
  }
  EXPECT_EQ(out[5].arrow, 0);
  EXPECT_EQ(out[5].track, 0);
  EXPECT_EQ(out[5].thumb, compact.thumb);
  EXPECT_EQ(bar.transition_steps, 0);

  // After the fade a repaint shows at once: the thumb moves with no time passing.
  bar.Position(100);
  EXPECT_EQ(Darkness(205, 60), 0);
  EXPECT_NEAR(Darkness(205, 150), compact.thumb, 2);
}

TEST_F(ScrollBarTest, ARepaintWhileThePointerIsOverTheBarKeepsTheFullLook) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, kVertical), nullptr);
  HoverAt(205, 150);
  const int arrow = Darkness(kDownTriangle.x, kDownTriangle.y);
  ASSERT_GT(arrow, 50);
  // The owner's range changes under the pointer, as a list's does while rows come in.
  bar.Maximum(300);
  Advance(400);
  EXPECT_EQ(Darkness(kDownTriangle.x, kDownTriangle.y), arrow);
  EXPECT_GT(Darkness(205, 165), 0x28 / 2);
}

TEST_F(ScrollBarTest, WithoutCompactLookTheBarIsAlwaysFull) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt,
                    {.orientation = kScrollBarVertical, .compact_when_idle = 0}),
            nullptr);
  PointerTo(kAway.x, kAway.y);
  EXPECT_GT(Darkness(kUpTriangle.x, kUpTriangle.y), 50);
  EXPECT_GT(Darkness(205, 150), 0x28 / 2);
}

TEST_F(ScrollBarTest, WithNothingToScrollThereIsNoThumbNoHighlightAndNoChange) {
  for (int maximum : {0, -20}) {
    SCOPED_TRACE(maximum);
    CountedBar bar;
    ASSERT_NE(MakeBar(bar, host.window, kVerticalAt,
                      {.maximum = maximum, .orientation = kScrollBarVertical}),
              nullptr);
    EXPECT_EQ(bar.GetThumbLength(), 0);
    HoverAt(205, 176);
    // The full look without a thumb and without a highlighted arrow.
    EXPECT_EQ(bar.GetHotPart(), ScrollBarPart::none);
    EXPECT_EQ(Darkness(kDownTriangle.x, kDownTriangle.y), Darkness(kUpTriangle.x, kUpTriangle.y));
    EXPECT_NEAR(Darkness(205, 60), 0x28, 2);  // the track alone
    Press();
    EXPECT_EQ(bar.GetPressedPart(), ScrollBarPart::none);
    Advance(500);
    Release();
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_THAT(changes, IsEmpty());
    HoverAt(kAway.x, kAway.y);
    bar.Destroy();
  }
}

TEST_F(ScrollBarTest, ResizingLaysTheBarOutAgain) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, {20, 20, 10, 10}, {.visible = 0}), nullptr);
  EXPECT_EQ(bar.GetRects().second_arrow, (RectF{1, 0, 9, 10}));
  bar.Move({.x = 20, .y = 190, .width = 260, .height = 10, .redraw = false});
  bar.SetVisible(1);
  Pump();
  const ScrollBarRects rects = bar.GetRects();
  EXPECT_EQ(rects.second_arrow, (RectF{251, 0, 9, 10}));
  EXPECT_EQ(rects.track, (RectF{10, 1, 240, 8}));
  EXPECT_EQ(bar.GetThumbLength(), 169);  // 240 * 240 / 340 = 169.4
  // The bar takes presses where it now is: its far arrow.
  PointerTo(275, 195);
  Press();
  Advance(100);
  Release();
  EXPECT_THAT(told, ElementsAre(1));
  SaveForViewing("scroll_bar_horizontal");
  // A bar with nothing to scroll stays without a thumb through a resize.
  bar.Maximum(0);
  bar.SetWidth(200);
  EXPECT_EQ(bar.GetThumbLength(), 0);
}

TEST_F(ScrollBarTest, DestroyingAHeldBarStopsItsRepeat) {
  CountedBar bar;
  ASSERT_NE(MakeBar(bar, host.window, kVerticalAt, kVertical), nullptr);
  PointerTo(205, 176);
  Press();
  Advance(100);
  bar.Destroy();
  Advance(500);
  Release();
  EXPECT_THAT(told, ElementsAre(1));
  EXPECT_EQ(bar.Maximum(), 0);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_EQ(bar.GetThumbLength(), 0);
}

}  // namespace
}  // namespace directui::scroll_bar_testing
