// Background rendering: window shape, frame lines, drop shadow, pictures and their average
// colour, skins, size changes and the fade-in.
#include <gmock/gmock.h>

#include "directui/core/drawing/average_colour.h"
#include "directui/core/host/window_shape.h"
#include "host_fixture.h"

namespace directui::host_testing {
namespace {

// Checks how a Host builds and shows its window background. Each case attaches a Host to a fresh
// fixture window with chosen options, where Attach must return 1. It then reads back the host's
// offscreen surface, the pixels the display shows, or the window's region. Changing a host field
// directly only takes effect after SetBackground renders again. Parametrised suites cover the
// shadow rings per frame style and the picture placement per image mode. Later cases cover renders
// that reenter: paint routines and prerender messages that move or release elements, and fade-in
// steps driven by Advance.
constexpr gfx::Argb kRed = 0xFFFF0000;
constexpr gfx::Argb kBlue = 0xFF0000FF;

// A missing region counts as the whole window. Otherwise the point must lie in some rectangle,
// with left and top inclusive and right and bottom exclusive, so (378, 100) falls outside a
// rectangle that ends at 378.
bool ShapeHas(const std::optional<std::vector<os::Rect>>& shape, int x, int y) {
  if (!shape) return true;
  for (const os::Rect& r : *shape) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

// Colours compared as shown: an opaque background is drawn at alpha 254, which costs a step of
// rounding.
void ExpectRgbNear(gfx::Argb shown, std::uint32_t rgb) {
  // Alpha is deliberately left out, so pixels stored at alpha 254 still match an opaque
  // expectation.
  EXPECT_NEAR(RedOf(shown), RedOf(rgb), 1);
  EXPECT_NEAR(GreenOf(shown), GreenOf(rgb), 1);
  EXPECT_NEAR(BlueOf(shown), BlueOf(rgb), 1);
}

// Reads the host's offscreen surface rather than what the display shows, so it sees rendered alpha
// directly.
int AlphaAt(const Host& host, int x, int y) {
  return AlphaOf(host.offscreen.get_pixel(x, y));
}

// The region sits 6 pixels in from the window's top-left and has corners of radius 5. Columns 5
// and 378 therefore fall outside it, the corner pixel (6, 6) is cut, and (8, 8) is already inside.
TEST_F(HostTest, OrdinaryWindowIsCutToItsRoundedShape) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  const auto shape = desktop.window_region(w);
  ASSERT_TRUE(shape.has_value());
  EXPECT_EQ(*shape, RoundRectShape(6, 6, 378, 338, 5));
  EXPECT_TRUE(ShapeHas(shape, 6, 100));
  EXPECT_TRUE(ShapeHas(shape, 377, 337 - 5));
  EXPECT_FALSE(ShapeHas(shape, 5, 100));
  EXPECT_FALSE(ShapeHas(shape, 378, 100));
  EXPECT_FALSE(ShapeHas(shape, 6, 6));  // the corner is cut
  EXPECT_TRUE(ShapeHas(shape, 8, 8));

  desktop.show_window(w, os::SW_MAXIMIZE);
  ASSERT_TRUE(desktop.is_zoomed(w));
  // Maximised, the inset on the top-left drops to 5, and the region ends 4 pixels short of the
  // 1934 × 1054 maximised size.
  EXPECT_EQ(desktop.window_region(w), RoundRectShape(5, 5, 1934 - 4, 1054 - 4, 5));
}

TEST_F(HostTest, SquareFrameStyleKeepsSquareShapeAndLines) {
  Host square;
  const os::Window w = MakeWindow();
  ASSERT_EQ(square.Attach(desktop, w, {.caption_flags = 0, .frame_style = 0}), 1);
  // Frame style 0 gives one plain rectangle with the same bounds, and no rounded corners.
  EXPECT_EQ(desktop.window_region(w), (std::vector<os::Rect>{{6, 6, 378, 338}}));
  // The outer frame line reaches into the corner: 0x60 at 204 over black.
  EXPECT_NEAR(RedOf(square.offscreen.get_pixel(6, 6)), 0x60 * 204 / 255, 3);
  // The clip starts at 7, leaving row and column 6, where the frame line lies, outside it.
  EXPECT_EQ(square.clip_region, gfx::Region::from_rect({7, 7, kWidth - 6, kHeight - 6}));

  Host rounded;
  const os::Window v = MakeWindow();
  ASSERT_EQ(rounded.Attach(desktop, v, {.caption_flags = 0}), 1);
  // The rounded default leaves the corner transparent while the edge further down is drawn, and
  // its clip rounds with radius 3.
  EXPECT_EQ(AlphaAt(rounded, 6, 6), 0);
  EXPECT_NE(AlphaAt(rounded, 6, 100), 0);
  EXPECT_EQ(rounded.clip_region, gfx::Region::round_rect(7, 7, kWidth - 6, kHeight - 6, 3, 3));
}

// The name becomes the test suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct ShadowCase {
  const char* name;
  int frame_style;
  bool corner_shaded;  // whether the innermost ring reaches its rectangle's corner pixel
};

class ShadowTest : public HostTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, FourRingsFadeOutwards) {
  const ShadowCase& c = GetParam();
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w,
                        {.caption_flags = 0, .window_alpha = 255, .frame_style = c.frame_style}),
            1);
  EXPECT_FALSE(desktop.window_region(w).has_value());  // a layered window is shaped by alpha
  // Ring 1 on the content edge at alpha 45, then 25, 10 and 5 one pixel further out each.
  const int expected[] = {45, 25, 10, 5};
  // Ring i sits at column or row 5 - i, so ring 0 is at 5 and the faintest, ring 3, is at 2.
  // Column 1 lies beyond every ring and must be fully transparent.
  for (int ring = 0; ring < 4; ++ring) {
    EXPECT_NEAR(AlphaAt(host, 5 - ring, 150), expected[ring], 2) << "left ring " << ring;
    EXPECT_NEAR(AlphaAt(host, 150, 5 - ring), expected[ring], 2) << "top ring " << ring;
  }
  EXPECT_EQ(AlphaAt(host, 1, 150), 0);
  // (5, 5) is where the innermost left and top rings meet: above 20 for the square style, at most
  // 20 for the rounded one.
  EXPECT_EQ(AlphaAt(host, 5, 5) > 20, c.corner_shaded);
  // Shadow in the given colour.
  host.SetShadowColour(0x0000FF);
  host.SetBackground();
  // pixels() counts 32-bit pixels while stride() counts bytes, hence row 150 times stride / 4,
  // plus column 5.
  EXPECT_EQ(
      RedOf(gfx::Unpremultiply(host.offscreen.pixels()[150 * host.offscreen.stride() / 4 + 5])),
      255);
}

