// Caption buttons on a real host, driven by the pointer: the host's caption built from the
// controls, the looks, and what each button does to the window.
#include "directui/controls/caption_buttons.h"

#include <gmock/gmock.h>

#include "directui/controls/caption_controls.h"
#include "directui/controls/label.h"
#include "directui/controls/picture.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/host/window_icons.h"
#include "support/control_fixture.h"

namespace directui::controls_testing {
namespace {

using ::testing::ElementsAre;

// Settings, minimise and close together, the set the main-caption and click tests attach with.
constexpr std::uint32_t kMainCaption = CF_SETTINGS | CF_MINIMIZE | CF_CLOSE;  // 276

// Fixture that swaps the caption element registry for the caption controls while a test runs and
// puts the saved registry back afterwards, so one test's registrations do not reach the next.
class CaptionTest : public ControlTest {
 protected:
  CaptionTest() {
    saved_ = CaptionElementRegistry();
    RegisterCaptionControls();
  }
  // The host is detached first, so its caption buttons are gone before the saved registry is put
  // back.
  ~CaptionTest() override {
    host.Detach();
    CaptionElementRegistry() = saved_;
  }

  // The small icon is sent before Attach, so a host built with CF_ICON has an icon to show; the
  // icon test expects ink in that picture's box. The window is kept for PointAt and Queued, and
  // the pump lets the caption be laid out before the test looks at it.
  os::Window AttachWithCaption(std::uint32_t flags, std::uint32_t style = os::WS_VISIBLE) {
    const os::Window w = MakeWindow(style);
    desktop.send_message(w, os::WM_SETICON, os::ICON_SMALL,
                         reinterpret_cast<LPARAM>(small_icon_.get()));
    EXPECT_EQ(host.Attach(desktop, w, {.caption_flags = flags}), 1);
    window = w;
    Pump();
    return w;
  }

  // Looks up a caption button by its code. When none matches, the failure is recorded and the
  // front button is returned, so the caller still gets a reference and the test can go on.
  CaptionButtons& Button(std::uint32_t code) {
    for (const auto& b : host.caption_buttons) {
      auto& button = static_cast<CaptionButtons&>(*b);
      if (button.GetButtonCode() == code) return button;
    }
    ADD_FAILURE() << "no button " << code;
    return static_cast<CaptionButtons&>(*host.caption_buttons.front());
  }

  // The pointer at a point of the window, wherever the window is.
  void PointAt(int x, int y) {
    // Points are given relative to the window; adding the window's current screen origin keeps
    // them right after the window moves.
    const os::Rect r = desktop.window_rect(window);
    display.move_pointer({r.left + x, r.top + y});
    Pump();
  }
  void PointAt(const Element& e) {
    // The element's centre, truncated to whole pixels.
    PointAt(static_cast<int>(e.bounds.x + e.bounds.width / 2),
            static_cast<int>(e.bounds.y + e.bounds.height / 2));
  }
  void Press() {
    display.press();
    Pump();
  }
  void Release() {
    display.release();
    Pump();
  }
  void Click(const Element& e) {
    PointAt(e);
    Press();
    Release();
  }

  // Share of the button's pixels on screen that are clearly red.
  double RedShare(const Element& e) const {
    int red = 0;
    int all = 0;
    for (int y = static_cast<int>(e.bounds.y); y < e.bounds.y + e.bounds.height; ++y) {
      for (int x = static_cast<int>(e.bounds.x); x < e.bounds.x + e.bounds.width; ++x) {
        const gfx::Argb p = At(x, y);
        red += RedOf(p) > GreenOf(p) + 60 && RedOf(p) > BlueOf(p) + 60 ? 1 : 0;
        ++all;
      }
    }
    return static_cast<double>(red) / all;
  }

  // Counts the given message waiting for the window by taking every one off the queue, then posts
  // them back. A later Pump still delivers them, so a check here does not hide them from
  // ReachedCount.
  int Queued(std::uint32_t message) {
    int n = 0;
    os::Message m;
    std::vector<os::Message> kept;
    while (desktop.peek_message(m, window, message, message, os::PM_REMOVE)) {
      ++n;
      kept.push_back(m);
    }
    for (const os::Message& k : kept) desktop.post_message(window, k.message, k.wparam, k.lparam);
    return n;
  }

