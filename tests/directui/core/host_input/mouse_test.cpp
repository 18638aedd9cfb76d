// The host's mouse handling: hover, press and click, focus by press, double clicks, dragging
// and maximising the window, and the busy host ignoring the mouse.
#include <gmock/gmock.h>

#include "input_fixture.h"

namespace directui::input_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The hit-test code for the caption, as a WPARAM. WM_NCLBUTTONDOWN with HTCAPTION is how a window
// drag begins, and ReachedCount matches this code against the message's wparam.
const WPARAM kCaption = static_cast<WPARAM>(os::HTCAPTION);

class MouseTest : public InputTest {};

// Enter's lparam names the element left, which is 0 at first, and leave's lparam names the element
// entered next. The routines get 0 and the pointer position.
TEST_F(MouseTest, MovesLeaveAndEnterElementsWithTheirRoutines) {
  Attach();
  Probe a, b;
  ASSERT_NE(a.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  ASSERT_NE(b.Create(host.window, MakeRectF(100, 40, 50, 30), 3), nullptr);
  Move(30, 50);
  Move(31, 50);  // same element: no second enter
  Move(110, 50);
  EXPECT_EQ(a.Count(EXM_MOUSEENTER), 1);
  EXPECT_EQ(a.Last(EXM_MOUSEENTER)->lparam, 0);
  // Both moves over a reach it, though it is entered only once.
  EXPECT_EQ(a.Count(os::WM_MOUSEMOVE), 2);
  ASSERT_EQ(a.Count(EXM_MOUSELEAVE), 1);
  EXPECT_EQ(a.Last(EXM_MOUSELEAVE)->lparam, Arg(&b));
  EXPECT_EQ(b.Last(EXM_MOUSEENTER)->lparam, Arg(&a));
  const LPARAM at_a = os::make_lparam(30, 50);
  const LPARAM at_b = os::make_lparam(110, 50);
  EXPECT_THAT(notified, ElementsAre(Expected("enter", &a, 0, at_a), Expected("leave", &a, 0, at_b),
                                    Expected("enter", &b, 0, at_b)));
  // Bare background is entered too, as no element.
  Move(300, 300);
  EXPECT_EQ(notified.back(), Expected("enter", nullptr, 0, os::make_lparam(300, 300)));
  EXPECT_EQ(host.hovered_element, nullptr);
}

// A press marks the element pressed, sets pressed_state to 1 and captures the mouse for the
// window. A release inside the same element clicks it and undoes all three.
TEST_F(MouseTest, PressAndReleaseOnOneElementClicks) {
  Attach();
  Probe button;
  ASSERT_NE(button.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  Move(30, 50);
  notified.clear();
  Press(30, 50);
  EXPECT_EQ(host.pressed_element, &button);
  EXPECT_EQ(host.pressed_state, 1);
  EXPECT_EQ(desktop.capture(), window);
  // While pressed the element gets every mouse message, marked with its own handle.
  Move(300, 300);
  EXPECT_EQ(host.hovered_element, &button);
  EXPECT_EQ(button.Last(os::WM_MOUSEMOVE)->wparam, button.HandleParam());
  // (32, 52) still lies inside the button's 20..70 by 40..70 box, so the release counts as a
  // click.
  Release(32, 52);
  const LPARAM up = os::make_lparam(32, 52);
  ASSERT_EQ(button.Count(EXM_CLICK), 1);
  EXPECT_EQ(button.Last(EXM_CLICK)->wparam, button.HandleParam());
  EXPECT_EQ(button.Last(EXM_CLICK)->lparam, up);
  EXPECT_EQ(host.pressed_state, 0);
  EXPECT_EQ(host.pressed_element, nullptr);
  EXPECT_FALSE(desktop.capture());
  // Routines called on the press get MK_LBUTTON as wparam, and those on the release get 0.
  const LPARAM down = os::make_lparam(30, 50);
  // Nothing had the focus: the blur routine is told so with no element.
  EXPECT_THAT(notified,
              ElementsAre(Expected("down", &button, os::MK_LBUTTON, down),
                          Expected("blur", nullptr, os::MK_LBUTTON, down),
                          Expected("focus", &button, os::MK_LBUTTON, down),
                          Expected("up", &button, 0, up), Expected("click", &button, 0, up)));
}

// While the button is pressed, moving over other neither leaves button nor enters other. Both are
// done at the release, at the release point, and no click follows.
TEST_F(MouseTest, ReleaseOverAnotherElementLeavesAndEntersWithoutAClick) {
  Attach();
  Probe button, other;
  ASSERT_NE(button.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  ASSERT_NE(other.Create(host.window, MakeRectF(100, 40, 50, 30), 3), nullptr);
  Move(30, 50);
  Press(30, 50);
  Move(110, 50);
  EXPECT_EQ(other.Count(EXM_MOUSEENTER), 0);
  notified.clear();
  Release(110, 50);
  const LPARAM up = os::make_lparam(110, 50);
  EXPECT_EQ(button.Count(EXM_CLICK), 0);
  EXPECT_EQ(other.Count(EXM_CLICK), 0);
  ASSERT_EQ(button.Count(EXM_MOUSELEAVE), 1);
  EXPECT_EQ(button.Last(EXM_MOUSELEAVE)->lparam, Arg(&other));
  ASSERT_EQ(other.Count(EXM_MOUSEENTER), 1);
  EXPECT_EQ(other.Last(EXM_MOUSEENTER)->lparam, Arg(&button));
  EXPECT_EQ(host.hovered_element, &other);
  EXPECT_THAT(notified,
              ElementsAre(Expected("up", &button, 0, up), Expected("leave", &button, 0, up),
                          Expected("enter", &other, 0, up)));
}

// A press moves the focus and clears the keyboard-focus mark, even one set by hand.
TEST_F(MouseTest, APressMovesTheFocusWithBlurAndFocusRoutines) {
  Attach();
  Probe first, second;
  ASSERT_NE(first.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  ASSERT_NE(second.Create(host.window, MakeRectF(100, 40, 50, 30), 8), nullptr);
  Press(30, 50);
  Release(30, 50);
  host.keyboard_focus_element = &first;
  notified.clear();
  Press(110, 50);
  EXPECT_EQ(host.focused_element, &second);
  EXPECT_EQ(host.keyboard_focus_element, nullptr);
  EXPECT_EQ(first.Last(EXM_KILLFOCUS)->lparam, Arg(&second));
  EXPECT_EQ(second.Last(EXM_SETFOCUS)->lparam, Arg(&first));
  const LPARAM at = os::make_lparam(110, 50);
  // Press here moves no pointer beforehand, so leaving first is reported with the press itself,
  // before down, blur and focus.
  EXPECT_THAT(notified, ElementsAre(Expected("leave", &first, os::MK_LBUTTON, at),
                                    Expected("down", &second, os::MK_LBUTTON, at),
                                    Expected("blur", &first, os::MK_LBUTTON, at),
                                    Expected("focus", &second, os::MK_LBUTTON, at)));
  Release(110, 50);
  // A second press on the focused element captures again but changes no focus.
  notified.clear();
  Press(110, 50);
  EXPECT_EQ(desktop.capture(), window);
  EXPECT_THAT(notified, ElementsAre(Expected("down", &second, os::MK_LBUTTON, at)));
}

// bar's capture_answer of 0 lets it be pressed and later clicked, but it takes no focus and the
// window is not dragged.
TEST_F(MouseTest, AnElementAskingForTheCaptureIsPressedWithoutTakingTheFocus) {
  Attach();
  Probe bar;
  ASSERT_NE(bar.Create(host.window, MakeRectF(20, 40, 50, 30), 19, 0), nullptr);
  bar.capture_answer = 0;
  Press(30, 50);
  EXPECT_EQ(host.pressed_element, &bar);
  EXPECT_EQ(host.focused_element, nullptr);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN), 0);
  Release(30, 50);
  EXPECT_EQ(bar.Count(EXM_CLICK), 1);
}

// A press on label or on background sends WM_NCLBUTTONDOWN with HTCAPTION and never sets
// pressed_state, yet label still hears its WM_LBUTTONDOWN. After DragMove(0) no drag starts, and
// reached is cleared so that count starts at zero.
TEST_F(MouseTest, APressOnWhatTakesNoPressDragsTheWindowUnlessDragMoveIsOff) {
  Attach();
  Probe label;
  ASSERT_NE(label.Create(host.window, MakeRectF(20, 40, 50, 30), 3, 0), nullptr);
  Press(30, 50);
  Press(300, 300);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN, kCaption), 2);
  EXPECT_EQ(host.pressed_state, 0);
  EXPECT_EQ(label.Count(os::WM_LBUTTONDOWN), 1);
  host.DragMove(0);
  reached.clear();
  Press(30, 50);
  Press(300, 300);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN), 0);
}

