// The label as a person sees it: its text placed, trimmed, wrapped and coloured on a real host,
// and how text changes are painted.
#include "directui/controls/label.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "directui/core/base/ansi_text.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/drawing/fonts.h"
#include "resources/pictures.h"
#include "support/control_fixture.h"

namespace directui::controls_testing {
namespace {

using ::testing::ElementsAre;

// A label that notes what reaches it: messages with the clock's time and the transition step,
// and the rectangle the text was laid out in.
class NotingLabel : public Label {
 public:
  // One record for each message that reaches OnMessage: its code, the clock in milliseconds at
  // that moment, and the label's transition_step. Tests use it to check both when a transition
  // frame fell and which step it showed.
  struct Noted {
    std::uint32_t message;
    long long ms;
    int step;
  };

  // The clock is held by reference, so it must outlive the label. Each test passes the fixture's
  // clock, which Advance moves forward.
  explicit NotingLabel(const os::Clock& clock) : clock_(clock) {}

  // Records every message and returns -1; the tests read WM_PAINT, EXM_TRANSITIONSTART,
  // EXM_DRAWTRANSITION and EXM_TRANSITIONEND back out of this record.
  LRESULT OnMessage(Element*, std::uint32_t message, WPARAM, LPARAM) override {
    noted.push_back({message, Ms(clock_), transition_step});
    return -1;
  }
  // Keeps each layout rectangle the label lays its text out in, so layouts.back() belongs to the
  // latest paint.
  void OnDrawText(const RectF& layout) override { layouts.push_back(layout); }

  // Counts only the matches recorded since the last noted.clear().
  int Count(std::uint32_t message) const {
    return static_cast<int>(std::count_if(noted.begin(), noted.end(),
                                          [&](const Noted& n) { return n.message == message; }));
  }
  // Time and step of every transition frame drawn.
  std::vector<std::pair<long long, int>> Frames() const {
    // Only EXM_DRAWTRANSITION entries are kept, in arrival order; start and end messages are left
    // out.
    std::vector<std::pair<long long, int>> frames;
    for (const Noted& n : noted) {
      if (n.message == EXM_DRAWTRANSITION) frames.push_back({n.ms, n.step});
    }
    return frames;
  }

  std::vector<Noted> noted;
  std::vector<RectF> layouts;

