// The picture on a real host: animation timing on the element's timer, placements, image
// changes, icons and undecodable bytes.
#include "directui/controls/picture.h"

#include <gif_lib.h>
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "directui/core/host/window_icons.h"
#include "support/control_fixture.h"

namespace directui::controls_testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Palette entries 0 to 3 of SolidFramesGif are red, green, blue and white, so these colours name
// the frames.
constexpr gfx::Argb kRed = 0xFFFF0000;
constexpr gfx::Argb kGreen = 0xFF00FF00;
constexpr gfx::Argb kBlue = 0xFF0000FF;
constexpr gfx::Argb kWhite = 0xFFFFFFFF;

// A 4 x 4 GIF, one colour per frame: red, green, blue, ... with the given delays.
Bytes SolidFramesGif(const std::vector<int>& delays) {
  Bytes out;
  int error = 0;
  // giflib writes through the callback, which appends each chunk to out through UserData and
  // returns n to report that all of it was taken.
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* bytes = static_cast<Bytes*>(g->UserData);
        bytes->insert(bytes->end(), data, data + n);
        return n;
      },
      &error);
  // Marks the output as GIF89, the version whose graphics control extensions carry the frame
  // delays.
  EGifSetGifVersion(gif, true);
  GifColorType colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // A 4 x 4 screen with 2 bits of colour resolution, background index 0, and the four-colour map
  // as the global palette.
  EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
  for (std::size_t i = 0; i < delays.size(); ++i) {
    // The delay is in GIF hundredths of a second, so 5 means 50 ms. There is no transparency and
    // no stated disposal.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delays[i], NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&control, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    // Each frame covers the whole screen, is not interlaced, and uses the global map.
    EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
    // Frame i is filled with index i % 4, so frames run red, green, blue, white, and then repeat.
    std::vector<GifPixelType> row(4, static_cast<GifPixelType>(i % 4));
    for (int y = 0; y < 4; ++y) EGifPutLine(gif, row.data(), 4);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes SolidPng(int width, int height, gfx::Argb colour) {
  return TwoColourPng(width, height, colour, colour);
}

// 20 x 20: a green frame two pixels wide round white.
Bytes FramedPng() {
  gfx::Bitmap b = gfx::Bitmap::create(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The outer two rows and columns on each side are green.
      const bool edge = x < 2 || y < 2 || x >= 18 || y >= 18;
      b.set_pixel(x, y, edge ? kGreen : kWhite);
    }
  }
  return PngOf(b);
}

// Compares red, green and blue within the tolerance and ignores alpha: (253, 2, 0) is near kRed at
// the default of 3.
bool Near(gfx::Argb a, gfx::Argb b, int tolerance = 3) {
  return std::abs(RedOf(a) - RedOf(b)) <= tolerance &&
         std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

class PictureTest : public ControlTest {
 protected:
  struct Tick {
    long long ms;
    gfx::Argb shown;
  };

  // Notes every timer tick the picture gets, with what the window shows afterwards.
  void WatchTicks(Picture& picture, int x, int y) {
    picture.BindEvent(os::WM_TIMER, [this, x, y] { ticks.push_back({Ms(clock), At(x, y)}); });
  }

  // Each tick's time as an offset from since, so the expected lists are offsets from creation.
  std::vector<long long> TickTimes(long long since) const {
    std::vector<long long> times;
    for (const Tick& t : ticks) times.push_back(t.ms - since);
    return times;
  }

  std::vector<Tick> ticks;
};

struct AnimationCase {
  const char* name;
  int fix_zero_delays;
  std::vector<long long> tick_times;  // ms after the first paint
};

void PrintTo(const AnimationCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureAnimationTest : public PictureTest,
                             public ::testing::WithParamInterface<AnimationCase> {};

// Delays 0, 5, 0: each frame stays for its own delay, a zero one for 100 ms when zero delays are
// fixed, else for the shortest time a timer can wait (1 ms here).
TEST_P(PictureAnimationTest, FramesStayForTheirOwnDelaysAndLoop) {
  const AnimationCase& c = GetParam();
  Attach();
  Picture picture;
  const long long start = Ms(clock);
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidFramesGif({0, 5, 0}),
                           {.playing = 1, .fix_zero_delays = c.fix_zero_delays}),
            nullptr);
  // The three GIF frames are decoded at creation.
  EXPECT_EQ(picture.frame_count, 3);
  Pump();
  EXPECT_TRUE(Near(At(60, 60), kRed));
  WatchTicks(picture, 60, 60);
  // Runs the clock up to the last expected tick.
  Run(static_cast<int>(c.tick_times.back()));

  EXPECT_EQ(TickTimes(start), c.tick_times);
  // Tick i moves on to frame (i + 1) % 3, so the first tick shows green.
  const std::vector<gfx::Argb> cycle{kGreen, kBlue, kRed};
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_TRUE(Near(ticks[i].shown, cycle[i % 3])) << "tick " << i;
  }
}