// Square style 0 shades the corner pixel; rounded style 7 does not.
INSTANTIATE_TEST_SUITE_P(Render, ShadowTest,
                         ::testing::Values(ShadowCase{"Square", 0, true},
                                           ShadowCase{"Rounded", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, PictureGivesTheBackgroundItsAverageColour) {
  const std::vector<std::uint8_t> png = TwoColourPng(100, 50, kRed, kBlue);
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.background_image = png, .caption_flags = 0}), 1);
  // Half 255 red, half 255 blue: 127 each, red in the lowest byte.
  EXPECT_EQ(host.background_colour, 0x7F007Fu);
  host.SetBackground();
  // Away from the picture, the window shows the averaged colour.
  ExpectRgbNear(Shown(w, 300, 300), 0x7F007F);
  EXPECT_EQ(Shown(w, 10, 10) & 0xFFFFFF, 0xFF0000u);  // the picture at its size at (5, 5)
  // Its bottom edge melts into the background colour.
  EXPECT_NE(Shown(w, 20, 54) & 0xFFFFFF, 0xFF0000u);

  // A background colour given at attach wins over the picture's average.
  Host given;
  const os::Window v = MakeWindow();
  ASSERT_EQ(
      given.Attach(desktop, v,
                   {.background_image = png, .background_colour = 0x00FF00, .caption_flags = 0}),
      1);
  EXPECT_EQ(given.background_colour, 0x00FF00u);
  given.SetBackground();
  ExpectRgbNear(Shown(v, 300, 300), 0x00FF00);

  // Bytes that are no picture leave no picture and colour 0.
  const std::vector<std::uint8_t> junk{1, 2, 3, 4};
  given.SetBackground(junk);
  EXPECT_EQ(given.background_image, nullptr);
  EXPECT_EQ(given.background_colour, 0u);
  // A null image averages to 0 as well.
  EXPECT_EQ(AverageImageColour(nullptr), 0u);
}