 private:
  const os::Clock& clock_;
};

class LabelTest : public ControlTest {};

// Creating the label with "abc" and then setting "abc" again must not queue a paint, while setting
// "abcdef" must queue exactly one and visibly widen the ink.
TEST_F(LabelTest, SameTextWithoutTransitionDoesNotRepaintButANewOneDoes) {
  Attach();
  NotingLabel label(clock);
  ASSERT_NE(label.Create(Window(), 20, 40, 150, 24, {.text = "abc"}), nullptr);
  // Pump delivers the paint from creation, and clearing the record afterwards makes every later
  // Count start from zero.
  Pump();
  label.noted.clear();

  EXPECT_EQ(label.SetText("abc"), "abc");
  Pump();
  EXPECT_EQ(label.Count(os::WM_PAINT), 0);
  // The ink box of "abc" inside the label's rectangle, (20,40) to (170,64) for a 150 by 24 label,
  // is the baseline that the longer text must reach past.
  const Ink before = InkIn({20, 40, 170, 64});

  EXPECT_EQ(label.SetText("abcdef"), "abcdef");
  Pump();
  EXPECT_EQ(label.Count(os::WM_PAINT), 1);
  EXPECT_GT(InkIn({20, 40, 170, 64}).box.right, before.box.right);  // the longer text shows
  // Reading gives the stored text and paints nothing.
  EXPECT_EQ(label.SetText(), "abcdef");
  EXPECT_EQ(label.Count(os::WM_PAINT), 1);
}

// steps and interval are either both given or both absent, because the test dereferences interval
// whenever steps is set.
struct TransitionCase {
  const char* name;
  std::optional<int> steps;     // none: the default
  std::optional<int> interval;  // none: the default
  int expected_steps;
  int expected_interval;
};

// Lets gtest name a failing case by its name field instead of dumping its bytes.
void PrintTo(const TransitionCase& c, std::ostream* out) {
  *out << c.name;
}

class LabelTransitionTest : public LabelTest,
                            public ::testing::WithParamInterface<TransitionCase> {};

// Asking for a transition repaints even unchanged text, runs its frames at fixed intervals, ends
// once, and leaves the label drawing later changes immediately.
TEST_P(LabelTransitionTest, TextChangePaintsAsOneTransitionThenImmediatelyAgain) {
  const TransitionCase& c = GetParam();
  Attach();
  NotingLabel label(clock);
  ASSERT_NE(label.Create(Window(), 20, 40, 150, 24, {.text = "abc"}), nullptr);
  Pump();
  label.noted.clear();

  // Even the text shown is painted again when a transition is asked for.
  const long long start = Ms(clock);
  if (c.steps) {
    // The second argument is 0 in both branches; only the step count and the interval differ
    // between them.
    label.SetText("abc", 0, *c.steps, *c.interval);
  } else {
    label.SetText("abc", 0);
  }
  Pump();
  EXPECT_EQ(label.Count(os::WM_PAINT), 1);
  EXPECT_EQ(label.Count(EXM_TRANSITIONSTART), 1);
  // Advancing one millisecond at a time lets each timer fire at its exact time. The run lasts
  // steps × interval + 10 ms: 5 × 60 + 10 = 310 ticks for the defaults, and 3 × 100 + 10 = 310 for
  // the given case.
  for (int i = 0; i < c.expected_steps * c.expected_interval + 10; ++i) Advance(1);

  std::vector<std::pair<long long, int>> expected;
  // Step k is expected at start + k × interval for k from 1 to steps − 1, so no frame is recorded
  // for the last step. Defaults give (start+60,1) through (start+240,4); the given case gives
  // (start+100,1) and (start+200,2).
  for (int step = 1; step < c.expected_steps; ++step) {
    expected.push_back({start + step * c.expected_interval, step});
  }
  EXPECT_EQ(label.Frames(), expected);
  EXPECT_EQ(label.Count(EXM_TRANSITIONEND), 1);
  // Both counters back at 0 is what lets the next SetText without transition arguments paint at
  // once.
  EXPECT_EQ(label.transition_steps, 0);
  EXPECT_EQ(label.transition_pending, 0);

  // A later change is drawn at once.
  label.noted.clear();
  label.SetText("xyz");
  Pump();
  EXPECT_EQ(label.Count(os::WM_PAINT), 1);
  EXPECT_EQ(label.Count(EXM_TRANSITIONSTART), 0);
  // 500 ms is longer than either case's whole transition, so any leftover timer would show up as
  // frames.
  Advance(500);
  EXPECT_TRUE(label.Frames().empty());
}

// The lambda makes the parameter's name the test suffix, so cases read as "defaults" and "given".
INSTANTIATE_TEST_SUITE_P(Steps, LabelTransitionTest,
                         ::testing::Values(TransitionCase{"defaults", {}, {}, 5, 60},
                                           TransitionCase{"given", 3, 100, 3, 100}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LabelTest, LongOneLineTextWithEllipsisTrimmingEndsInDotsInsideTheLabel) {
  Attach();
  // Sixty capitals are long enough to overflow the 120-pixel label, which forces trimming or
  // clipping.
  const std::string text(60, 'H');
  Label trimmed;
  Label cut;
  ASSERT_NE(trimmed.Create(Window(), 20, 40, 120, 24,
                           {.text = text, .trimming = gfx::StringTrimming::ellipsis_character}),
            nullptr);
  // cut gets the same text with no trimming option, so its text is only clipped at the edge.
  ASSERT_NE(cut.Create(Window(), 20, 80, 120, 24, {.text = text}), nullptr);
  Pump();
  SaveScreen("label_trimming");

  const gfx::Bitmap screen = Screen();
  // The top-left corner lies in the 2-pixel inset where no text is drawn, so it gives the
  // background colour.
  const gfx::Argb background = screen.get_pixel(20, 40);
  const Ink with_dots = FindInk(screen, {20, 40, 140, 64}, background);
  const Ink without = FindInk(screen, {20, 80, 140, 104}, background);
  ASSERT_GT(with_dots.count, 0);
  ASSERT_GT(without.count, 0);
  // Both stay inside the text box (2 pixels in from each side).
  EXPECT_GE(with_dots.box.left, 22);
  EXPECT_LE(with_dots.box.right, 138);
  EXPECT_LE(without.box.right, 138);
  EXPECT_TRUE(RightEndIsFlat(screen, with_dots, background));
  EXPECT_FALSE(RightEndIsFlat(screen, without, background));
}

TEST_F(LabelTest, MultiLineTextWrapsInsideTheWidth) {
  Attach();
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  Label wrapped;
  Label one_line;
  // With 90 pixels of height and multi_line set, there is room for several wrapped lines in the
  // 100-pixel width.
  ASSERT_NE(wrapped.Create(Window(), 20, 40, 100, 90, {.text = text, .multi_line = 1}), nullptr);
  ASSERT_NE(one_line.Create(Window(), 20, 150, 100, 24, {.text = text}), nullptr);
  Pump();
  SaveScreen("label_multi_line");

  const Ink lines = InkIn({20, 40, 120, 130});
  const Ink line = InkIn({20, 150, 120, 174});
  const float line_height = wrapped.CurrentFont()->line_height();
  ASSERT_GT(lines.count, 0);
  EXPECT_GE(lines.box.left, 22);
  EXPECT_LE(lines.box.right, 118);
  // Ink taller than three line heights means the text broke into more than three lines, while the
  // one-line label stays within one line height plus a pixel.
  EXPECT_GT(lines.box.bottom - lines.box.top, 3 * line_height);
  EXPECT_LT(line.box.bottom - line.box.top, line_height + 1);
  // Measured without a width limit, the wrapped label's text is one long line.
  EXPECT_GT(wrapped.text_width, 100);
  // A multi-line label holds this flag value in place of kStringFormatNoWrap; the next test shows
  // SetMultiLine switching between the two.
  EXPECT_EQ(wrapped.string_format->flags, 0x6C00);
  EXPECT_EQ(one_line.string_format->flags, gfx::kStringFormatNoWrap);
}

TEST_F(LabelTest, SetMultiLineSwitchesTheFormatFlags) {
  Attach();
  Label label;
  ASSERT_NE(label.Create(Window(), 20, 40, 100, 40, {.text = "a b"}), nullptr);
  // SetMultiLine answers the value now in force, and SetFormatFlags with no argument only reads
  // the flags.
  EXPECT_EQ(label.SetMultiLine(1), 1);
  EXPECT_EQ(label.SetFormatFlags(), 0x6C00);
  EXPECT_EQ(label.SetMultiLine(0), 0);
  EXPECT_EQ(label.SetFormatFlags(), gfx::kStringFormatNoWrap);
  // Reading the trimming leaves it in force.
  label.SetTrimming(gfx::StringTrimming::ellipsis_word);
  EXPECT_EQ(label.SetTrimming(), gfx::StringTrimming::ellipsis_word);
  // The setter writes through to string_format, not just to a field of the label.
  EXPECT_EQ(label.string_format->trimming, gfx::StringTrimming::ellipsis_word);
}

TEST_F(LabelTest, VerticalAlignmentPlacesOneLineAtTopCentreOrBottom) {
  Attach();
  constexpr int kTop = 40;
  constexpr int kHeight = 44;
  std::vector<int> ink_tops;
  // Three labels at x = 20, 130 and 240, each 100 wide, so their inks never overlap in the saved
  // screen.
  for (int alignment : {0, 1, 2}) {
    NotingLabel label(clock);
    const int x = 20 + alignment * 110;
    ASSERT_NE(label.Create(Window(), x, kTop, 100, kHeight, {.text = "Hig"}), nullptr);
    label.SetVerticalAlign(alignment);
    Pump();
    ASSERT_FALSE(label.layouts.empty());
    const RectF layout = label.layouts.back();
    // The text box is inset 2 pixels on each side: top 42, height 40.
    const float inner_top = kTop + 2;
    const float inner_height = kHeight - 4;
    const float th = static_cast<float>(label.text_height);
    // Top alignment adds 2 more pixels, centre splits the leftover height evenly, and bottom stops
    // 2 pixels above the inner bottom. With a text_height of 20 this gives 44, 52 and 60.
    const float expected = alignment == 0   ? inner_top + 2
                           : alignment == 1 ? inner_top + (inner_height - th) / 2
                                            : inner_top + inner_height - th - 2;
    // The layout is in canvas coordinates.
    EXPECT_FLOAT_EQ(layout.y + kTop, expected) << "alignment " << alignment;
    EXPECT_FLOAT_EQ(layout.height, th);
    const Ink ink = InkIn({x, kTop, x + 100, kTop + kHeight});
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.box.top, expected);
    // One pixel of slack below the text height allows for antialiased descenders.
    EXPECT_LE(ink.box.bottom, expected + th + 1);
    ink_tops.push_back(ink.box.top);
  }
  SaveScreen("label_vertical_alignment");
  EXPECT_LT(ink_tops[0], ink_tops[1]);
  EXPECT_LT(ink_tops[1], ink_tops[2]);
}

// The strongest ink: the pixel that differs most from the background.
gfx::Argb StrongestInk(const gfx::Bitmap& screen, const gfx::Rect& area) {
  // The area's top-left pixel is taken as the background, so that corner must be free of text.
  const gfx::Argb background = screen.get_pixel(area.left, area.top);
  gfx::Argb strongest = background;
  // Starting at -1 makes the first pixel win even when it matches the background, so an area with
  // no ink returns a background-coloured pixel.
  int most = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const gfx::Argb p = screen.get_pixel(x, y);
      // Only green is compared, which works as a brightness distance for the grey results these
      // tests expect. The strict > keeps the first of equally strong pixels.
      const int d = std::abs(GreenOf(p) - GreenOf(background));
      if (d > most) {
        most = d;
        strongest = p;
      }
    }
  }
  return strongest;
}