// Background pressed on the display starts the system move. Moving the pointer by (10, 30) before
// the release moves the window by that same offset from kOrigin.
TEST_F(MouseTest, PressingBareBackgroundStartsTheSystemMove) {
  Attach();
  PointerTo(200, 200);
  display.press();
  Pump();
  EXPECT_EQ(display.window(window)->move_size, os::MoveSizeEdge::move);
  PointerTo(210, 230);
  display.release();
  Pump();
  EXPECT_EQ(desktop.window_rect(window).left, kOrigin.x + 10);
  EXPECT_EQ(desktop.window_rect(window).top, kOrigin.y + 30);
}

// label sits inside the caption band at y 5..25, yet a double click on it neither maximises nor
// drags.
TEST_F(MouseTest, ADoubleClickOnAnElementThatTakesNoPressNeitherMaximisesNorDrags) {
  TitleProbeClass title;
  Attach({.caption_flags = CF_TITLE | CF_MAXIMIZE});
  Probe label;
  ASSERT_NE(label.Create(host.window, MakeRectF(200, 5, 50, 20), 3, 0), nullptr);
  DoubleClick(210, 10);
  Pump();
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND), 0);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN), 0);
  EXPECT_FALSE(desktop.is_zoomed(window));
  // The element still hears of it, marked as a double click.
  ASSERT_TRUE(label.Last(os::WM_LBUTTONDOWN));
  // The element hears the double click as a button-down with DOUBLECLICK_MARK as wparam.
  EXPECT_EQ(label.Last(os::WM_LBUTTONDOWN)->wparam, DOUBLECLICK_MARK);
}

