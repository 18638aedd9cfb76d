// Pictures drawn at 1 and at 2 pixels a unit: the nearest is taken for a screen's scale, and
// the one at 2 takes the place of the one at 1, unit for unit, with its own pixels.
#include <gtest/gtest.h>

#include <vector>

#include "directui/core/drawing/image_bytes.h"
#include "resources/pictures.h"

namespace directui {
namespace {

namespace gfx = platform::gfx;

TEST(ScaledPictureTest, TheNearestPictureIsTakenForTheScale) {
  const std::vector<std::uint8_t> one{1};
  const std::vector<std::uint8_t> two{2};
  struct Case {
    double scale;
    int picked;
    double picture_scale;
  };
  for (const Case& c : {Case{1.0, 1, 1.0}, Case{1.25, 1, 1.0}, Case{1.5, 2, 2.0}, Case{2.0, 2, 2.0},
                        Case{3.0, 2, 2.0}, Case{4.0, 2, 2.0}}) {
    SCOPED_TRACE(c.scale);
    const ScaledPictureBytes picked = NearestPicture(one, two, c.scale);
    ASSERT_EQ(picked.bytes.size(), 1u);
    EXPECT_EQ(picked.bytes[0], c.picked);
    EXPECT_EQ(picked.scale, c.picture_scale);
  }
  // Without a picture at 2 the one at 1 serves every scale.
  EXPECT_EQ(NearestPicture(one, {}, 2.0).bytes[0], 1);
}

TEST(ScaledPictureTest, TheCaptionStripAtTwoHasTheUnitsOfTheOneAtOneAndTwiceThePixels) {
  const ImagePtr at_one = LoadImageFromBytes(resources::CaptionButtons(), {.add_signature = true});
  const ImagePtr at_two =
      LoadImageFromBytes(resources::CaptionButtons2x(), {.add_signature = true, .scale = 2.0});
  ASSERT_TRUE(at_one);
  ASSERT_TRUE(at_two);
  EXPECT_EQ(GetImageWidth(at_two.get()), GetImageWidth(at_one.get()));
  EXPECT_EQ(GetImageHeight(at_two.get()), GetImageHeight(at_one.get()));
  const gfx::Bitmap& one = at_one->bitmap();
  const gfx::Bitmap& two = at_two->bitmap();
  EXPECT_EQ(two.pixel_width(), 2 * one.pixel_width());
  EXPECT_EQ(two.pixel_height(), 2 * one.pixel_height());
  // Drawn for its pixels: not the picture at 1 with each pixel doubled.
  int differing_pairs = 0;
  for (int y = 0; y < two.pixel_height(); ++y) {
    for (int x = 0; x + 1 < two.pixel_width(); x += 2) {
      differing_pairs += two.get_pixel(x, y) != two.get_pixel(x + 1, y) ? 1 : 0;
    }
  }
  EXPECT_GT(differing_pairs, 100);
}

}  // namespace
}  // namespace directui
