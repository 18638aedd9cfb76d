// What a person sees of the button: its corners, its face per state, the caption's press
// offset, the focus rectangle, images beside the caption.
#include <cairo.h>

#include <cmath>

#include "button_fixture.h"
#include "directui/core/drawing/colour.h"

namespace directui::button_testing {
namespace {

class LookTest : public ButtonTest {
 protected:
  // The box round the caption's dark pixels, as the window shows the button.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  Box TextBox() const {
    Box box;
    for (int y = kY + 2; y < kY + kH - 3; ++y) {
      for (int x = kX + 2; x < kX + kW - 2; ++x) {
        if (Shown(x, y).Luma() >= 128) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }
};

// Source-over of straight colours, as the canvas composes the gradient onto the face.
Pixel Over(Pixel top, Pixel under) {
  const double ta = top.a / 255.0;
  const double ua = under.a / 255.0;
  const double a = ta + ua * (1 - ta);
  const auto channel = [&](int t, int u) {
    return static_cast<int>(std::lround((t * ta + u * ua * (1 - ta)) / a));
  };
  return {static_cast<int>(std::lround(a * 255)), channel(top.r, under.r), channel(top.g, under.g),
          channel(top.b, under.b)};
}

struct CornerCase {
  const char* name;
  int frame_style;
  bool corner_drawn;
};

class Corners : public LookTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(Corners, FrameStyleZeroGivesSquareCornersAnyOtherRoundedOnes) {
  const CornerCase& c = GetParam();
  Attach({.frame_style = c.frame_style});
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, Ansi(u"开始查询")), nullptr);
  PresentAll();
  const Pixel background = Shown(kX - 1, kY - 1);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kW - 1, 0}, std::pair{0, kH - 2}}) {
    // A rounded corner leaves at most a trace of the border's smoothed arc there.
    EXPECT_EQ(Painted(button, x, y).a > 50, c.corner_drawn) << x << ", " << y;
    const int shown_difference = std::abs(Shown(kX + x, kY + y).Luma() - background.Luma());
    EXPECT_EQ(shown_difference > 40, c.corner_drawn) << x << ", " << y;
  }
  // Beside the corner the border is drawn either way.
  EXPECT_GT(Painted(button, 6, 0).a, 128);
}

INSTANTIATE_TEST_SUITE_P(Styles, Corners,
                         ::testing::Values(CornerCase{"Square", 0, true},
                                           CornerCase{"SkinOnly", 1, false},
                                           CornerCase{"Default", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookTest, AGivenRoundedFlagOverridesTheHostsFrameStyle) {
  Attach({.frame_style = 0});
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "", {.rounded = 1}), nullptr);
  EXPECT_LT(Painted(button, 0, 0).a, 50);
  button.SetRounded(0);
  EXPECT_GT(Painted(button, 0, 0).a, 50);
}

struct FaceCase {
  const char* name;
  int state;
  int top_alpha;     // of the white gradient
  int bottom_alpha;  // of the white gradient
};

class Faces : public LookTest, public ::testing::WithParamInterface<FaceCase> {};

// On a white host the gradient is white: from its top alpha to its bottom alpha over the
// 0xECECEC face at 204.
TEST_P(Faces, AColumnOfTheFaceIsTheGreyFillUnderTheWhiteGradient) {
  const FaceCase& c = GetParam();
  Attach({.background_colour = kWhiteHost});
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, ""), nullptr);
  button.DrawState(c.state);
  const Pixel face{204, 0xEC, 0xEC, 0xEC};
  const int column = 5;
  const float gradient_height = kH - 1;
  int previous_alpha = c.top_alpha < c.bottom_alpha ? 0 : 255;
  // Rows 2 .. kH - 4 lie inside both borders.
  for (int y = 2; y <= kH - 4; ++y) {
    const double t = (y + 0.5) / gradient_height;
    const int gradient_alpha =
        static_cast<int>(std::lround(c.top_alpha + (c.bottom_alpha - c.top_alpha) * t));
    const Pixel expected = Over({gradient_alpha, 255, 255, 255}, face);
    const Pixel got = Painted(button, column, y);
    EXPECT_NEAR(got.a, expected.a, 2) << "row " << y;
    EXPECT_NEAR(got.r, expected.r, 2) << "row " << y;
    EXPECT_EQ(got.r, got.g);
    EXPECT_EQ(got.g, got.b);
    // The gradient runs one way only.
    if (c.top_alpha < c.bottom_alpha) {
      EXPECT_GE(got.a, previous_alpha) << "row " << y;
    } else {
      EXPECT_LE(got.a, previous_alpha) << "row " << y;
    }
    previous_alpha = got.a;
  }
  // The window shows it over the white background.
  PresentAll();
  const Pixel top_shown = Shown(kX + column, kY + 2);
  const Pixel top_painted = Painted(button, column, 2);
  const int expected_top = static_cast<int>(
      std::lround(top_painted.r * top_painted.a / 255.0 + 255 * (1 - top_painted.a / 255.0)));
  EXPECT_NEAR(top_shown.r, expected_top, 2);
}