 private:
  CaptionElementClasses saved_;
  // Owned here because WM_SETICON passes only the raw pointer, which must stay valid while the
  // window holds it.
  std::shared_ptr<const os::Icon> small_icon_ = ProgramIcon(false);
};

// Codes in the host's list order; the main caption expects close first, then the buttons to its
// left.
std::vector<std::uint32_t> Codes(const Host& host) {
  std::vector<std::uint32_t> codes;
  for (const auto& b : host.caption_buttons) {
    codes.push_back(static_cast<const CaptionButtons&>(*b).GetButtonCode());
  }
  return codes;
}

std::vector<RectF> Bounds(const Host& host) {
  std::vector<RectF> bounds;
  for (const auto& b : host.caption_buttons) bounds.push_back(b->bounds);
  return bounds;
}

TEST_F(CaptionTest, MainCaptionHasSettingsMinimiseAndCloseAtTheRightEdgeAndKeepsThemThere) {
  AttachWithCaption(kMainCaption);
  SaveScreen("caption_main");
  // Close, minimise and settings, in that order, with bounds running right to left.
  EXPECT_THAT(Codes(host), ElementsAre(CF_CLOSE, CF_MINIMIZE, CF_SETTINGS));
  // Close is 39 wide at 338 and ends at 377; minimise and settings are 28 wide, each directly left
  // of the one before: 310 to 338, then 282 to 310.
  EXPECT_THAT(Bounds(host),
              ElementsAre(RectF{338, 7, 39, 19}, RectF{310, 7, 28, 19}, RectF{282, 7, 28, 19}));
  for (const auto& b : host.caption_buttons) EXPECT_EQ(b->kind, kKindCaptionButtons);
  EXPECT_EQ(host.icon_picture, nullptr);
  EXPECT_EQ(host.title_label, nullptr);
  // The close button shows the strip's cross: its normal look is not red, and not empty.
  EXPECT_LT(RedShare(Button(CF_CLOSE)), 0.05);
  EXPECT_GT(InkIn({338, 7, 377, 26}).count, 10);

  // In a 500-wide window every button shifts right by 117: close now ends at 494, six pixels
  // inside the edge. Tops and sizes stay the same.
  desktop.move_window(window, {50, 50, 50 + 500, 50 + 300});
  Pump();
  EXPECT_THAT(Bounds(host),
              ElementsAre(RectF{455, 7, 39, 19}, RectF{427, 7, 28, 19}, RectF{399, 7, 28, 19}));
}

TEST_F(CaptionTest, IconAndTitleComeWithTheirFlags) {
  const os::Window w = AttachWithCaption(kMainCaption | CF_ICON | CF_TITLE);
  auto* icon = dynamic_cast<Picture*>(host.icon_picture.get());
  auto* title = dynamic_cast<Label*>(host.title_label.get());
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(icon->bounds, (RectF{11, 11, 16, 16}));
  EXPECT_EQ(icon->focusable, 0);
  EXPECT_EQ(icon->kind, kKindPicture);
  // The title runs from 28, one past the icon's right edge at 11 + 16 = 27, to 282, the left edge
  // of the settings button.
  EXPECT_EQ(title->bounds, (RectF{28, 10, 282 - 28, 20}));
  EXPECT_EQ(title->text, u"收录");
  EXPECT_EQ(title->auto_text_colour, 1);
  EXPECT_EQ(title->text_effect, 3);
  EXPECT_EQ(title->string_format->trimming, gfx::StringTrimming::ellipsis_character);

  // A change of window text reaches the label once the messages are pumped.
  desktop.set_window_text(w, u"新标题");
  Pump();
  EXPECT_EQ(title->text, u"新标题");
  SaveScreen("caption_icon_title");
  // White title over the dark background, and the icon drawn.
  EXPECT_GT(InkIn({28, 10, 120, 30}).count, 20);
  EXPECT_GT(InkIn({11, 11, 27, 27}).count, 20);
}

TEST_F(CaptionTest, CloseGoesRedWhenHotAndPressedAndAPressReleasedOutsidePostsNothing) {
  AttachWithCaption(kMainCaption);
  CaptionButtons& close = Button(CF_CLOSE);
  PointAt(close);
  Run(300);  // the fade in
  EXPECT_EQ(close.state, kCaptionHot);
  SaveScreen("caption_close_hot");
  EXPECT_GT(RedShare(close), 0.5);
  Press();
  EXPECT_EQ(close.state, kCaptionPressed);
  EXPECT_GT(RedShare(close), 0.5);
  // Releasing away from the button cancels the press, so neither the queue nor the window
  // procedure should see WM_CLOSE.
  PointAt(200, 100);
  Release();
  Run(300);
  EXPECT_EQ(Queued(os::WM_CLOSE), 0);
  EXPECT_EQ(ReachedCount(os::WM_CLOSE), 0);
  EXPECT_TRUE(desktop.is_visible(window));
  EXPECT_EQ(close.state, kCaptionNormal);
  EXPECT_LT(RedShare(close), 0.05);
}

TEST_F(CaptionTest, ClickOnCloseClosesTheWindow) {
  AttachWithCaption(kMainCaption);
  Click(Button(CF_CLOSE));
  EXPECT_EQ(ReachedCount(os::WM_CLOSE), 1);
  // Either outcome passes: the window is destroyed, or it still exists but is hidden.
  EXPECT_FALSE(desktop.is_window(window) && desktop.is_visible(window));
}

TEST_F(CaptionTest, MaximiseShowsRestoreWhileMaximisedAndBackAfterwards) {
  AttachWithCaption(CF_CLOSE | CF_MAXIMIZE, os::WS_VISIBLE | os::WS_MAXIMIZEBOX);
  CaptionButtons& maximise = Button(CF_MAXIMIZE);
  // The lambda is true only when every pixel of the button's canvas equals the sprite cell for
  // that state, drawn alone into a 28 by 19 bitmap.
  const auto shows = [&](std::uint32_t code, bool maximised) {
    // The sprite sheet has separate cells for the maximised look of the maximise button.
    const RectF source = CaptionSpriteRect(code, kCaptionNormal, maximised);
    gfx::Bitmap expected = gfx::Bitmap::create(28, 19);
    {
      gfx::Graphics g(expected);
      g.draw_image(SpriteImage->bitmap(), {0, 0, 28, 19}, source);
    }
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 28; ++x) {
        if (maximise.canvas.get_pixel(x, y) != expected.get_pixel(x, y)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(shows(CF_MAXIMIZE, false));
  Click(maximise);
  ASSERT_TRUE(desktop.is_zoomed(window));
  // Moving the pointer away and waiting out the fade brings the button back to its normal look,
  // which is the cell the lambda compares against.
  PointAt(200, 200);
  Run(300);
  EXPECT_TRUE(shows(CF_MAXIMIZE, true));
  EXPECT_FALSE(shows(CF_MAXIMIZE, false));

  Click(maximise);
  EXPECT_FALSE(desktop.is_zoomed(window));
  PointAt(200, 200);
  Run(300);
  EXPECT_TRUE(shows(CF_MAXIMIZE, false));
}

TEST_F(CaptionTest, MinimiseIconifiesOnceAndNotAgain) {
  AttachWithCaption(kMainCaption);
  CaptionButtons& minimise = Button(CF_MINIMIZE);
  Click(minimise);
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND), 1);
  ASSERT_TRUE(desktop.is_iconic(window));
  // A click reaching the button of a minimised window asks for nothing.
  DispatchElementMessage(&minimise, EXM_CLICK, 0, 0);
  // Nothing is queued, and after the pump the window still counts only the first WM_SYSCOMMAND.
  EXPECT_EQ(Queued(os::WM_SYSCOMMAND), 0);
  Pump();
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND), 1);
}