TEST_F(MouseTest, ADoubleClickOnTheTitleTogglesMaximise) {
  TitleProbeClass title;
  Attach({.caption_flags = CF_TITLE | CF_MAXIMIZE});
  ASSERT_TRUE(host.title_label);
  // The title's bounds are read before the first double click and used as the target for it.
  const RectF at = host.title_label->bounds;
  const int x = static_cast<int>(at.x) + 5;
  const int y = static_cast<int>(at.y) + 5;
  DoubleClick(x, y);
  Pump();
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND, os::SC_MAXIMIZE), 1);
  EXPECT_TRUE(desktop.is_zoomed(window));
  // The title's x is read again here, because its bounds may have moved once the window was
  // maximised.
  DoubleClick(static_cast<int>(host.title_label->bounds.x) + 5, y);
  Pump();
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND, os::SC_RESTORE), 1);
  EXPECT_FALSE(desktop.is_zoomed(window));
  // Without CF_MAXIMIZE the title only hears of the double click.
  host.caption_flags &= ~CF_MAXIMIZE;
  DoubleClick(x, y);
  Pump();
  EXPECT_FALSE(desktop.is_zoomed(window));
}

// One row per case: the window's caption flags, the y of a double click on background at x 200,
// whether the window should end maximised, and the optional caption_maximises passed to Attach.
struct BandCase {
  const char* name;
  std::uint32_t flags;
  int y;
  bool maximises;
  std::optional<int> caption_maximises = std::nullopt;
};