INSTANTIATE_TEST_SUITE_P(States, Faces,
                         ::testing::Values(FaceCase{"Normal", kStateNormal, 0, 102},
                                           FaceCase{"Hot", kStateHot, 21, 153},
                                           FaceCase{"Pressed", kStatePressed, 153, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookTest, TheGradientTakesTheHostsColour) {
  const std::uint32_t blue = 0xFF0000;  // red in the lowest byte
  Attach({.background_colour = blue});
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, ""), nullptr);
  button.DrawState(kStateHot);
  const Pixel top = Painted(button, 5, 2);
  const Pixel bottom = Painted(button, 5, kH - 4);
  EXPECT_GT(bottom.b - bottom.r, top.b - top.r + 40) << "more blue shows towards the bottom";
}

TEST_F(LookTest, APressedCaptionSitsOnePixelRightAndDownOfTheHotOne) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, Ansi(u"开始查询"),
                          {.font_name = Ansi(u"微软雅黑")}),
            nullptr);
  PointAt(kX + 10, kY + 10);
  Settle();
  ASSERT_EQ(button.state(), kStateHot);
  const Box hot = TextBox();
  ASSERT_FALSE(hot.empty());
  display.press();
  Settle();
  ASSERT_EQ(button.state(), kStatePressed);
  const Box pressed = TextBox();
  EXPECT_EQ(pressed.left, hot.left + 1);
  EXPECT_EQ(pressed.top, hot.top + 1);
  EXPECT_EQ(pressed.right, hot.right + 1);
  EXPECT_EQ(pressed.bottom, hot.bottom + 1);
  display.release();
  Settle();
  EXPECT_EQ(button.state(), kStateHot);
  const Box released = TextBox();
  EXPECT_EQ(released.left, hot.left);
  EXPECT_EQ(released.top, hot.top);
}