TEST_F(CaptionTest, SettingsOnlyReachesTheClickRoutine) {
  AttachWithCaption(kMainCaption);
  std::vector<std::pair<RoutineArg, std::uint32_t>> clicks;  // kind, code
  // The handler's fifth argument is the click kind, and the second is the clicked element, cast
  // back to find its code.
  host.SetClickHandler(
      [&](RoutineArg, RoutineArg element, RoutineArg, RoutineArg, RoutineArg kind) {
        const auto* e = reinterpret_cast<Element*>(element);
        const auto* button = dynamic_cast<const CaptionButtons*>(e);
        clicks.push_back({kind, button != nullptr ? button->GetButtonCode() : 0});
      });
  // Clears the record of messages the window has seen, so the counts below cover only this click.
  reached.clear();
  Click(Button(CF_SETTINGS));
  Run(300);
  EXPECT_THAT(clicks, ElementsAre(std::pair<RoutineArg, std::uint32_t>{1, CF_SETTINGS}));
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND), 0);
  EXPECT_EQ(ReachedCount(os::WM_CLOSE), 0);
  EXPECT_TRUE(desktop.is_visible(window));
  EXPECT_FALSE(desktop.is_iconic(window));
}

TEST_F(CaptionTest, DisabledButtonIgnoresClicks) {
  AttachWithCaption(kMainCaption);
  CaptionButtons& close = Button(CF_CLOSE);
  close.SetDisabled(1);
  Pump();
  DispatchElementMessage(&close, EXM_CLICK, 0, 0);
  EXPECT_EQ(Queued(os::WM_CLOSE), 0);
  // Returning 0 to the capture query means a disabled button does not take the pointer capture.
  EXPECT_EQ(DispatchElementMessage(&close, EXM_QUERYCAPTURE, 0, 0), 0);
}

// A button that counts the paints it makes.
class CountingButton : public CaptionButtons {
 public:
  // Each call counts as one paint of the button.
  void OnPaintBegin(ElementPaintContext&) override { ++paints; }
  int paints = 0;
};