// With fixed zeros, the delays 0, 5, 0 last 100, 50 and 100 ms: ticks at 100, 150, 250, and then
// the same again from 250. Without the fix, each zero lasts 1 ms while the 5 still lasts 50: 1,
// 51, 52, and so on.
INSTANTIATE_TEST_SUITE_P(
    Delays, PictureAnimationTest,
    ::testing::Values(AnimationCase{"fixed", 1, {100, 150, 250, 350, 400, 500}},
                      AnimationCase{"zero", 0, {1, 51, 52, 53, 103, 104}}),
    [](const auto& info) { return info.param.name; });

// The first frame's delay of 10 is 100 ms, so the one tick comes at 100 and the picture stays red.
TEST_F(PictureTest, NotPlayingShowsFrameOneTicksOnceAndResumesFromFrameOne) {
  Attach();
  Picture picture;
  const long long start = Ms(clock);
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidFramesGif({10, 20, 30}), {.playing = 0}),
            nullptr);
  WatchTicks(picture, 60, 60);
  Run(1000);
  // One tick, which finds the picture not playing and stops the timer.
  EXPECT_EQ(TickTimes(start), std::vector<long long>{100});
  EXPECT_TRUE(Near(At(60, 60), kRed));

  ticks.clear();
  const long long resumed = Ms(clock);
  // Resuming starts again from frame 1, which is still red. The next ticks come after frame 1's
  // 100 ms and then frame 2's 200 ms, at 100 and 300, showing green and then blue.
  EXPECT_EQ(picture.SetPlaying(1), 1);
  Pump();
  EXPECT_TRUE(Near(At(60, 60), kRed));
  Run(300);
  EXPECT_EQ(TickTimes(resumed), (std::vector<long long>{100, 300}));
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_TRUE(Near(ticks[0].shown, kGreen));
  EXPECT_TRUE(Near(ticks[1].shown, kBlue));
}

// A still PNG reports one frame with a delay of 10, yet neither a run nor a Repaint starts a
// timer.
TEST_F(PictureTest, StillPictureHasOneFrameAndNoTimer) {
  Attach();
  Picture picture;
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidPng(4, 4, kBlue), {.playing = 1}),
            nullptr);
  EXPECT_EQ(picture.frame_count, 1);
  EXPECT_EQ(picture.frame_delays, std::vector<std::int32_t>{10});
  WatchTicks(picture, 60, 60);
  Run(300);
  picture.Repaint();
  Run(300);
  EXPECT_TRUE(ticks.empty());
  EXPECT_TRUE(Near(At(60, 60), kBlue));
}

struct Probe {
  int x;  // inside the picture at (40, 40)
  int y;
  // The window's background is sampled outside the picture at (200, 200) and used in its place.
  gfx::Argb colour;  // 0: the window's background
};

struct PlacementCase {
  const char* name;
  bool framed;  // the framed picture, else a 20 x 10 red | blue one
  PictureOptions options;
  std::vector<Probe> probes;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class PicturePlacementTest : public PictureTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PicturePlacementTest, PlacesTheImage) {
  const PlacementCase& c = GetParam();
  Attach();
  const gfx::Argb background = At(200, 200);
  Picture picture;
  // The picture is 60 x 40. Either the framed 20 x 20 image or the 20 x 10 one, red on the left
  // and blue on the right, is drawn into it.
  const Bytes bytes = c.framed ? FramedPng() : TwoColourPng(20, 10, kRed, kBlue);
  ASSERT_NE(picture.Create(Window(), 40, 40, 60, 40, bytes, c.options), nullptr);
  Pump();
  SaveScreen(std::string("picture_placement_") + c.name);
  for (const Probe& p : c.probes) {
    const gfx::Argb expected = p.colour == 0 ? background : p.colour;
    EXPECT_TRUE(Near(At(40 + p.x, 40 + p.y), expected))
        << "at " << p.x << ", " << p.y << ": " << std::hex << At(40 + p.x, 40 + p.y);
  }
}

