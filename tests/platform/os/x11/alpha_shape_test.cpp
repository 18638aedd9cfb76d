/*
 * Checks that RectsFromAlpha turns a pixel buffer's alpha into rectangles. Pixels with alpha 0x80
 * or more are kept, and alpha 0x7F or less is cut. Each run of kept pixels in a row becomes a
 * rectangle, and identical adjacent rows merge into one taller band. The Pixels helper builds
 * buffers from character art.
 */
#include <gmock/gmock.h>

#include <vector>

#include "platform/os/x11/window_shape.h"

namespace {

using platform::os::PixelView;
using platform::os::Rect;
using platform::os::x11::RectsFromAlpha;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kOpaque = 0xFF102030;
constexpr std::uint32_t kHalf = 0x80404040;   // half opaque: kept
constexpr std::uint32_t kFaint = 0x7F3F3F3F;  // just under half, a shadow's or soft edge's: cut

// Rows of '#' (opaque), '=' (half opaque), '.' (alpha 0) and '+' (faint), in rows `stride`
// pixels apart.
std::vector<std::uint32_t> Pixels(const std::vector<const char*>& rows, int stride) {
  // The buffer starts fully opaque, so any stride padding past a row's characters is opaque and
  // only the view's width can keep it out.
  std::vector<std::uint32_t> pixels(rows.size() * static_cast<std::size_t>(stride), kOpaque);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (int x = 0; rows[y][x] != '\0'; ++x) {
      const char c = rows[y][x];
      // Any character other than '#', '=' or '+' becomes alpha 0.
      pixels[y * stride + x] = c == '#'   ? kOpaque
                               : c == '=' ? kHalf
                               : c == '+' ? kFaint
                                          : 0x00FFFFFF;
    }
  }
  return pixels;
}

TEST(RectsFromAlphaTest, IdenticalRowsShareABandAndRunsSplitIt) {
  const std::vector<const char*> rows{
      "........",  //
      "..####..",  //
      "..####..",  //
      ".##.+=#.",  //
      "..####..",  //
      "........",
  };
  // Each row is padded to 10 pixels of opaque colour that must not count.
  const std::vector<std::uint32_t> pixels = Pixels(rows, 10);
  // Width 8 with a stride of 40 bytes is 10 pixels a row, so the opaque pixels at x 8 and 9 lie
  // outside. Rows 1 and 2 merge into {2,1,6,3}. In row 3, '.' at x 3 splits the runs, '+' at x 4
  // is cut and '=' at x 5 is kept, giving {1,3,3,4} and {5,3,7,4}. Row 4 matches rows 1–2 but is
  // not adjacent to them, so it gets its own band.
  EXPECT_THAT(RectsFromAlpha(PixelView{pixels.data(), 8, 6, 40}),
              ElementsAre(Rect{2, 1, 6, 3}, Rect{1, 3, 3, 4}, Rect{5, 3, 7, 4}, Rect{2, 4, 6, 5}));
}

TEST(RectsFromAlphaTest, RunsReachingTheEdgesAreKept) {
  const std::vector<const char*> rows{"####", "#..#", "####"};
  const std::vector<std::uint32_t> pixels = Pixels(rows, 4);
  EXPECT_THAT(RectsFromAlpha(PixelView{pixels.data(), 4, 3, 16}),
              ElementsAre(Rect{0, 0, 4, 1}, Rect{0, 1, 1, 2}, Rect{3, 1, 4, 2}, Rect{0, 2, 4, 3}));
}

TEST(RectsFromAlphaTest, NothingAtLeastHalfOpaqueOrNoPixelsGiveNoRectangles) {
  const std::vector<const char*> rows{"..+.", "+..."};
  const std::vector<std::uint32_t> clear = Pixels(rows, 4);
  EXPECT_THAT(RectsFromAlpha(PixelView{clear.data(), 4, 2, 16}), IsEmpty());
  EXPECT_THAT(RectsFromAlpha(PixelView{}), IsEmpty());
  // A stride of 8 bytes holds only 2 of the 4 pixels in a row.
  EXPECT_THAT(RectsFromAlpha(PixelView{clear.data(), 4, 2, 8}), IsEmpty())
      << "a stride shorter than a row is refused";
}

}  // namespace