struct ImageModeCase {
  const char* name;
  // Going by the case names below: 0 is natural size at the content corner, 1 stretched, 2
  // centred, and 3 draws no picture.
  int mode;
  int x, y;           // a point of the window
  std::uint32_t rgb;  // what it shows
  int tolerance = 1;
};

class ImageModeTest : public HostTest, public ::testing::WithParamInterface<ImageModeCase> {};

// Reads the offscreen surface straight after Attach, so the first render alone must place the
// picture.
TEST_P(ImageModeTest, PicturePlacement) {
  const ImageModeCase& c = GetParam();
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w,
                        {.background_image = TwoColourPng(100, 50, kRed, kBlue),
                         .background_colour = 0x00FF00,
                         .caption_flags = 0,
                         .image_mode = c.mode}),
            1);
  const gfx::Argb shown = host.offscreen.get_pixel(c.x, c.y);
  // For CentredMiddle, 0xB549 is green 181 and blue 73. That is 0.51 × 0.56 ≈ 29 % of 255 blue,
  // with the remaining 71 % green. The tolerance of 4 absorbs the rounding of two band factors.
  EXPECT_NEAR(RedOf(shown), RedOf(c.rgb), c.tolerance);
  EXPECT_NEAR(GreenOf(shown), GreenOf(c.rgb), c.tolerance);
  EXPECT_NEAR(BlueOf(shown), BlueOf(c.rgb), c.tolerance);
}

// Centred, the picture spans (141, 146) to (241, 196) and melts in on every edge. The side
// bands are a hundred pixels wide across a picture of 101, so at x 191 the left band lets
// 51 % through and the right one 56 % of that: 29 % blue over the green colour.
INSTANTIATE_TEST_SUITE_P(
    Render, ImageModeTest,
    ::testing::Values(ImageModeCase{"StretchedReachesTheFarCorner", 1, 370, 330, 0xFF},
                      ImageModeCase{"StretchedStartsAtTheContentCorner", 1, 8, 100, 0xFF0000},
                      ImageModeCase{"CentredMiddle", 2, 191, 171, 0xB549, 4},
                      ImageModeCase{"CentredLeftEdgeMelts", 2, 141, 171, 0xFF00, 5},
                      ImageModeCase{"CentredOutside", 2, 100, 171, 0xFF00},
                      ImageModeCase{"NaturalSizeCorner", 0, 10, 10, 0xFF0000},
                      ImageModeCase{"NaturalSizeOutside", 0, 110, 10, 0xFF00},
                      ImageModeCase{"OtherModesDrawNoPicture", 3, 10, 10, 0xFF00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, LayeredBackgroundTakesTheWindowAlpha) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w,
                        {.background_image = TwoColourPng(100, 50, kRed, kBlue),
                         .caption_flags = 0,
                         .window_alpha = 128}),
            1);
  // Picture and colour both take alpha 128. Unpremultiplying the picture pixel below gives back
  // pure red, so the alpha scales the colour without shifting its hue.
  EXPECT_NEAR(AlphaAt(host, 10, 10), 128, 1);    // the picture
  EXPECT_NEAR(AlphaAt(host, 200, 200), 128, 1);  // the colour
  ExpectRgbNear(gfx::Unpremultiply(host.offscreen.pixels()[10 * host.offscreen.stride() / 4 + 10]),
                0xFF0000);
}