TEST_F(LabelTest, AutomaticTextColourIsWhiteOnDarkAndBlackOnLightKeepingItsAlpha) {
  Attach(kDarkBackground);
  // A blue text at alpha 180: its colour gives way, its alpha stays.
  Label label;
  // auto_text_colour lets the label replace the colour part of text_colour while alpha 180 is
  // kept.
  ASSERT_NE(label.Create(Window(), 20, 40, 200, 30,
                         {.text = WideToAnsi(u"收录量 HHH"),
                          .text_colour = MakeArgb(0xFF0000, 180),
                          .auto_text_colour = 1,
                          .font_size = 20.0f}),
            nullptr);
  Pump();
  const gfx::Rect area{20, 40, 220, 70};
  const gfx::Argb on_dark = StrongestInk(Screen(), area);
  SaveScreen("label_auto_colour_dark");
  // White at 180 over 0x20: 0x20 + (255 - 0x20) * 180 / 255, with no colour cast.
  EXPECT_NEAR(GreenOf(on_dark), 0x20 + (255 - 0x20) * 180 / 255, 4);
  EXPECT_NEAR(BlueOf(on_dark), GreenOf(on_dark), 2);
  EXPECT_NEAR(RedOf(on_dark), GreenOf(on_dark), 2);

  // The next background render tells the label, which turns its text black.
  host.SetBackground(std::nullopt, kLightBackground);
  Pump();
  const gfx::Argb on_light = StrongestInk(Screen(), area);
  SaveScreen("label_auto_colour_light");
  // Black at alpha 180 over 240 leaves 240 × 75 / 255 = 70 in integer arithmetic.
  EXPECT_NEAR(GreenOf(on_light), 0xF0 * (255 - 180) / 255, 4);
  EXPECT_NEAR(BlueOf(on_light), GreenOf(on_light), 2);
  EXPECT_NEAR(RedOf(on_light), GreenOf(on_light), 2);
}