class CaptionBand : public MouseTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(CaptionBand, ADoubleClickOnBareBackground) {
  const BandCase& c = GetParam();
  Attach({.caption_flags = c.flags, .caption_maximises = c.caption_maximises});
  DoubleClick(200, c.y);
  Pump();
  EXPECT_EQ(desktop.is_zoomed(window), c.maximises);
  // A double click never drags by itself.
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN), c.maximises ? 1 : 0);
}

// y 29 still maximises and y 30 does not, so in these cases the band ends just below row 30.
// Without CF_MAXIMIZE the window maximises only when caption_maximises is 1, and even then only
// inside the band.
INSTANTIATE_TEST_SUITE_P(Band, CaptionBand,
                         ::testing::Values(BandCase{"At29", CF_MAXIMIZE, 29, true},
                                           BandCase{"At30", CF_MAXIMIZE, 30, false},
                                           BandCase{"WithoutMaximise", CF_CLOSE, 10, false},
                                           // A window without the button may still ask for it.
                                           BandCase{"OptionWithoutButton", CF_CLOSE, 10, true, 1},
                                           BandCase{"OptionBelowTheBand", CF_CLOSE, 30, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A double click on a focusable button inside the band goes to the double-click routine and a
// click, and does not maximise.
TEST_F(MouseTest, ADoubleClickOnAFocusableElementCallsTheDoubleClickRoutine) {
  Attach({.caption_flags = CF_MAXIMIZE});
  Probe button;
  ASSERT_NE(button.Create(host.window, MakeRectF(20, 10, 50, 15), 2), nullptr);
  DoubleClick(30, 15);
  Release(30, 15);
  Pump();
  EXPECT_EQ(Calls("double").size(), 1u);
  EXPECT_EQ(button.Count(EXM_CLICK), 1);
  EXPECT_FALSE(desktop.is_zoomed(window));
}

// The right-button routines name the element under the pointer at each event: list at the press,
// none at the release. The right press takes no capture and changes no focus.
TEST_F(MouseTest, RightButtonsCallTheirRoutinesWithTheElementUnder) {
  Attach();
  Probe list;
  ASSERT_NE(list.Create(host.window, MakeRectF(20, 40, 50, 30), 8), nullptr);
  Send(os::WM_RBUTTONDOWN, 30, 50, os::MK_RBUTTON);
  Send(os::WM_RBUTTONUP, 300, 300);
  EXPECT_EQ(Calls("right down"), std::vector<Notified>{Expected("right down", &list, os::MK_RBUTTON,
                                                                os::make_lparam(30, 50))});
  EXPECT_EQ(Calls("right up"),
            std::vector<Notified>{Expected("right up", nullptr, 0, os::make_lparam(300, 300))});
  EXPECT_EQ(list.Count(os::WM_RBUTTONDOWN), 1);
  EXPECT_EQ(host.focused_element, nullptr);
}

// A notch goes to what lies under the pointer: the innermost element, then its parents until
// one scrolls, and never to the focused element elsewhere, whose focus stays.
TEST_F(MouseTest, TheWheelGoesToTheElementUnderThePointerAndItsParentsNotToTheFocus) {
  // The child's box is given in window coordinates, the same as its parent's: (245, 90) falls on
  // bar. Only scroller answers the wheel, because its wheel_answer is 0.
  Attach();
  Probe focused, scroller, bar, label;
  ASSERT_NE(focused.Create(host.window, MakeRectF(20, 200, 50, 30)), nullptr);
  ASSERT_NE(scroller.Create(host.window, MakeRectF(100, 40, 150, 100)), nullptr);
  ASSERT_NE(bar.Create(&scroller, MakeRectF(240, 40, 10, 100)), nullptr);
  ASSERT_NE(label.Create(host.window, MakeRectF(300, 40, 50, 30), 0, 0), nullptr);
  scroller.wheel_answer = 0;
  // A press and release make focused hold the focus, so the cases can show the wheel does not
  // follow it.
  Press(30, 210);
  Release(30, 210);
  ASSERT_EQ(host.focused_element, &focused);
  struct Case {
    int x, y;
    int scroller, bar, label;  // notches each has heard so far
  };
  // The counts add up from case to case. Label hears its notch but has no parent to pass it to,
  // and bare background reaches no element.
  const Case cases[] = {
      {150, 90, 1, 0, 0},  // the scroller itself
      {245, 90, 2, 1, 0},  // its child, which does not scroll: the scroller takes it
      {320, 50, 2, 1, 1},  // an element that does not scroll, with no parent: nobody
      {10, 300, 2, 1, 1},  // bare background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    PointerTo(c.x, c.y);
    display.turn_wheel(-1);
    Pump();
    EXPECT_EQ(scroller.Count(os::WM_MOUSEWHEEL), c.scroller);
    EXPECT_EQ(bar.Count(os::WM_MOUSEWHEEL), c.bar);
    EXPECT_EQ(label.Count(os::WM_MOUSEWHEEL), c.label);
  }
  EXPECT_EQ(focused.Count(os::WM_MOUSEWHEEL), 0);
  EXPECT_EQ(host.focused_element, &focused);
  ASSERT_TRUE(scroller.Last(os::WM_MOUSEWHEEL));
  // One notch down on the display arrives as minus WHEEL_DELTA in the high word of wparam.
  EXPECT_EQ(static_cast<std::int16_t>(os::high_word(scroller.Last(os::WM_MOUSEWHEEL)->wparam)),
            -os::WHEEL_DELTA);
}

TEST_F(MouseTest, ClicksAreIgnoredWhileAFadeInRuns) {
  Attach();
  Probe button;
  ASSERT_NE(button.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  // Starting a fade-in sets busy, and while busy is set the host ignores the mouse altogether: no
  // enter, no press and no routines.
  host.SetBackground(std::nullopt, 0x336699, kBackgroundFadeIn);
  ASSERT_EQ(host.busy, 1);
  Move(30, 50);
  Press(30, 50);
  Release(30, 50);
  EXPECT_EQ(button.Count(EXM_CLICK), 0);
  EXPECT_EQ(button.Count(EXM_MOUSEENTER), 0);
  EXPECT_EQ(host.pressed_state, 0);
  EXPECT_THAT(notified, IsEmpty());
  // Five intervals of kFadeInterval finish the fade and clear busy, and clicks work again after
  // that.
  for (int step = 0; step < 5; ++step) Advance(static_cast<int>(kFadeInterval));
  ASSERT_EQ(host.busy, 0);
  Press(30, 50);
  Release(30, 50);
  EXPECT_EQ(button.Count(EXM_CLICK), 1);
}

// below is created first and covers button, so once button is gone the same point falls on below.
TEST_F(MouseTest, AnElementDestroyedByItsPressEndsThePressQuietly) {
  Attach();
  Probe button, below;
  ASSERT_NE(below.Create(host.window, MakeRectF(0, 0, 200, 200)), nullptr);
  ASSERT_NE(button.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  // The button destroys itself in its own button-up handler, before any click could be made.
  button.BindEvent(os::WM_LBUTTONUP, [&](RoutineArg) { button.Destroy(); });
  Press(30, 50);
  Release(30, 50);
  EXPECT_EQ(host.pressed_state, 0);
  EXPECT_EQ(host.pressed_element, nullptr);
  EXPECT_FALSE(desktop.capture());
  EXPECT_THAT(Calls("click"), IsEmpty());
  // The next move finds the element below.
  Move(30, 50);
  EXPECT_EQ(host.hovered_element, &below);
}

// Two display clicks at the same point in the band, one right after the other, arrive as a double
// click and maximise the window.
TEST_F(MouseTest, TwoQuickClicksOnTheCaptionBandMaximiseThroughTheDisplay) {
  Attach({.caption_flags = CF_MAXIMIZE});
  const os::Point at{kOrigin.x + 200, kOrigin.y + 20};
  display.click(at);
  Pump();
  display.click(at);
  Pump();
  EXPECT_TRUE(desktop.is_zoomed(window));
}

}  // namespace
}  // namespace directui::input_testing