class FocusTest : public LookTest {
 protected:
  // Rows down the focus rectangle's left edge that differ from the face just right of it: the
  // dashes.
  int Dashes() const {
    int n = 0;
    // Clear of the rounded corners of the inner border.
    for (int y = kY + 5; y < kY + kH - 7; ++y) {
      n += std::abs(Shown(kX + 2, y).Luma() - Shown(kX + 3, y).Luma()) > 20 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(FocusTest, TheDashedRectangleMarksOnlyTheKeyboardFocus) {
  Attach();
  Button first, second;
  ASSERT_NE(first.Create(host.window, kX, kY, kW, kH, Ansi(u"开始查询")), nullptr);
  ASSERT_NE(second.Create(host.window, kX, kY + 50, kW, kH, Ansi(u"停止查询")), nullptr);
  PresentAll();
  EXPECT_EQ(Dashes(), 0);

  // A click gives the focus but no rectangle, wherever the mouse goes afterwards.
  ClickAt(kX + 10, kY + 10);
  ASSERT_EQ(host.focused_element, &first);
  Settle();
  EXPECT_EQ(Dashes(), 0);
  PointAt(5, 5);
  Settle();
  EXPECT_EQ(Dashes(), 0);

  // Tab: to the second button, and round to the first, now with its rectangle.
  Key(os::VK_TAB);
  Key(os::VK_TAB);
  ASSERT_EQ(host.keyboard_focus_element, &first);
  Settle();
  EXPECT_GT(Dashes(), (kH - 12) / 3);

  // A click takes the keyboard focus away again.
  ClickAt(kX + 10, kY + 60);
  ClickAt(kX + 10, kY + 10);
  PointAt(5, 5);
  Settle();
  EXPECT_EQ(host.focused_element, &first);
  EXPECT_EQ(Dashes(), 0);
}

TEST_F(LookTest, AStateWithoutALookDrawsNothing) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "Save"), nullptr);
  button.DrawState(kStateHot);
  const gfx::Bitmap before = button.canvas.clone_area({0, 0, kW, kH});
  for (int state : {-2, 4, 100, -100}) {
    button.DrawState(state);
    EXPECT_EQ(button.state(), kStateHot);
    for (int y = 0; y < kH; y += 3) {
      for (int x = 0; x < kW; x += 3) {
        ASSERT_EQ(button.canvas.get_pixel(x, y), before.get_pixel(x, y)) << state;
      }
    }
  }
  // -1 has a look of its own: the pale disabled face.
  button.DrawState(kStateDisabled);
  EXPECT_EQ(button.state(), kStateDisabled);
  EXPECT_LT(Painted(button, 5, 5).a, 120);
}

TEST_F(LookTest, AnImageThatDoesNotDecodeLaysOutAsNothing) {
  Attach();
  Button plain, broken, pictured;
  ASSERT_NE(plain.Create(host.window, kX, kY, kW, kH, "Save"), nullptr);
  ASSERT_NE(broken.Create(host.window, kX, kY + 45, kW, kH, "Save"), nullptr);
  ASSERT_NE(pictured.Create(host.window, kX, kY + 90, kW, kH, "Save"), nullptr);
  const std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
  broken.SetImage(junk);
  EXPECT_EQ(broken.SetImage(), junk);
  // A 12 x 12 red square left of the caption.
  gfx::Bitmap red = gfx::Bitmap::create(12, 12);
  gfx::Graphics(red).clear(0xFFFF0000);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(
      red.surface(),
      [](void* out, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  pictured.SetImageGap(4);
  pictured.SetImage(png);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(broken.canvas.get_pixel(x, y), plain.canvas.get_pixel(x, y)) << x << ", " << y;
    }
  }
  // Image, gap and caption are centred as a group: the image sits in the middle row, left of
  // where the caption alone was.
  int red_pixels = 0, red_left = kW;
  for (int x = 0; x < kW; ++x) {
    const Pixel p = Painted(pictured, x, kH / 2);
    if (p.r > 200 && p.g < 60 && p.b < 60) {
      ++red_pixels;
      red_left = std::min(red_left, x);
    }
  }
  EXPECT_EQ(red_pixels, 12);
  int plain_text_left = kW;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (Painted(plain, x, y).a > 150 && Painted(plain, x, y).Luma() < 100) {
        plain_text_left = std::min(plain_text_left, x);
      }
    }
  }
  EXPECT_LT(red_left, plain_text_left);
}

TEST_F(LookTest, AutomaticTextColourFollowsTheBackgroundUnderTheButton) {
  const std::uint32_t dark = 0x202020;
  Attach({.background_colour = dark});
  Button button;
  ASSERT_NE(
      button.Create(host.window, kX, kY, kW, kH, Ansi(u"开始查询"), {.text_colour = 0xF0000000}),
      nullptr);
  button.SetAutoTextColour(1);
  int white_text = 0, dark_text = 0;
  for (int y = 2; y < kH - 3; ++y) {
    for (int x = 2; x < kW - 2; ++x) {
      const Pixel p = Painted(button, x, y);
      white_text += p.Luma() > 245 ? 1 : 0;
      dark_text += p.Luma() < 100 && p.a > 100 ? 1 : 0;
    }
  }
  EXPECT_GT(white_text, 20);
  EXPECT_EQ(dark_text, 0);
}

}  // namespace
}  // namespace directui::button_testing