TEST_F(CaptionTest, RepeatedReleaseInTheHotLookDoesNotRepaintButPaintAlwaysDoes) {
  Attach();
  CountingButton button;
  ASSERT_NE(button.Create(Window(), 100, 40, 28, 19, CF_SETTINGS), nullptr);
  // Zeroed after Create, so any paint during creation is not counted.
  button.paints = 0;
  // The first release paints once and puts the button in its hot look. A second release in that
  // look paints nothing, while each WM_PAINT paints, for 3 paints in all.
  DispatchElementMessage(&button, os::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(button.paints, 1);
  EXPECT_EQ(button.state, kCaptionHot);
  DispatchElementMessage(&button, os::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(button.paints, 1);
  DispatchElementMessage(&button, os::WM_PAINT, 0, 0);
  DispatchElementMessage(&button, os::WM_PAINT, 0, 0);
  EXPECT_EQ(button.paints, 3);
  EXPECT_EQ(button.state, kCaptionNormal);
}

TEST_F(CaptionTest, LooksFadeInAndOutInTheirStepsAndPressesShowAtOnce) {
  Attach();
  std::vector<int> steps;
  CountingButton button;
  ASSERT_NE(button.Create(Window(), 100, 40, 28, 19, CF_SETTINGS), nullptr);
  EXPECT_EQ(button.transition_interval, kCaptionFadeInterval);
  // Sends one message to the button and returns how many fade steps it then has.
  const auto paint_steps = [&](std::uint32_t message) {
    DispatchElementMessage(&button, message, 0, 0);
    return button.transition_steps;
  };
  // Entering and leaving fade over their own step counts, while a press and a release show at once
  // with 0 steps. Run(300) lets each fade finish before the next message.
  EXPECT_EQ(paint_steps(EXM_MOUSEENTER), kCaptionFadeInSteps);
  Run(300);
  EXPECT_EQ(paint_steps(os::WM_LBUTTONDOWN), 0);
  EXPECT_EQ(paint_steps(os::WM_LBUTTONUP), 0);
  EXPECT_EQ(paint_steps(EXM_MOUSELEAVE), kCaptionFadeOutSteps);
  Run(300);
}

TEST(CaptionSpriteTest, EachCodeHasItsColumnsAndOthersNone) {
  struct Case {
    std::uint32_t code;
    bool maximised;
    float normal, hot, pressed, width;
  };
  // Cells are one pixel wider than the button, so 28-wide cells start 29 apart (120, 149, 178) and
  // the 39-wide close cells start 40 apart. Every cell has y 2 and height 19.
  for (const Case& c :
       {Case{CF_CLOSE, false, 0, 40, 80, 39}, Case{CF_MAXIMIZE, false, 120, 149, 178, 28},
        Case{CF_MAXIMIZE, true, 207, 236, 265, 28}, Case{CF_MINIMIZE, true, 294, 323, 352, 28},
        Case{CF_DROPDOWN, false, 381, 410, 439, 28}, Case{CF_SKIN, false, 468, 497, 526, 28},
        Case{CF_MESSAGE, false, 555, 584, 613, 28}, Case{CF_SETTINGS, false, 642, 671, 700, 28}}) {
    EXPECT_EQ(CaptionSpriteRect(c.code, kCaptionNormal, c.maximised),
              (RectF{c.normal, 2, c.width, 19}));
    EXPECT_EQ(CaptionSpriteRect(c.code, kCaptionHot, c.maximised), (RectF{c.hot, 2, c.width, 19}));
    EXPECT_EQ(CaptionSpriteRect(c.code, kCaptionPressed, c.maximised),
              (RectF{c.pressed, 2, c.width, 19}));
    // A state other than normal, hot or pressed, such as 3 or -1, falls back to the normal cell.
    EXPECT_EQ(CaptionSpriteRect(c.code, 3, c.maximised), (RectF{c.normal, 2, c.width, 19}));
    EXPECT_EQ(CaptionSpriteRect(c.code, -1, c.maximised), (RectF{c.normal, 2, c.width, 19}));
  }
  // Codes without a sprite, such as CF_ICON, CF_TITLE and CF_SHADOW, get an empty rectangle.
  for (std::uint32_t code : {0u, CF_ICON, CF_TITLE, CF_SHADOW, 12u}) {
    EXPECT_EQ(CaptionSpriteRect(code, kCaptionHot, false), RectF{}) << code;
  }
}

TEST_F(CaptionTest, ButtonWithoutAPictureDrawsNothing) {
  Attach();
  CaptionButtons button;
  // CF_TITLE has no sprite cell, so the button's canvas is expected to stay without ink.
  ASSERT_NE(button.Create(Window(), 100, 40, 28, 19, CF_TITLE), nullptr);
  Pump();
  EXPECT_EQ(FindInk(button.canvas, 0).count, 0);
}

}  // namespace
}  // namespace directui::controls_testing