// Natural draws the image at its size from the top-left and leaves background beyond 20 x 10.
// Centred offsets it by (60 - 20) / 2 = 20 and (40 - 10) / 2 = 15. A nine grid without a centre
// rectangle draws as natural does. Stretched scales 20 to 60, three times, so a two-pixel border
// becomes six.
INSTANTIATE_TEST_SUITE_P(
    Placements, PicturePlacementTest,
    ::testing::Values(
        // Omitted: stretched over 60 x 40, the colours meet at x 30.
        PlacementCase{
            "omitted", false, {}, {{1, 1, kRed}, {28, 38, kRed}, {32, 20, kBlue}, {58, 38, kBlue}}},
        PlacementCase{
            "natural",
            false,
            {.placement = kPlaceNatural},
            {{1, 1, kRed}, {9, 9, kRed}, {11, 5, kBlue}, {19, 9, kBlue}, {21, 5, 0}, {5, 11, 0}}},
        // Centred at its size: (20, 15) to (40, 25).
        PlacementCase{
            "centred",
            false,
            {.placement = kPlaceCentred},
            {{21, 16, kRed}, {38, 24, kBlue}, {18, 20, 0}, {41, 20, 0}, {30, 13, 0}, {30, 26, 0}}},
        PlacementCase{"nine_grid_without_centre",
                      false,
                      {.placement = kPlaceNineGrid},
                      {{1, 1, kRed}, {19, 9, kBlue}, {21, 5, 0}, {5, 11, 0}}},
        // The frame keeps its two pixels while the white middle stretches; stretched, the frame
        // would be six pixels wide.
        PlacementCase{"nine_grid",
                      true,
                      {.placement = kPlaceNineGrid, .nine_grid_centre = os::Rect{2, 2, 18, 18}},
                      {{0, 20, kGreen},
                       {1, 20, kGreen},
                       {3, 20, kWhite},
                       {56, 20, kWhite},
                       {59, 20, kGreen},
                       {30, 1, kGreen},
                       {30, 3, kWhite},
                       {30, 39, kGreen}}},
        PlacementCase{"stretched_frame",
                      true,
                      {.placement = kPlaceStretched},
                      {{1, 20, kGreen}, {4, 20, kGreen}, {8, 20, kWhite}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PictureTest, BytesThatDoNotDecodeDrawOnlyBackgroundAndBorder) {
  Attach();
  Picture picture;
  // Starts like a GIF header but stops short, so decoding fails.
  const Bytes junk{'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
  constexpr gfx::Argb kBorder = 0xFFFF00FF;
  ASSERT_NE(picture.Create(Window(), 40, 40, 60, 40, junk,
                           {.playing = 1, .background_colour = kGreen, .border = kBorder}),
            nullptr);
  Pump();
  EXPECT_EQ(picture.image, nullptr);
  EXPECT_EQ(picture.frame_count, 0);
  EXPECT_EQ(picture.current_frame, 0);
  // Failed bytes are still kept as given, while image, frame_count and current_frame stay empty or
  // 0.
  EXPECT_EQ(picture.image_bytes, junk);
  EXPECT_TRUE(Near(At(70, 60), kGreen));
  // The border lies on the picture's left edge at x 40 and its top edge at y 40. The background
  // fills the middle.
  EXPECT_TRUE(Near(At(40, 60), kBorder));
  EXPECT_TRUE(Near(At(70, 40), kBorder));
  // Empty bytes also leave just the background.
  picture.SetImage(Bytes{});
  Pump();
  EXPECT_TRUE(Near(At(70, 60), kGreen));
}

TEST_F(PictureTest, DisabledAnimatedPictureCountsFramesWithoutDrawing) {
  Attach();
  Picture picture;
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidFramesGif({10, 10, 10}), {.playing = 1}),
            nullptr);
  Pump();
  picture.SetDisabled(1);
  Pump();
  // A snapshot to compare against, since the canvas must not change while frames keep counting.
  const gfx::Bitmap canvas = picture.canvas.clone();
  const int frame = picture.current_frame;
  for (int i = 1; i <= 4; ++i) {
    picture.Repaint();
    // Each repaint request moves the frame on by one even though nothing is drawn.
    EXPECT_EQ(picture.current_frame, frame + i);
  }
  Run(250);  // ticks are paint requests too
  EXPECT_GT(picture.current_frame, frame + 4);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      ASSERT_EQ(picture.canvas.get_pixel(x, y), canvas.get_pixel(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(PictureTest, SetImageWithoutRepaintStoresTheImageUndrawn) {
  Attach();
  Picture picture;
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidPng(4, 4, kRed)), nullptr);
  Pump();
  const Bytes blue = SolidPng(4, 4, kBlue);
  // The final 0 turns repainting off. SetImage returns the stored bytes, and the window stays red
  // until an explicit Repaint.
  EXPECT_EQ(picture.SetImage(blue, std::nullopt, 5, 60, 0), blue);
  Pump();
  EXPECT_TRUE(Near(At(60, 60), kRed));
  // With no arguments, SetImage answers the bytes now held.
  EXPECT_EQ(picture.SetImage(), blue);
  picture.Repaint();
  Pump();
  EXPECT_TRUE(Near(At(60, 60), kBlue));
}

TEST_F(PictureTest, TicksDuringAnImageTransitionWaitForItsEnd) {
  Attach();
  Picture picture;
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidFramesGif({10, 10, 10}), {.playing = 1}),
            nullptr);
  Pump();
  std::vector<int> frames_after_ticks;
  picture.BindEvent(os::WM_TIMER, [&] { frames_after_ticks.push_back(picture.current_frame); });
  // A 5 x 50 ms cross-fade to a new animation; its frame 1 is painted now and frame 2 is next.
  picture.SetImage(SolidFramesGif({10, 10, 10}), 0, 5, 50);
  Pump();
  // The fade of 5 steps of 50 ms lasts 250 ms. image_transition reads 0 while it runs and -1 once
  // it has ended, between 249 and 251.
  EXPECT_EQ(picture.current_frame, 2);
  Run(249);
  EXPECT_EQ(picture.image_transition, 0);
  Run(2);
  EXPECT_EQ(picture.image_transition, -1);
  Run(100);
  // Ticks at 100 and 200 ms were ignored; the one at 300 ms shows frame 2.
  EXPECT_EQ(frames_after_ticks, (std::vector<int>{2, 2, 3}));
}

TEST_F(PictureTest, ImageStoredWithoutRepaintDoesNotHoldTheFramesBack) {
  Attach();
  Picture picture;
  ASSERT_NE(picture.Create(Window(), 40, 40, 40, 40, SolidPng(4, 4, kBlue), {.playing = 1}),
            nullptr);
  // A transition kind with repaint 0: nothing is painted, so no transition will ever end.
  picture.SetImage(SolidFramesGif({10, 10, 10}), 0, 5, 50, 0);
  // With repaint 0 no transition starts, so image_transition is -1 at once and the ticks that
  // follow move the frames from red to green to blue.
  EXPECT_EQ(picture.image_transition, -1);
  picture.Repaint();
  WatchTicks(picture, 60, 60);
  Run(200);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_TRUE(Near(ticks[0].shown, kGreen));
  EXPECT_TRUE(Near(ticks[1].shown, kBlue));
}

TEST_F(PictureTest, ProgramIconKeepsItsPerPixelAlpha) {
  Attach();
  // The program's icon is read as plain icon pixels, which are premultiplied and so are
  // unpremultiplied below for comparison.
  const std::shared_ptr<const os::Icon> icon = ProgramIcon(false);
  ASSERT_TRUE(icon);
  Picture picture;
  ASSERT_NE(picture.CreateFromIcon(Window(), 40, 40, icon->width, icon->height, icon.get(),
                                   {.placement = kPlaceNatural}),
            nullptr);
  EXPECT_EQ(picture.frame_count, 1);
  EXPECT_EQ(picture.frame_delays, std::vector<std::int32_t>{10});
  int translucent = 0;
  int transparent = 0;
  for (int y = 0; y < icon->height; ++y) {
    for (int x = 0; x < icon->width; ++x) {
      const gfx::Argb expected =
          gfx::Unpremultiply(icon->pixels[static_cast<std::size_t>(y * icon->width + x)]);
      const gfx::Argb drawn = picture.canvas.get_pixel(x, y);
      ASSERT_NEAR(AlphaOf(drawn), AlphaOf(expected), 1) << x << ", " << y;
      // Colour is compared only where alpha exceeds 8. At lower alphas, premultiplied storage
      // keeps too few levels of each channel for the tolerance of 4.
      if (AlphaOf(expected) > 8) {
        ASSERT_TRUE(Near(drawn, expected, 4)) << x << ", " << y;
      }
      translucent += AlphaOf(expected) > 0 && AlphaOf(expected) < 255 ? 1 : 0;
      transparent += AlphaOf(expected) == 0 ? 1 : 0;
    }
  }
  // The icon must have both translucent and fully transparent pixels, or the test would not
  // exercise per-pixel alpha.
  EXPECT_GT(translucent, 0);
  EXPECT_GT(transparent, 0);
}

TEST_F(PictureTest, IconWithoutAlphaHonoursItsMaskAndOneWithAlphaIgnoresIt) {
  Attach();
  // 4 x 2: plain red, the mask cutting out the left half.
  os::Icon masked{4, 2, std::vector<std::uint32_t>(8, 0x00FF0000), {1, 1, 0, 0, 1, 1, 0, 0}};
  os::Icon with_alpha = masked;
  // Indices 3 and 7 are the right column of each row. Giving them alpha makes the icon one with
  // per-pixel alpha, which ignores the mask.
  with_alpha.pixels[3] = 0x80800000;  // red at half alpha, premultiplied
  with_alpha.pixels[7] = 0x80800000;

  Picture by_mask;
  Picture by_alpha;
  ASSERT_NE(by_mask.CreateFromIcon(Window(), 40, 40, 4, 2, &masked, {.placement = kPlaceNatural}),
            nullptr);
  ASSERT_NE(
      by_alpha.CreateFromIcon(Window(), 60, 40, 4, 2, &with_alpha, {.placement = kPlaceNatural}),
      nullptr);
  EXPECT_EQ(by_mask.canvas.get_pixel(0, 0), 0u);
  EXPECT_EQ(by_mask.canvas.get_pixel(1, 1), 0u);
  EXPECT_EQ(by_mask.canvas.get_pixel(2, 0), kRed);
  EXPECT_EQ(by_mask.canvas.get_pixel(3, 1), kRed);
  // Per-pixel alpha: the zero-alpha pixels are transparent, wherever the mask says.
  EXPECT_EQ(by_alpha.canvas.get_pixel(2, 0), 0u);
  // Half alpha, stored premultiplied as 0x80, unpremultiplies back to a red of about 255.
  EXPECT_NEAR(AlphaOf(by_alpha.canvas.get_pixel(3, 0)), 0x80, 1);
  EXPECT_NEAR(RedOf(by_alpha.canvas.get_pixel(3, 0)), 255, 2);
}

TEST_F(PictureTest, DestroyStopsTheTimerAndFreesTheImage) {
  Attach();
  auto picture = std::make_unique<Picture>();
  Element* handle =
      picture->Create(Window(), 40, 40, 40, 40, SolidFramesGif({10, 10, 10}), {.playing = 1});
  ASSERT_NE(handle, nullptr);
  Run(150);
  // Destroy frees the image and clears the delays and bytes.
  picture->Destroy();
  EXPECT_EQ(picture->image, nullptr);
  EXPECT_TRUE(picture->frame_delays.empty());
  EXPECT_TRUE(picture->image_bytes.empty());
  // No timer is left to kill.
  EXPECT_FALSE(desktop.kill_timer(window, reinterpret_cast<std::uintptr_t>(handle)));
  picture.reset();
  // Running on after the picture is gone lets any tick that was left behind show up.
  Run(300);
}

}  // namespace
}  // namespace directui::controls_testing
