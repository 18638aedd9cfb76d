// The button under the user's hand: clicks by mouse and keyboard, the cross-fades of hover
// and leave, disabling, and a text element that takes no focus.
#include <functional>

#include "button_fixture.h"
#include "directui/core/element/element_paint.h"

namespace directui::button_testing {
namespace {

// An element in one colour that counts its clicks.
class Underlay : public Element {
 public:
  // Paints its whole canvas opaque blue and counts clicks. Returning -1 leaves every other message
  // alone.
  LRESULT HandleMessage(Element*, std::uint32_t message, WPARAM, LPARAM) override {
    if (message == os::WM_PAINT) {
      ElementPaintContext context;
      if (BeginElementPaint(this, context, std::nullopt, true)) {
        context.graphics->clear(0xFF0000FF);
        EndElementPaint(this, context);
      }
      return 0;
    }
    if (message == EXM_CLICK) ++clicks;
    return -1;
  }
  int clicks = 0;
};

// Each test gets one button at kX, kY, with its clicks counted from the moment MakeButton returns.
class InputTest : public ButtonTest {
 protected:
  void MakeButton(const char* caption = "&Start") {
    ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, caption), nullptr);
    button.BindEvent(EXM_CLICK, clicks.Counting());
  }

  Button button;
  CallCounter clicks;
};

// How a user acts on the button, and how many clicks that must produce.
struct ClickCase {
  const char* name;
  std::function<void(InputTest&)> act;
  int expected;
};

class Clicks : public InputTest, public ::testing::WithParamInterface<ClickCase> {
 public:
  // The button is the only element, so one Tab gives it the focus that Enter and Space need.
  static void FocusByTab(InputTest& t) { t.Key(os::VK_TAB); }
};