TEST_F(HostTest, SkinWithoutCentreIsThePictureAtItsSize) {
  const std::vector<std::uint8_t> png = TwoColourPng(100, 50, kRed, kBlue);
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w,
                        {.background_image = png,
                         .caption_flags = 0,
                         .frame_style = 1,
                         .nine_grid_centre = os::Rect{}}),
            1);
  EXPECT_EQ(host.offscreen.get_pixel(0, 0), kRed);  // no clip: the very corner is drawn
  EXPECT_EQ(host.offscreen.get_pixel(99, 49), kBlue);
  EXPECT_EQ(AlphaAt(host, 150, 150), 0);  // nothing beyond the picture
  EXPECT_EQ(AlphaAt(host, 6, 200), 0);    // no frame lines
  EXPECT_FALSE(desktop.window_region(w).has_value());
  EXPECT_FALSE(host.clip_region.has_value());

  // With a centre the picture covers the window in nine pieces.
  host.nine_grid_centre = {10, 10, 90, 40};
  // With a centre of (10, 10) to (90, 40), the window's far bottom corners take the picture's red
  // and blue corner colours.
  host.SetBackground();
  EXPECT_EQ(host.offscreen.get_pixel(0, kHeight - 1), kRed);
  EXPECT_EQ(host.offscreen.get_pixel(kWidth - 1, kHeight - 1), kBlue);
}

TEST_F(HostTest, SkinSourceLendsItsPictureAndColour) {
  const std::vector<std::uint8_t> png = TwoColourPng(100, 50, kRed, kBlue);
  Host lender;
  const os::Window a = MakeWindow();
  ASSERT_EQ(lender.Attach(desktop, a, {.background_image = png, .caption_flags = 0}), 1);
  Host borrower;
  const os::Window b = MakeWindow();
  ASSERT_EQ(borrower.Attach(desktop, b, {.caption_flags = 0, .skin_source_window = a}), 1);
  // The borrower takes the lender's 0x7F007F average and draws its red corner at (10, 10), yet its
  // own background_image stays null.
  EXPECT_EQ(borrower.background_colour, 0x7F007Fu);
  EXPECT_EQ(borrower.background_image, nullptr);  // still the lender's
  EXPECT_EQ(borrower.offscreen.get_pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(HostTest, PaintRoutineDrawsBetweenBackgroundAndElements) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  Probe probe(kRed);
  ASSERT_NE(probe.Create(host.window, MakeRectF(50, 50, 20, 20)), nullptr);
  std::vector<RoutineArg> call;
  host.SetPaintHandler([&](RoutineArg window, RoutineArg graphics, RoutineArg wd, RoutineArg ht) {
    call = {window, wd, ht};
    // The surface arrives as an integer argument and is cast back to a graphics pointer.
    reinterpret_cast<gfx::Graphics*>(graphics)->clear(0xFF00FF00);
  });
  host.SetBackground();
  // The routine receives the window, then the width and height, in that order.
  EXPECT_THAT(call, ::testing::ElementsAre(os::window_to_param(w), kWidth, kHeight));
  EXPECT_EQ(Shown(w, 55, 55), kRed);
  ExpectRgbNear(Shown(w, 200, 200), 0x00FF00);
}

// An element that, when the host asks it to prerender, runs what the test gives it.
class Prerendering : public Probe {
 public:
  using Probe::Probe;
  // Runs the hook for EXM_PRERENDER and returns -1. Every other message, and a prerender with no
  // hook set, goes on to Probe.
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override {
    if (message == EXM_PRERENDER && on_prerender) {
      // A copy, and nothing after it: the call may release this very element.
      const std::function<void()> run = on_prerender;
      run();
      return -1;
    }
    return Probe::HandleMessage(element, message, wparam, lparam);
  }
  // Empty by default, so the element behaves as a plain Probe until a test sets it.
  std::function<void()> on_prerender;
};

TEST_F(HostTest, AnElementMovedDuringARenderIsComposedAfterIt) {
  // The render holds the busy flag further up the stack: the move may not wait for it.
  enum class From { prerender, paint_routine };
  for (const From from : {From::prerender, From::paint_routine}) {
    SCOPED_TRACE(from == From::prerender ? "prerender" : "paint routine");
    Host host;
    const os::Window w = MakeWindow();
    ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
    Probe moved(kRed);
    Prerendering asker(kBlue);
    ASSERT_NE(moved.Create(host.window, MakeRectF(50, 50, 20, 20)), nullptr);
    ASSERT_NE(asker.Create(host.window, MakeRectF(200, 200, 20, 20)), nullptr);
    // Moves only from x 50, so a second prerender or paint call within the same render does not
    // move it again.
    const auto move = [&] {
      if (moved.bounds.x == 50) moved.Move({.x = 100});
    };
    if (from == From::prerender) {
      asker.on_prerender = move;
    } else {
      host.SetPaintHandler([&](RoutineArg, RoutineArg, RoutineArg, RoutineArg) { move(); });
    }
    // Afterwards busy is 0, the probe stands at x 100, its old place is no longer red and
    // deferred_areas is empty: the area deferred during the render was composed once the render
    // ended.
    EXPECT_EQ(host.SetBackground(), 1);
    EXPECT_EQ(host.busy, 0);
    EXPECT_EQ(moved.bounds.x, 100);
    EXPECT_EQ(Shown(w, 105, 55), kRed);
    EXPECT_NE(Shown(w, 55, 55), kRed);
    EXPECT_EQ(Shown(w, 205, 205), kBlue);
    EXPECT_TRUE(host.deferred_areas.empty());
    // Each round's window is destroyed before the next round makes another.
    desktop.destroy_window(w);
  }
}

TEST_F(HostTest, AnElementReleasedByItsOwnPrerenderLeavesTheOthersDrawn) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  auto doomed = std::make_unique<Prerendering>(kBlue);
  Probe after(kRed);
  ASSERT_NE(doomed->Create(host.window, MakeRectF(50, 50, 20, 20)), nullptr);
  ASSERT_NE(after.Create(host.window, MakeRectF(100, 50, 20, 20)), nullptr);
  // The hook destroys the element in the middle of its own prerender; the copy taken in
  // HandleMessage keeps the running function alive.
  doomed->on_prerender = [&] { doomed.reset(); };
  EXPECT_EQ(host.SetBackground(), 1);
  Pump();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(Shown(w, 105, 55), kRed);
  EXPECT_NE(Shown(w, 55, 55), kBlue);
  // The released element leaves the list of roots, so the remaining probe is now first.
  EXPECT_EQ(host.first_root, &after);
}

