// One way from float coordinates to whole pixels for the whole core: values that are not a
// number, or too large for a pixel, cover nothing instead of making the conversion undefined.
#include <limits>

#include <gmock/gmock.h>

#include "directui/core/base/pixel_truncation.h"
#include "directui/core/element/compose.h"
#include "host_fixture.h"

namespace directui::host_testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(WholePixelsTest, TruncatesTowardZeroAndRefusesWhatHasNoPixel) {
  struct Case {
    const char* name;
    RectF area;
    gfx::Rect pixels;
  };
  const Case cases[] = {
      {"plain", {1.9f, 2.1f, 10.7f, 5.5f}, {1, 2, 11, 7}},
      {"negative origin truncates toward zero", {-1.5f, -2.5f, 4, 4}, {-1, -2, 3, 2}},
      {"not a number", {kNaN, 0, 10, 10}, {}},
      {"infinite size", {0, 0, kInf, 10}, {}},
      {"beyond an int", {3e9f, 0, 10, 10}, {}},
      {"far edge beyond an int", {2147483000.0f, 0, 2000, 10}, {}},
      {"far edge below an int", {-2147483000.0f, 0, -2000, 10}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholePixels(c.area), c.pixels) << c.name;
  }
  EXPECT_EQ(PixelOrZero(kNaN), 0);
  EXPECT_EQ(PixelOrZero(-7.9), -7);
  EXPECT_EQ(PixelOrZero(1e12), 0);
}

TEST_F(HostTest, AnElementWithBoundsBeyondAnyPixelHarmsNothing) {
  constexpr gfx::Argb kRed = 0xFFFF0000;
  const RectF wild[] = {{kNaN, 10, 20, 20},
                        {10, 10, kNaN, kNaN},
                        {2147483000.0f, 10, 2000, 20},
                        {10, 10, 3e9f, 3e9f},
                        {-kInf, 10, kInf, 20}};
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  host.SetBackground();
  const gfx::Argb background = Shown(w, 100, 100);
  for (const RectF& bounds : wild) {
    SCOPED_TRACE(::testing::Message() << bounds.x << ", " << bounds.width);
    Probe probe(kRed);
    ASSERT_NE(probe.Create(host.window, bounds), nullptr);
    probe.SetToolTip("tip", true);
    ComposeArea(&host, probe.bounds, nullptr, true);
    host.SetBackground();
    // Moving one coordinate keeps the others as whole pixels, or none.
    probe.Move({.y = 30});
    probe.Move({.x = 40, .y = 40, .width = 20, .height = 20});
    EXPECT_FALSE(probe.canvas.empty());
    EXPECT_EQ(Shown(w, 45, 45), kRed);
    EXPECT_EQ(Shown(w, 100, 100), background);
    probe.Destroy();
  }
}

}  // namespace
}  // namespace directui::host_testing
