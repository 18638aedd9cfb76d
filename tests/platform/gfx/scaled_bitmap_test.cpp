#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/surface_ops.h"

namespace platform::gfx {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;

// Drawing on a bitmap made at a scale is in units: lines of one unit cover `scale` device rows,
// and the half-covered edges a smoothed fill has at scale 1 are whole device pixels at 2.
TEST(ScaledBitmapTest, UnitsCoverScaleDevicePixels) {
  for (double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    const int s = static_cast<int>(scale);
    Bitmap b = Bitmap::create(10, 8, scale);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.width(), 10);
    EXPECT_EQ(b.height(), 8);
    EXPECT_EQ(b.pixel_width(), 10 * s);
    EXPECT_EQ(b.pixel_height(), 8 * s);
    Graphics g(b);
    g.draw_line(Pen{.colour = kBlue}, {0, 7}, {9, 7});
    for (int row = 7 * s; row < 8 * s; ++row) EXPECT_EQ(b.get_pixel(1, row), kBlue) << row;
    EXPECT_EQ(b.get_pixel(1, 7 * s - 1), 0u);
  }
  Bitmap one = Bitmap::create(10, 10);
  Bitmap two = Bitmap::create(10, 10, 2.0);
  for (Bitmap* b : {&one, &two}) {
    Graphics g(*b);
    g.set_smoothing_mode(SmoothingMode::anti_alias);
    g.fill_rectangle(SolidBrush{kRed}, {2, 2, 4, 4});
  }
  // Scale 1: the edge column is half covered, a blur of the edge.
  EXPECT_EQ(AlphaOf(one.get_pixel(2, 4)), 128u);
  // Scale 2: the same edge falls between device pixels: none is half covered.
  EXPECT_EQ(two.get_pixel(4, 8), 0u);
  EXPECT_EQ(two.get_pixel(5, 8), kRed);
  EXPECT_EQ(two.get_pixel(12, 8), kRed);
  EXPECT_EQ(two.get_pixel(13, 8), 0u);
}

// At 1.5 the unit edge 1 falls in the middle of device pixel 1. Clips meeting there must split
// the pixels between them, not share the middle one: painted alone or after its neighbour, an
// area then gives the same pixels.
TEST(ScaledBitmapTest, ClipsMeetingInsideAPixelShareNone) {
  Bitmap b = Bitmap::create(4, 2, 1.5);
  ASSERT_EQ(b.pixel_width(), 6);
  Graphics g(b);
  const auto paint = [&](const RectF& area, Argb colour) {
    g.set_clip(area);
    g.clear(colour);
    g.reset_clip();
  };
  paint({0, 0, 1, 2}, kRed);
  paint({1, 0, 3, 2}, kBlue);
  const auto row = [&] {
    std::vector<Argb> pixels;
    for (int x = 0; x < b.pixel_width(); ++x) pixels.push_back(b.get_pixel(x, 1));
    return pixels;
  };
  const std::vector<Argb> both = row();
  for (Argb p : both) EXPECT_TRUE(p == kRed || p == kBlue) << std::hex << p;
  EXPECT_EQ(both.front(), kRed);
  EXPECT_EQ(both.back(), kBlue);
  // The right area again, alone over a blank: what the left one left stays as it was.
  paint({1, 0, 3, 2}, 0);
  paint({1, 0, 3, 2}, kBlue);
  EXPECT_EQ(row(), both);
  // The left one again changes none of the right one's pixels.
  paint({0, 0, 1, 2}, kRed);
  EXPECT_EQ(row(), both);
}

TEST(ScaledBitmapTest, PicturesAtTheSameScaleLandPixelForPixel) {
  Bitmap source = Bitmap::create(4, 4, 2.0);
  // A one-device-pixel checker no scale-1 picture could hold.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) source.set_pixel(x, y, (x + y) % 2 == 0 ? kRed : kBlue);
  }
  Bitmap target = Bitmap::create(10, 10, 2.0);
  {
    Graphics g(target);
    g.draw_image(source, {3, 3, 4, 4});
    // Only the source's right half, by its whole-unit area.
    g.draw_image(source, {0, 0, 2, 4}, {2, 0, 2, 4});
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(target.get_pixel(6 + x, 6 + y), source.get_pixel(x, y)) << x << "," << y;
    }
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(target.get_pixel(x, y), source.get_pixel(4 + x, y)) << x << "," << y;
    }
  }
  // A copied area and a clone keep the scale and take units.
  Bitmap copy = Bitmap::create(10, 10, 2.0);
  CopyArea(copy, 1, 1, target, {3, 3, 7, 7});
  EXPECT_EQ(copy.get_pixel(2, 2), target.get_pixel(6, 6));
  EXPECT_EQ(copy.get_pixel(3, 2), target.get_pixel(7, 6));
  const Bitmap clone = target.clone_area({3, 3, 7, 7});
  EXPECT_EQ(clone.scale(), 2.0);
  EXPECT_EQ(clone.width(), 4);
  EXPECT_EQ(clone.get_pixel(1, 0), target.get_pixel(7, 6));
}

TEST(ScaledBitmapTest, AScaleOnePictureIsEnlargedWithoutGaps) {
  Bitmap sprite = Bitmap::create(6, 2);
  for (int x = 0; x < 6; ++x) {
    sprite.set_pixel(x, 0, kRed);
    sprite.set_pixel(x, 1, kBlue);
  }
  Bitmap target = Bitmap::create(3, 2, 2.0);
  {
    Graphics g(target);
    g.draw_image(sprite, {0, 0, 3, 2}, {3, 0, 3, 2});
  }
  EXPECT_EQ(target.get_pixel(0, 0), kRed);
  EXPECT_EQ(target.get_pixel(5, 0), kRed);
  EXPECT_EQ(target.get_pixel(0, 3), kBlue);
  EXPECT_EQ(target.get_pixel(5, 3), kBlue);
}

// A picture drawn for 2 on a bitmap at 1.5 is made smaller with a filter that averages: a
// one-pixel checker turns into its mixture, not into a pattern of picked pixels.
TEST(ScaledBitmapTest, APictureForMorePixelsIsMadeSmallerByAveraging) {
  Bitmap source = Bitmap::create(8, 8, 2.0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) source.set_pixel(x, y, (x + y) % 2 == 0 ? kRed : kBlue);
  }
  Bitmap target = Bitmap::create(8, 8, 1.5);
  {
    Graphics g(target);
    g.draw_image(source, {0, 0, 8, 8});
  }
  int picked = 0;
  for (int y = 2; y < 10; ++y) {
    for (int x = 2; x < 10; ++x) {
      const Argb c = target.get_pixel(x, y);
      picked += c == kRed || c == kBlue ? 1 : 0;
    }
  }
  EXPECT_EQ(picked, 0);
}

}  // namespace
}  // namespace platform::gfx