TEST_F(HostTest, SizeMessagesRenderOnlyForANewSize) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  int renders = 0;
  std::vector<RoutineArg> sized;
  host.SetPaintHandler([&] { ++renders; });
  host.SetSizeHandler([&](RoutineArg, RoutineArg wd, RoutineArg ht) { sized = {wd, ht}; });
  const int presents = display.window(w)->presents;
  // A minimise, then a restore to the size the window already has, must cause no render, no size
  // call and no present.
  desktop.send_message(w, os::WM_SIZE, os::SIZE_MINIMIZED, os::make_lparam(10, 10));
  desktop.send_message(w, os::WM_SIZE, os::SIZE_RESTORED, os::make_lparam(kWidth, kHeight));
  EXPECT_EQ(renders, 0);
  EXPECT_TRUE(sized.empty());
  EXPECT_EQ(display.window(w)->presents, presents);

  // Only a real change to 400 × 300 renders, once, and resizes both the offscreen and background
  // surfaces.
  desktop.move_window(w, {50, 50, 450, 350});
  EXPECT_EQ(renders, 1);
  EXPECT_THAT(sized, ::testing::ElementsAre(400, 300));
  EXPECT_EQ(host.offscreen.width(), 400);
  EXPECT_EQ(host.background.height(), 300);
  EXPECT_EQ(desktop.window_region(w), RoundRectShape(6, 6, 395, 295, 5));
  EXPECT_GT(display.window(w)->presents, presents);
}