// Settle runs any pending timers before counting, so a click that is handled late is still
// counted.
TEST_P(Clicks, EachWayOfClickingCallsTheHandlerOnce) {
  Attach();
  MakeButton();
  GetParam().act(*this);
  Settle();
  EXPECT_EQ(clicks.calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Clicks,
    ::testing::Values(ClickCase{"Mouse", [](InputTest& t) { t.ClickAt(kX + 10, kY + 10); }, 1},
                      ClickCase{"Enter",
                                [](InputTest& t) {
                                  Clicks::FocusByTab(t);
                                  t.Key(os::VK_RETURN);
                                },
                                1},
                      ClickCase{"Space",
                                [](InputTest& t) {
                                  Clicks::FocusByTab(t);
                                  t.Key(os::VK_SPACE, " ");
                                },
                                1},
                      ClickCase{"EnterAfterAMouseClickFocusedIt",
                                [](InputTest& t) {
                                  // The mouse click counts as one click and also focuses the
                                  // button, so the Enter that follows gives the second click.
                                  t.ClickAt(kX + 10, kY + 10);
                                  t.Key(os::VK_RETURN);
                                },
                                2},
                      ClickCase{"Mnemonic", [](InputTest& t) { t.AltKey('S', "s"); }, 1},
                      ClickCase{"ReleasedElsewhere",
                                [](InputTest& t) {
                                  // A click needs both the press and the release on the button.
                                  // These two cases each have only one of them there, and
                                  // EnterWithoutFocus has no focus, so all three expect 0 clicks.
                                  t.PressAt(kX + 10, kY + 10);
                                  t.ReleaseAt(kX + kW + 20, kY + 10);
                                },
                                0},
                      ClickCase{"PressedElsewhereReleasedOnIt",
                                [](InputTest& t) {
                                  t.PressAt(5, 5);
                                  t.ReleaseAt(kX + 10, kY + 10);
                                },
                                0},
                      ClickCase{"EnterWithoutFocus", [](InputTest& t) { t.Key(os::VK_RETURN); },
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, StatesFollowTheMouse) {
  Attach();
  MakeButton();
  EXPECT_EQ(button.state(), kStateNormal);
  PointAt(kX + 10, kY + 10);
  EXPECT_EQ(button.state(), kStateHot);
  display.press();
  Pump();
  EXPECT_EQ(button.state(), kStatePressed);
  display.release();
  Pump();
  EXPECT_EQ(button.state(), kStateHot);
  PointAt(5, 5);
  EXPECT_EQ(button.state(), kStateNormal);
  // A press released elsewhere leaves the button normal again.
  PressAt(kX + 10, kY + 10);
  ReleaseAt(5, 5);
  EXPECT_EQ(button.state(), kStateNormal);
  // The press and release earlier in this test, both on the button, gave this one click. The press
  // that was released at 5, 5 added none.
  EXPECT_EQ(clicks.calls, 1) << "only the first press ended on the button";
}

// Hot and normal differ most at the bottom of the face, where the host's colour shows: the
// more red tint, the less green.
class FadeTest : public InputTest {
 protected:
  // Reads the green channel 5 px in from the left and 4 px above the bottom of the face.
  int Probe() const { return Shown(kX + 5, kY + kH - 4).g; }
};

TEST_F(FadeTest, HoverThenLeaveWithinAStepFinishesTheFirstFadeAndStartsFromItsFace) {
  Attach({.background_colour = 0x0000FF});  // red host: the gradient tints the face red
  MakeButton("");
  PresentAll();
  const int normal = Probe();
  PointAt(kX + 10, kY + 10);
  Settle();
  const int hot = Probe();
  ASSERT_LT(hot, normal - 20) << "hot shows more of the host's red at the bottom";
  PointAt(5, 5);
  Settle();
  ASSERT_EQ(Probe(), normal);

  // Enter, and leave before the first step of that fade has been shown.
  PointAt(kX + 10, kY + 10);
  // No step of the fade has been shown yet, so the face has not changed.
  EXPECT_EQ(Probe(), normal) << "a fade starts from the old face";
  // 30 ms is less than the 60 ms step, so the face still shows normal.
  Advance(30);
  EXPECT_EQ(Probe(), normal);
  PointAt(5, 5);
  // Leaving ends the hover fade at its end face, and the leave fade then starts from there.
  EXPECT_EQ(Probe(), hot) << "the first fade is finished at once";
  // The second fade goes from the hot face to the normal one, one step per 60 ms.
  std::vector<int> frames;
  for (int step = 0; step < 4; ++step) {
    Advance(60);
    frames.push_back(Probe());
  }
  // The first three frames must each lie strictly between the previous face and normal. The fourth
  // must equal normal, so the fade takes four 60 ms steps.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_GT(frames[i], i == 0 ? hot : frames[i - 1]) << "frame " << i;
    EXPECT_LT(frames[i], normal) << "frame " << i;
  }
  EXPECT_EQ(frames.back(), normal);
  EXPECT_EQ(button.transition_steps, 0) << "the end of the fade clears its steps";
}

TEST_F(FadeTest, PressAndReleaseAreDrawnAtOnceOnceTheFadeHasEnded) {
  Attach({.background_colour = 0x0000FF});
  MakeButton("");
  PointAt(kX + 10, kY + 10);
  Settle();
  const int hot = Probe();
  display.press();
  Pump();
  const int pressed = Probe();
  // Only a Pump and no timer advance, so the pressed face must be painted at once, without a fade.
  EXPECT_GT(pressed, hot + 20) << "the pressed face shows at once, its gradient reversed";
  display.release();
  Pump();
  EXPECT_EQ(Probe(), hot);
}

TEST_F(InputTest, ADisabledButtonShowsAtHalfAlphaAndTheMouseReachesWhatLiesBelow) {
  Attach();
  Underlay below;
  ASSERT_NE(below.InitElement({.parent = host.window, .bounds = MakeRectF(kX, kY, kW, kH)}),
            nullptr);
  MakeButton();
  PointAt(kX + 10, kY + 10);
  Settle();

  EXPECT_EQ(button.SetDisabled(1), 1);
  Settle();
  EXPECT_EQ(button.state(), kStateNormal) << "the posted leave brings back the normal face";
  // The canvas is composed at half its alpha over the blue element below.
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{40, kH - 4}, std::pair{kW - 6, 20}}) {
    const Pixel painted = Painted(button, x, y);
    const double a = painted.a / 255.0 * 0.5;
    const Pixel shown = Shown(kX + x, kY + y);
    EXPECT_NEAR(shown.r, painted.r * a, 3) << x << ", " << y;
    EXPECT_NEAR(shown.b, painted.b * a + 255 * (1 - a), 3) << x << ", " << y;
  }
  ClickAt(kX + 10, kY + 10);
  AltKey('S', "s");
  Settle();
  EXPECT_EQ(clicks.calls, 0);
  // The disabled button takes neither the mouse click nor its mnemonic. Only the mouse click
  // passes through to the element below.
  EXPECT_EQ(below.clicks, 1) << "the hit test passes over the disabled button";

  EXPECT_EQ(button.SetDisabled(0), 0);
  Settle();
  ClickAt(kX + 10, kY + 10);
  AltKey('S', "s");
  // Enabled again, the mouse click and the mnemonic each click the button once, giving 2. The
  // element below gets no further click.
  EXPECT_EQ(clicks.calls, 2);
  EXPECT_EQ(below.clicks, 1);
  Settle();
  // With the button enabled, its canvas is composed over blue at its full alpha.
  const Pixel painted = Painted(button, 5, 5);
  EXPECT_NEAR(Shown(kX + 5, kY + 5).b,
              painted.b * painted.a / 255.0 + 255 * (1 - painted.a / 255.0), 3);
}

// Pressing a button that takes no focus changes neither its state nor a single pixel of its
// canvas, and no element gets focus.
TEST_F(InputTest, ANonFocusableTextElementKeepsItsLookWhenPressed) {
  Attach();
  MakeButton();
  button.SetFocusable(0);
  PointAt(kX + 10, kY + 10);
  Settle();
  ASSERT_EQ(button.state(), kStateHot);
  const gfx::Bitmap hot = button.canvas.clone_area({0, 0, kW, kH});
  display.press();
  Settle();
  EXPECT_EQ(button.state(), kStateHot);
  EXPECT_EQ(host.focused_element, nullptr);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(button.canvas.get_pixel(x, y), hot.get_pixel(x, y)) << x << ", " << y;
    }
  }
  display.release();
  Settle();
  EXPECT_EQ(button.state(), kStateHot);
}

}  // namespace
}  // namespace directui::button_testing