TEST_F(LabelTest, GlowEffectDrawsAroundTheTextWherePlainTextLeavesTheBackground) {
  Attach(kDarkBackground);
  Label plain;
  Label glowing;
  const LabelOptions options{.text = WideToAnsi(u"Glow 光"),
                             .text_colour = MakeArgb(0x000000, 254)};
  LabelOptions glow_options = options;
  // The text effect is the only option that differs between the two labels.
  glow_options.text_effect = 3;
  ASSERT_NE(plain.Create(Window(), 20, 40, 120, 30, options), nullptr);
  ASSERT_NE(glowing.Create(Window(), 20, 90, 120, 30, glow_options), nullptr);
  Pump();
  SaveScreen("label_glow");

  // Black text on dark grey: the plain text's box holds all its ink; the glow (white at 85 by
  // default behind dark text) lights pixels round that box.
  const Ink text = InkIn({20, 40, 140, 70});
  ASSERT_GT(text.count, 0);
  const gfx::Bitmap screen = Screen();
  const gfx::Argb background = screen.get_pixel(20, 40);
  int glow_outside = 0;
  int plain_outside = 0;
  for (int y = 40; y < 70; ++y) {
    for (int x = 20; x < 140; ++x) {
      // Pixels inside the plain text's ink box are skipped for both labels.
      const bool inside =
          x >= text.box.left && x < text.box.right && y >= text.box.top && y < text.box.bottom;
      if (inside) continue;
      // The glowing label sits 50 pixels lower, at y 90 instead of 40, so the same pixel is read
      // at y + 50. Glow counts only pixels brighter by more than 3, while the plain label counts
      // any change at all.
      if (GreenOf(screen.get_pixel(x, y + 50)) > GreenOf(background) + 3) ++glow_outside;
      if (screen.get_pixel(x, y) != background) ++plain_outside;
    }
  }
  EXPECT_EQ(plain_outside, 0);
  EXPECT_GT(glow_outside, 20);
}