TEST_F(HostTest, FadeInBlendsTheNewPictureInFiveSteps) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.background_colour = 0x000000, .caption_flags = 0}), 1);
  host.SetBackground();
  const auto raw = [&] { return display.window_pixels(w).at(100, 100); };
  // Black background stored at alpha 254.
  ASSERT_EQ(raw(), 0xFE000000u);
  host.SetBackground(std::nullopt, 0xFFFFFF, kBackgroundFadeIn);
  EXPECT_EQ(host.busy, 1);
  EXPECT_EQ(raw(), 0xFE000000u);  // nothing shown before the first step

  // Each step blends the new picture (254 in every channel) over what the window shows.
  double shown = 0;
  // Traced from black: at alpha 51 the expected value is 254 × 51 / 255 ≈ 50.8. At 102 it is about
  // 51 + 203 × 102 / 255 ≈ 132. Each step builds on what was actually shown, not on an ideal
  // value.
  for (int alpha : {51, 102, 153, 204, 255}) {
    Advance(50);
    const double expected = shown + (254 - shown) * alpha / 255.0;
    shown = static_cast<double>(raw() & 0xFF);
    EXPECT_NEAR(shown, expected, 1) << "alpha " << alpha;
    EXPECT_EQ(host.fade_alpha, alpha);
    // The host stays busy until the final step reaches 255.
    EXPECT_EQ(host.busy, alpha < 255 ? 1 : 0);
  }
  EXPECT_EQ(raw(), 0xFEFEFEFEu);
  EXPECT_TRUE(host.fade.empty());
  const int presents = display.window(w)->presents;
  Advance(200);
  EXPECT_EQ(display.window(w)->presents, presents);  // the timer is gone
}

TEST_F(HostTest, LayeredFadeInShowsEachStepOneTickLate) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w,
                        {.background_colour = 0x000000, .caption_flags = 0, .window_alpha = 255}),
            1);
  host.SetBackground(std::nullopt, 0xFFFFFF, kBackgroundFadeIn);
  // Clears the frames recorded so far, so only the fade's own frames are counted.
  display.clear_layered_frames(w);
  for (int tick = 0; tick < 5; ++tick) Advance(50);
  const auto frames = display.layered_frames(w);
  // One frame per tick from the fade surface, then the finished picture.
  ASSERT_EQ(frames.size(), 6u);
  std::vector<int> reds;
  for (const auto& frame : frames)
    reds.push_back(static_cast<int>(frame.pixels.at(100, 100) & 0xFF));
  EXPECT_EQ(reds.front(), 0);  // the old picture
  // Each frame must be strictly brighter than the one before.
  for (std::size_t i = 1; i < reds.size(); ++i) EXPECT_GT(reds[i], reds[i - 1]) << i;
  EXPECT_EQ(reds.back(), 254);
  EXPECT_EQ(host.busy, 0);
}

TEST_F(HostTest, CloseHidesAndEndsTheWindow) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.caption_flags = 0}), 1);
  // WM_CLOSE destroys the window and detaches the host.
  desktop.send_message(w, os::WM_CLOSE, 0, 0);
  EXPECT_FALSE(desktop.is_window(w));
  EXPECT_FALSE(host.attached());
}

TEST_F(HostTest, PaintMessageCopiesTheInvalidArea) {
  Host host;
  const os::Window w = MakeWindow();
  ASSERT_EQ(host.Attach(desktop, w, {.background_colour = 0xFF, .caption_flags = 0}), 1);
  // Renders the blue background quietly first, so the paint below is the only new present.
  host.SetBackground(std::nullopt, std::nullopt, kBackgroundQuiet);
  const int presents = display.window(w)->presents;
  desktop.invalidate_rect(w, os::Rect{10, 10, 60, 60});
  desktop.update_window(w);
  EXPECT_EQ(display.window(w)->presents, presents + 1);
  // After update_window the update rectangle is empty: width 0 or less.
  EXPECT_TRUE(desktop.update_rect(w).right <= desktop.update_rect(w).left);
  // 0xFF was given with red in its lowest byte, and shows as 0xFF0000 in the order the checks use.
  ExpectRgbNear(Shown(w, 30, 30), 0xFF0000);
}

}  // namespace
}  // namespace directui::host_testing
