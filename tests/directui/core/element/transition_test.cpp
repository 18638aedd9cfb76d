/*
 * Tests how a repaint becomes an animated transition. Each test creates a ProbeElement on a
 * TestHost and gives it a step count and interval with SetAnimation and a kind with SetTransition.
 * It then changes the colour and repaints, so the old red picture gives way to the new one.
 * host.Advance moves the manual clock so each due tick draws a step, and host.Shown reads the
 * composed pixel. The checks cover the notification codes and their order, cross-fade blend
 * values, slide directions and the frame block handed to an element that draws its own frames.
 * They also cover the cases where no transition runs at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "directui/core/element/transition_frames.h"
#include "test_host.h"

namespace directui {
namespace {

using element_testing::kBackground;
using element_testing::ProbeElement;
using element_testing::Screen;
using element_testing::TestHost;
namespace gfx = platform::gfx;
namespace os = platform::os;

constexpr gfx::Argb kRed = 0xFFFF0000;
constexpr gfx::Argb kBlue = 0xFF0000FF;
constexpr gfx::Argb kGreen = 0xFF00FF00;

// Blending may round either way, so any channel within one of the expected value passes; for an
// expected 63, the values 62, 63 and 64 all match.
bool Near(int actual, int expected) {
  return std::abs(actual - expected) <= 1;
}

// Gives the position of the first matching code, or codes.size() when the code never arrived.
std::size_t IndexOf(const std::vector<std::uint32_t>& codes, std::uint32_t code) {
  return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

class TransitionTest : public ::testing::Test {
 protected:
  Screen screen;
  // Members are initialised in declaration order, so screen must be declared before host, which
  // takes it in its initialiser.
  TestHost host{screen, 100, 80};
  ProbeElement element{kRed};

  // A red element that repaints blue through a transition of `steps` steps of 60 ms.
  void StartTransition(int kind, int steps = 4) {
    // The element spans 20..40 on both axes, so (25, 25) lies inside it and (19, 25) lies just
    // outside its left edge.
    element.Create(host.window, MakeRectF(20, 20, 20, 20));
    element.SetAnimation(steps, 60);
    element.SetTransition(kind);
    // Clearing here leaves out the messages from creation, so the counts below see only what the
    // repaint caused.
    element.received.clear();
    element.colour = kBlue;
    element.Repaint();
  }
};

TEST_F(TransitionTest, FourStepsOfSixtyMillisecondsCrossFadeFromTheOldPicture) {
  // The start notice arrives during Repaint itself, but the screen keeps the old picture until the
  // first 60 ms tick; at 59 ms it is still red.
  StartTransition(kTransitionCrossFade);
  EXPECT_EQ(element.Count(EXM_TRANSITIONSTART), 1);
  EXPECT_EQ(element.Count(EXM_TRANSITIONEND), 0);
  EXPECT_EQ(host.Shown(25, 25), kRed);
  host.Advance(59);
  EXPECT_EQ(host.Shown(25, 25), kRed);

  // The new picture is blended over the old one at alpha × step / steps.
  const int waits[] = {1, 60, 60};
  // The waits add up to 60, 120 and 180 ms, which are steps 1, 2 and 3 of 4. Blue is 255 × step /
  // 4 rounded down: 63.75 gives 63, 127.5 gives 127, 191.25 gives 191. Red takes the rest.
  const int blues[] = {63, 127, 191};
  for (int i = 0; i < 3; ++i) {
    host.Advance(waits[i]);
    const gfx::Argb shown = host.Shown(25, 25);
    EXPECT_TRUE(Near(gfx::BlueOf(shown), blues[i])) << int{gfx::BlueOf(shown)};
    EXPECT_TRUE(Near(gfx::RedOf(shown), 255 - blues[i])) << int{gfx::RedOf(shown)};
    EXPECT_EQ(element.Count(EXM_TRANSITIONEND), 0);
  }
  // At 240 ms step 4 ends the transition: the new picture shows as is, and only steps 1 to 3 were
  // drawn as transition frames.
  host.Advance(60);
  EXPECT_EQ(host.Shown(25, 25), kBlue);
  // A pixel just outside the bounds keeps the background, so the blended frame stays clipped to
  // the element.
  EXPECT_EQ(host.Shown(19, 25), kBackground);
  EXPECT_EQ(element.steps_drawn, (std::vector<int>{1, 2, 3}));
  const auto codes = element.Codes();
  ASSERT_EQ(element.Count(EXM_TRANSITIONEND), 1);
  EXPECT_LT(IndexOf(codes, EXM_TRANSITIONSTART), IndexOf(codes, EXM_DRAWTRANSITION));
  EXPECT_LT(IndexOf(codes, EXM_DRAWTRANSITION), IndexOf(codes, EXM_TRANSITIONEND));
  // Once the transition ends, the snapshot of the old picture is released and the animation step
  // returns to 0.
  EXPECT_FALSE(element.snapshot.has_value());
  EXPECT_EQ(element.GetAnimationStep(), 0);

  // The timer has stopped.
  host.Advance(240);
  EXPECT_EQ(element.steps_drawn.size(), 3u);
  EXPECT_EQ(element.Count(EXM_TRANSITIONEND), 1);
}

TEST_F(TransitionTest, ANewPaintFinishesARunningTransitionAtOnce) {
  StartTransition(kTransitionCrossFade);
  host.Advance(60);
  host.Advance(60);
  element.colour = kGreen;
  // The repaint arrives at step 2 of the first transition and starts a second one with green as
  // the new picture.
  element.Repaint();
  // The first transition's end is shown and becomes the old picture of the next one.
  EXPECT_EQ(host.Shown(25, 25), kBlue);
  host.Advance(60);
  const gfx::Argb shown = host.Shown(25, 25);
  // One tick into the second transition, green is at 63 (255 / 4) and blue keeps 255 − 63 = 192.
  // This shows the old picture was the full blue, not the half-blended frame.
  EXPECT_TRUE(Near(gfx::GreenOf(shown), 63)) << std::hex << shown;
  EXPECT_TRUE(Near(gfx::BlueOf(shown), 192)) << std::hex << shown;
  EXPECT_EQ(element.Count(EXM_TRANSITIONSTART), 2);
}

TEST_F(TransitionTest, SlidesMoveTheOldPictureOutAndTheNewOneIn) {
  struct Case {
    int kind;
    // Halfway (step 2 of 4): what the element's quarters show, clipped to its bounds.
    gfx::Argb top_left, top_right, bottom_left;
  };
  // At step 2 of 4 each picture is shifted by half the 20 px element, so y 25 is in the top half
  // and y 35 in the bottom; x 25 and 35 are the left and right halves. For the down slide the blue
  // enters from the top, so the top row is blue and the bottom-left is still red.
  const Case cases[] = {
      {kTransitionSlideDown, kBlue, kBlue, kRed},
      {kTransitionSlideUp, kRed, kRed, kBlue},
      {kTransitionSlideRight, kBlue, kRed, kBlue},
      {kTransitionSlideLeft, kRed, kBlue, kRed},
  };
  for (const Case& c : cases) {
    // Each case builds its own screen, host and element, so no snapshot or timer carries over
    // between kinds.
    Screen own_screen;
    TestHost own_host(own_screen, 100, 80);
    ProbeElement slider(kRed);
    slider.Create(own_host.window, MakeRectF(20, 20, 20, 20));
    slider.SetAnimation(4, 60);
    slider.SetTransition(c.kind);
    slider.colour = kBlue;
    slider.Repaint();
    own_host.Advance(60);
    own_host.Advance(60);
    EXPECT_EQ(own_host.Shown(25, 25), c.top_left) << "kind " << c.kind;
    EXPECT_EQ(own_host.Shown(35, 25), c.top_right) << "kind " << c.kind;
    EXPECT_EQ(own_host.Shown(25, 35), c.bottom_left) << "kind " << c.kind;
    // Outside the element only the background.
    EXPECT_EQ(own_host.Shown(25, 45), kBackground) << "kind " << c.kind;
    own_host.Advance(60);
    own_host.Advance(60);
    EXPECT_EQ(own_host.Shown(25, 25), kBlue) << "kind " << c.kind;
    EXPECT_EQ(own_host.Shown(35, 35), kBlue) << "kind " << c.kind;
  }
}

TEST_F(TransitionTest, AnElementDrawingItsOwnFrameGetsTheFrameBlock) {
  const TransitionFrameBlock* seen = nullptr;
  TransitionFrameBlock copy;
  // The handler copies the block, so the checks below read the values as they were during the
  // call.
  element.BindEvent(EXM_DRAWTRANSITION, [&](RoutineArg, RoutineArg, RoutineArg, RoutineArg lp) {
    seen = reinterpret_cast<const TransitionFrameBlock*>(lp);
    copy = *seen;
  });
  // A nonzero answer tells the host that the element drew the frame itself; the host then blends
  // nothing, as the background check at the end shows.
  element.draw_transition_answer = 1;
  StartTransition(kTransitionCrossFade);
  host.Advance(60);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(copy.bounds, MakeRectF(20, 20, 20, 20));
  EXPECT_EQ(copy.canvas, &element.canvas);
  EXPECT_EQ(copy.snapshot, &*element.snapshot);
  EXPECT_EQ(copy.offscreen, &host.offscreen);
  EXPECT_EQ(copy.offscreen_graphics, host.offscreen_graphics.get());
  EXPECT_NE(copy.scratch, nullptr);
  // The clip origin equals the element's position in the window, 20 and 20.
  EXPECT_EQ(copy.clip_x, 20);
  EXPECT_EQ(copy.clip_y, 20);
  // The element drew nothing, so nothing but the background shows.
  EXPECT_EQ(host.Shown(25, 25), kBackground);
}

TEST_F(TransitionTest, ADisabledElementShowsNoTransitionFrame) {
  StartTransition(kTransitionCrossFade);
  element.disabled = 1;
  // With the element disabled and its disabled alpha answered as 0, the first tick draws no
  // transition step and the new picture is shown.
  element.disabled_alpha_answer = 0;
  host.Advance(60);
  EXPECT_TRUE(element.steps_drawn.empty());
  EXPECT_EQ(host.Shown(25, 25), kBlue);
}

TEST_F(TransitionTest, WithoutAStepCountOrIntervalAPaintIsShownAtOnce) {
  // A step count of 0 or an interval of 0 each turns the transition off: the repaint shows at
  // once, with no start notice and no snapshot.
  for (auto [steps, interval] : {std::pair{0, 60}, std::pair{4, 0}}) {
    Screen own_screen;
    TestHost own_host(own_screen, 60, 60);
    ProbeElement plain(kRed);
    plain.Create(own_host.window, MakeRectF(10, 10, 10, 10));
    plain.SetAnimation(steps, interval);
    plain.colour = kBlue;
    plain.Repaint();
    EXPECT_EQ(own_host.Shown(15, 15), kBlue) << steps << " " << interval;
    EXPECT_EQ(plain.Count(EXM_TRANSITIONSTART), 0);
    EXPECT_FALSE(plain.snapshot.has_value());
  }
}

TEST_F(TransitionTest, AnElementKeepingItsStepCountAfterTheEndStaysVisible) {
  // The element keeps its step count after the end instead of resetting it to 0; a full recompose
  // of the window must still show the new picture.
  element.reset_steps_on_end = false;
  StartTransition(kTransitionCrossFade);
  for (int tick = 0; tick < 4; ++tick) host.Advance(60);
  ASSERT_EQ(element.Count(EXM_TRANSITIONEND), 1);
  ComposeArea(&host, MakeRectF(0, 0, 100, 80), nullptr, true);
  EXPECT_EQ(host.Shown(25, 25), kBlue);
}

TEST_F(TransitionTest, APaintWhileTheHostIsBusyTakesNoSnapshot) {
  // No transition kind is set here; while host.busy is nonzero the repaint takes no snapshot, and
  // after the host is free again the next tick shows blue.
  element.Create(host.window, MakeRectF(20, 20, 20, 20));
  element.SetAnimation(4, 60);
  host.busy = 1;
  element.colour = kBlue;
  element.Repaint();
  EXPECT_FALSE(element.snapshot.has_value());
  host.busy = 0;
  host.Advance(60);
  EXPECT_EQ(host.Shown(25, 25), kBlue);
}

}  // namespace
}  // namespace directui
