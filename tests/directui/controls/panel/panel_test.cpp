// The panel on a real host: its frame's corners, the gap the title leaves in it, the title's
// ellipsis and placement, and title changes.
#include "directui/controls/panel.h"

#include <gmock/gmock.h>

#include "directui/core/base/ansi_text.h"
#include "directui/core/drawing/colour.h"
#include "support/control_fixture.h"

namespace directui::controls_testing {
namespace {

// Yellow frame, white title: told apart by their blue.
const Argb kFrame = MakeArgb(0x00FFFF, 254);
const Argb kTitle = MakeArgb(0xFFFFFF, 254);

// Separates the yellow frame from the white title by blue alone: white (255, 255, 255) fails blue
// < 90, and the dark background fails the red and green tests.
bool IsFrame(gfx::Argb p) {
  return RedOf(p) > 150 && GreenOf(p) > 150 && BlueOf(p) < 90;
}

// frame_style goes to the host. rounded, when set, is given to the panel. square tells whether the
// corner pixels are frame.
struct CornerCase {
  const char* name;
  int frame_style;
  std::optional<int> rounded;
  bool square;
};

// Lets googletest print a case by its name.
void PrintTo(const CornerCase& c, std::ostream* out) {
  *out << c.name;
}

class PanelCornerTest : public ControlTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(PanelCornerTest, FrameCornersFollowTheHostUnlessGiven) {
  const CornerCase& c = GetParam();
  // Attaches the host with this case's frame style, which the panel follows when rounded is unset.
  Attach(kDarkBackground, {.frame_style = c.frame_style});
  Panel panel;
  ASSERT_NE(
      panel.Create(Window(), 40, 40, 200, 100, {.frame_colour = kFrame, .rounded = c.rounded}),
      nullptr);
  Pump();
  SaveScreen(std::string("panel_corner_") + c.name);
  // The frame is one pixel in: (41, 41) to (238, 138).
  EXPECT_EQ(IsFrame(At(41, 41)), c.square);
  EXPECT_EQ(IsFrame(At(238, 41)), c.square);
  EXPECT_EQ(IsFrame(At(41, 138)), c.square);
  EXPECT_TRUE(IsFrame(At(140, 41)));
  EXPECT_TRUE(IsFrame(At(41, 90)));
  EXPECT_TRUE(IsFrame(At(140, 138)));
  EXPECT_FALSE(IsFrame(At(140, 90)));
}

// A rounding given to the panel overrides the host's style in both directions: 1 rounds the
// corners on a square host, and 0 squares them on a rounded one.
INSTANTIATE_TEST_SUITE_P(Corners, PanelCornerTest,
                         ::testing::Values(CornerCase{"square_host", 0, {}, true},
                                           CornerCase{"rounded_host", 7, {}, false},
                                           CornerCase{"rounded_given", 0, 1, false},
                                           CornerCase{"square_given", 7, 0, true}),
                         [](const auto& info) { return info.param.name; });

class PanelTest : public ControlTest {};

TEST_F(PanelTest, TitleSitsInAGapOfTheTopEdge) {
  Attach();
  Panel panel;
  ASSERT_NE(panel.Create(Window(), 40, 40, 200, 100,
                         {.title = "Title", .title_colour = kTitle, .frame_colour = kFrame}),
            nullptr);
  Pump();
  SaveScreen("panel_title_gap");
  ASSERT_GT(panel.title_width, 10);
  // The top frame line runs through the middle of the title. For a title 15 high it lies at 40 + 7
  // + 1 = 48, matching a frame y of 8 in PanelLayout.
  const int edge = 40 + panel.title_height / 2 + 1;
  // The gap opens 8 pixels in from the panel's left, where PanelLayout puts a left-aligned title.
  const int gap_left = 40 + 8;
  const int gap_right = gap_left + panel.title_width - 1;  // just outside
  // No frame pixels lie along the edge inside the gap, while two pixels beyond either end the line
  // resumes.
  for (int x = gap_left; x < gap_right; ++x) EXPECT_FALSE(IsFrame(At(x, edge))) << x;
  EXPECT_TRUE(IsFrame(At(gap_left - 2, edge)));
  EXPECT_TRUE(IsFrame(At(gap_right + 2, edge)));
  // The title itself is drawn in the gap.
  const Ink ink = InkIn({gap_left, 40, gap_right + 5, 40 + panel.title_height + 2});
  EXPECT_GT(ink.count, 10);
}

TEST_F(PanelTest, LongTitleEndsInAnEllipsisJustPastItsGap) {
  Attach();
  Panel panel;
  ASSERT_NE(
      panel.Create(Window(), 40, 40, 120, 60,
                   {.title = std::string(60, 'H'), .title_colour = kTitle, .frame_colour = kFrame}),
      nullptr);
  Pump();
  SaveScreen("panel_long_title");
  // Measured inside the panel less 8 pixels each side.
  EXPECT_LE(panel.title_width, 120 - 16);
  const gfx::Bitmap screen = Screen();
  const gfx::Argb background = screen.get_pixel(45, 70);
  // The gap's last pixel plus 5 pixels of slack for the ellipsis.
  const int text_right = 40 + 8 + panel.title_width - 1 + 5;
  // Above the edge line only the title is drawn.
  const Ink ink = FindInk(screen, {42, 40, 160, 40 + panel.title_height / 2}, background);
  ASSERT_GT(ink.count, 0);
  EXPECT_LE(ink.box.right, text_right);
  const Ink whole = FindInk(screen, {48, 40, text_right, 40 + panel.title_height + 2}, background);
  EXPECT_TRUE(RightEndIsFlat(screen, whole, background));
}

TEST_F(PanelTest, SameTitleDoesNotRepaint) {
  Attach();
  Panel panel;
  ASSERT_NE(panel.Create(Window(), 40, 40, 200, 100, {.title = "abc"}), nullptr);
  int paints = 0;
  panel.BindEvent(os::WM_PAINT, [&] { ++paints; });
  // The same title, whether narrow or wide, returns unchanged and causes no paint.
  EXPECT_EQ(panel.SetText("abc"), "abc");
  EXPECT_EQ(panel.SetTextWide(u"abc"), u"abc");
  EXPECT_EQ(paints, 0);
  const int width = panel.title_width;
  // A longer title paints once and widens title_width. The left alignment that follows adds no
  // paint.
  EXPECT_EQ(panel.SetText("abcdef"), "abcdef");
  EXPECT_EQ(paints, 1);
  EXPECT_GT(panel.title_width, width);
  EXPECT_EQ(panel.SetTitleAlign(kTitleLeft), kTitleLeft);
  EXPECT_EQ(paints, 1);
}

struct AlignCase {
  int alignment;
  float x;  // of the title in a 200-wide paint rectangle with a 40-wide title
};

TEST(PanelLayoutTest, FrameRunsThroughTheTitleWhichIsPlacedByAlignment) {
  const RectF r{0, 0, 200, 100};
  for (const AlignCase& c : {AlignCase{kTitleLeft, 8}, AlignCase{kTitleCentre, 80},
                             AlignCase{kTitleRight, 150}, AlignCase{5, 150}}) {
    const PanelGeometry g = PanelLayout(r, 40, 15, c.alignment);
    // For a title 15 high, the frame's top is 15 / 2 + 1 = 8 and its height is 100 - 8 - 1 = 91,
    // inset one pixel at each side. The title box is 1 narrower than the measured 40.
    EXPECT_EQ(g.frame, (RectF{1, 8, 198, 91})) << c.alignment;
    EXPECT_EQ(g.title, (RectF{c.x, 2, 39, 15})) << c.alignment;
  }
}

TEST_F(PanelTest, TitleAlignmentMovesTheTitleAndBackgroundFillsInside) {
  Attach();
  // This value reads back with red 0x20 and blue 0x80, as the checks of the inside fill show.
  const Argb fill = MakeArgb(0x804020, 254);
  std::vector<int> lefts;
  for (int alignment : {kTitleLeft, kTitleCentre, kTitleRight}) {
    Panel panel;
    // Each alignment's panel sits 100 times its value lower, so that the panels do not overlap.
    const int y = 20 + alignment * 100;
    ASSERT_NE(panel.Create(Window(), 40, y, 200, 90,
                           {.title = "Title",
                            .title_colour = kTitle,
                            .title_align = alignment,
                            .background_colour = fill,
                            .frame_colour = kFrame}),
              nullptr);
    Pump();
    // The same layout, computed for the measured title, gives the title's expected x within the
    // panel. The ink may start at most one pixel to its left.
    const PanelGeometry g =
        PanelLayout({0, 0, 200, 90}, panel.title_width, panel.title_height, alignment);
    const gfx::Argb inside = At(140, y + 60);
    EXPECT_NEAR(RedOf(inside), 0x20, 2);
    EXPECT_NEAR(BlueOf(inside), 0x80, 2);
    const Ink ink = InkIn({41, y, 239, y + panel.title_height / 2});
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.box.left, 40 + g.title.x - 1);
    lefts.push_back(ink.box.left);
    panel.Destroy();
  }
  // The title's left edge must move strictly rightward from left, to centre, to right.
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);
}

}  // namespace
}  // namespace directui::controls_testing
