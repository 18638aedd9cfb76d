/*
 * Draws soft shadows and faded edges from stacked one-pixel outlines and linear gradients.
 * DrawDropShadow strokes the rings of kShadowRings from the inside out, growing the rectangle by a
 * pixel on each side between rings. EdgeFade picks a band depth per axis with BandFor and fills
 * one gradient band along each chosen edge.
 */
#include "directui/core/drawing/drop_shadow.h"

#include <array>

#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/round_rect.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

struct ShadowRing {
  int alpha;
  float square_corner;   // frame style 0
  float rounded_corner;  // every other style
};

constexpr std::array<ShadowRing, 4> kShadowRings{
    {{45, 1, 10}, {25, 4, 12}, {10, 7, 15}, {5, 11, 18}}};

constexpr float kBandMargin = 1e-7f;

// Whole pixels of the band, or half the length where the band does not fit. Length 150 with band
// 100 gives 100; length 80 gives 40. The margin makes a length equal to the band take the half.
float BandFor(float length, float band) {
  return static_cast<float>(static_cast<int>(length - band > kBandMargin ? band : length / 2));
}

}  // namespace

void DrawDropShadow(gfx::Graphics& graphics, RectF rect, int frame_style, std::uint32_t colour) {
  for (const ShadowRing& ring : kShadowRings) {
    const float corner = frame_style == 0 ? ring.square_corner : ring.rounded_corner;
    DrawRoundRect(graphics, rect, corner, MakeArgb(colour, ring.alpha), gfx::DashStyle::solid, 1);
    // Moves the corner out by one and widens the rectangle by two, so the next ring sits one pixel
    // further out on every side.
    InflateRectF(-1, -1, 2, 2, rect);
  }
}

void EdgeFade(gfx::Graphics& graphics, RectF r, std::uint32_t colour, FadeEdges edges, float band,
              float inset) {
  r.x += inset;
  r.y += inset;
  const float band_h = BandFor(r.height, band);
  const float band_w = BandFor(r.width, band);
  const Argb opaque = MakeArgb(colour, 255);
  const Argb clear = MakeArgb(colour, 0);
  using Mode = gfx::LinearGradientMode;
  if (edges.top) {
    FillGradientRect(graphics, {r.x - inset, r.y - inset, r.width, band_h}, opaque, clear,
                     Mode::vertical);
  }
  if (edges.left) {
    FillGradientRect(graphics, {r.x - inset, r.y - inset, band_w, r.height}, opaque, clear,
                     Mode::horizontal);
  }
  if (edges.bottom) {
    // The bottom and right bands run from clear to opaque and are one pixel deeper, since
    // FillGradientRect leaves out its last row or column.
    FillGradientRect(graphics, {r.x, r.y + r.height - band_h, r.width, band_h + 1}, clear, opaque,
                     Mode::vertical);
  }
  if (edges.right) {
    FillGradientRect(graphics, {r.x + r.width - band_w, r.y, band_w + 1, r.height}, clear, opaque,
                     Mode::horizontal);
  }
}

}  // namespace directui