TEST_F(LabelTest, MainWindowTitleReadsBlackWithAGlowOverTheWindowPicture) {
  const auto picture = resources::WindowBackground();
  // The window is painted with the resource picture rather than a plain colour.
  Attach(-1, {.background_image = std::vector<std::uint8_t>(picture.begin(), picture.end())});
  Label title;
  ASSERT_NE(title.Create(Window(), 30, 8, 245, 20,
                         {.text = WideToAnsi(u"收录量查询工具 v1.0"),
                          .font_name = WideToAnsi(u"微软雅黑"),
                          .align = gfx::StringAlignment::near,
                          .text_effect = 3}),
            nullptr);
  Pump();
  SaveScreen("label_main_title");

  // No colour is given in the options, so this checks the colour the label settles on over the
  // picture.
  EXPECT_EQ(title.text_colour, MakeArgb(0, 210));
  EXPECT_EQ(GetFontFamilyName(title.CurrentFont()), WideToAnsi(u"微软雅黑"));
  // Compare against the window without the title.
  const gfx::Bitmap with_title = Screen();
  // Hiding the title and pumping repaints the picture underneath, which gives a per-pixel
  // reference for the same area.
  title.SetVisible(0);
  Pump();
  const gfx::Bitmap without_title = Screen();
  int darker = 0;
  int lighter = 0;
  int darkest = 255;
  for (int y = 8; y < 28; ++y) {
    for (int x = 30; x < 275; ++x) {
      const int now = GreenOf(with_title.get_pixel(x, y));
      const int was = GreenOf(without_title.get_pixel(x, y));
      // Darker means more than 20 below the picture, and lighter means more than 8 above it, so
      // small antialiasing changes count as neither.
      darker += now < was - 20 ? 1 : 0;
      lighter += now > was + 8 ? 1 : 0;
      darkest = std::min(darkest, now);
    }
  }
  EXPECT_GT(darker, 60);   // strokes of black text
  EXPECT_GT(lighter, 30);  // the white glow round them
  EXPECT_LT(darkest, 80);  // black at 210 stays dark over any part of the picture
}

}  // namespace
}  // namespace directui::controls_testing
