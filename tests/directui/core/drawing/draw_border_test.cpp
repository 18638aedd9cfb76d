/*
 * Draws each DrawBorder style onto small transparent bitmaps and checks the result pixel by pixel.
 * Row and Column turn one line of pixels into a pattern string, with '#' where the pixel has the
 * colour passed, and FindInk gives the count and bounding box of the ink, which shows that the
 * inside stays empty and nothing lands outside the frame. SaveForViewing writes each picture out
 * so that a failing case can be inspected.
 */
#include "directui/core/drawing/draw_border.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture_probe.h"

namespace directui {
namespace {

namespace gfx = platform::gfx;
using ::test_support::Column;
using ::test_support::Row;
using ::test_support::SaveForViewing;

// Colours the sunken and raised styles use for their dark and light edges; the two darks differ
// only in alpha.
constexpr Argb kSunkenDark = 0xA0000000;
constexpr Argb kRaisedDark = 0xA8000000;
constexpr Argb kLight = 0xF5FFFFFF;

// A border round (1, 1, 10, 7) on a transparent 12 x 9 canvas: the edges are column 1 and 10,
// row 1 and 7.
gfx::Bitmap Bordered(std::uint32_t style, std::optional<Argb> colour = std::nullopt,
                     float width = 1.0f) {
  // 12 x 9 leaves a one-pixel transparent margin round the edges at columns 1 and 10 and rows 1
  // and 7, so any spill shows in FindInk's box.
  gfx::Bitmap b = gfx::Bitmap::create(12, 9);
  gfx::Graphics g(b);
  DrawBorder(g, {1, 1, 10, 7}, style, colour, width);
  return b;
}

TEST(DrawBorderTest, SunkenIsDarkTopAndLeftLightBottomAndRight) {
  const gfx::Bitmap b = Bordered(kBorderSunken);
  SaveForViewing(b, "border_sunken");
  // Every edge runs corner to corner, so the corners show two edges over each other.
  EXPECT_EQ(Row(b, 1, kSunkenDark), ".?########?.");
  EXPECT_EQ(Column(b, 1, kSunkenDark), ".?#####?.");
  EXPECT_EQ(Row(b, 7, kLight), ".?########?.");
  EXPECT_EQ(Column(b, 10, kLight), ".?#####?.");
  EXPECT_EQ(test_support::FindInk(b, {2, 2, 10, 7}, 0).count, 0);  // inside
  // FindInk's box excludes its right and bottom, so (1, 1, 11, 8) means the ink stays within
  // columns 1..10 and rows 1..7.
  EXPECT_EQ(test_support::FindInk(b, 0).box, (gfx::Rect{1, 1, 11, 8}));
}

TEST(DrawBorderTest, RaisedIsLightTopAndLeftDarkBottomAndRight) {
  const gfx::Bitmap b = Bordered(kBorderRaised);
  SaveForViewing(b, "border_raised");
  EXPECT_EQ(Row(b, 1, kLight), ".?########?.");
  EXPECT_EQ(Column(b, 1, kLight), ".?#####?.");
  // The light edges stop one short of the far corners, which the dark edges own alone.
  EXPECT_EQ(Row(b, 7, kRaisedDark), ".##########.");
  EXPECT_EQ(Column(b, 10, kRaisedDark), ".#######.");
  EXPECT_EQ(test_support::FindInk(b, {2, 2, 10, 7}, 0).count, 0);
  EXPECT_EQ(test_support::FindInk(b, 0).box, (gfx::Rect{1, 1, 11, 8}));
}

TEST(DrawBorderTest, SolidAndDashedUseTheirDefaultColourOrTheGivenOne) {
  struct Case {
    std::uint32_t style;
    std::optional<Argb> colour;
    Argb expected;
  };
  // With no colour, solid falls back to the grey 0xFE646464 and dashed to black at alpha 0x78; a
  // given colour is drawn as it is.
  for (const Case& c :
       {Case{kBorderSolid, std::nullopt, 0xFE646464}, Case{kBorderSolid, 0xFF00FF00, 0xFF00FF00},
        Case{kBorderDashed, std::nullopt, 0x78000000},
        Case{kBorderDashed, 0x80FF0000, 0x80FF0000}}) {
    const gfx::Bitmap b = Bordered(c.style, c.colour);
    // Only the corner pixel (1, 1) is checked for colour; the box and the empty inside cover the
    // rest of the frame.
    EXPECT_TRUE(::test_support::NearlyEqual(b.get_pixel(1, 1), c.expected))
        << c.style << std::hex << " " << b.get_pixel(1, 1);
    const test_support::Ink ink = test_support::FindInk(b, 0);
    EXPECT_EQ(ink.box, (gfx::Rect{1, 1, 11, 8})) << c.style;
    EXPECT_EQ(test_support::FindInk(b, {2, 2, 10, 7}, 0).count, 0) << c.style;
  }
}

TEST(DrawBorderTest, SolidIsAClosedFrame) {
  const gfx::Bitmap b = Bordered(kBorderSolid);
  SaveForViewing(b, "border_solid");
  const Argb grey = 0xFE646464;
  // Unlike the sunken and raised styles, solid has no '?' at the corners, so each edge reads as
  // one unbroken run.
  EXPECT_EQ(Row(b, 1, grey), ".##########.");
  EXPECT_EQ(Row(b, 7, grey), ".##########.");
  EXPECT_EQ(Column(b, 1, grey), ".#######.");
  EXPECT_EQ(Column(b, 10, grey), ".#######.");
}

TEST(DrawBorderTest, DashedLeavesGapsAlongEveryEdge) {
  // The canvas is larger so that every edge is long enough for several dashes.
  gfx::Bitmap b = gfx::Bitmap::create(24, 14);
  {
    gfx::Graphics g(b);
    DrawBorder(g, {1, 1, 22, 12}, kBorderDashed);
  }
  SaveForViewing(b, "border_dashed");
  const Argb black120 = 0x78000000;
  // Counts the places where a dash ends, each '#' followed by '.'.
  auto gaps = [](const std::string& edge) {
    int n = 0;
    for (std::size_t i = 1; i < edge.size(); ++i) n += edge[i] == '.' && edge[i - 1] == '#';
    return n;
  };
  // substr drops the margin pixel at each end, keeping only the 22 or 12 pixels the edge spans.
  const std::string top = Row(b, 1, black120).substr(1, 22);
  const std::string bottom = Row(b, 12, black120).substr(1, 22);
  const std::string left = Column(b, 1, black120).substr(1, 12);
  const std::string right = Column(b, 22, black120).substr(1, 12);
  // Dashes of three pixels with one-pixel gaps.
  EXPECT_EQ(top.substr(0, 8), "###.###.");
  for (const std::string& edge : {top, bottom, left, right}) {
    EXPECT_GE(gaps(edge), 2) << edge;
    // No '?' means every pixel drawn along the edge has the dashed colour.
    EXPECT_EQ(edge.find('?'), std::string::npos) << edge;
  }
}

TEST(DrawBorderTest, AnyOtherStyleIsTheColourOfASolidFrame) {
  // A style outside the named constants is used as the colour itself, here opaque blue, and the
  // colour argument is ignored.
  const gfx::Bitmap b = Bordered(0xFF0000FF, 0xFFFF0000);  // the given colour is not used
  SaveForViewing(b, "border_colour_value");
  EXPECT_EQ(Row(b, 1, 0xFF0000FF), ".##########.");
  EXPECT_EQ(Column(b, 10, 0xFF0000FF), ".#######.");
  EXPECT_EQ(test_support::FindInk(b, {2, 2, 10, 7}, 0).count, 0);
}

TEST(DrawBorderTest, StyleZeroDrawsNothing) {
  EXPECT_EQ(test_support::FindInk(Bordered(kBorderNone, 0xFF0000FF), 0).count, 0);
}

TEST(DrawBorderTest, WidthThickensTheDarkEdgesAndHalvesForTheLightOnes) {
  gfx::Bitmap b = gfx::Bitmap::create(14, 12);
  {
    gfx::Graphics g(b);
    // Width 2 on a border at (2, 2): the dark top edge covers rows 1 and 2, while the light right
    // edge, at half the width, covers only column 11, leaving columns 10 and 12 empty.
    DrawBorder(g, {2, 2, 10, 8}, kBorderSunken, std::nullopt, 2);
  }
  SaveForViewing(b, "border_sunken_width_2");
  // Dark top edge two rows thick, light right edge one column.
  EXPECT_EQ(b.get_pixel(6, 1), kSunkenDark);
  EXPECT_EQ(b.get_pixel(6, 2), kSunkenDark);
  EXPECT_EQ(b.get_pixel(6, 3), 0u);
  EXPECT_EQ(b.get_pixel(11, 5), kLight);
  EXPECT_EQ(b.get_pixel(10, 5), 0u);
  EXPECT_EQ(b.get_pixel(12, 5), 0u);
}

}  // namespace
}  // namespace directui
