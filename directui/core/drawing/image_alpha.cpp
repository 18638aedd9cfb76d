/*
 * Draws bitmaps either with a uniform alpha or at their own size. Each function has an Image
 * overload that forwards that image's bitmap.
 */
#include "directui/core/drawing/image_alpha.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gfx/image_attributes.h"

namespace directui {

namespace gfx = platform::gfx;

void DrawImageAlpha(gfx::Graphics& graphics, const gfx::Bitmap* image, const RectF& rect,
                    int alpha) {
  if (image == nullptr || image->empty()) return;
  // At 255 and above no image attributes are used, and the picture is drawn plainly, scaled to the
  // whole rectangle.
  if (alpha >= 255) {
    graphics.draw_image(*image, rect);
    return;
  }
  // Negative alpha becomes 0. The source is the destination's size taken from the picture's
  // corner, so a 100 x 100 picture in a 40 x 30 rectangle shows only its top-left 40 x 30.
  const auto a = static_cast<std::uint8_t>(std::max(alpha, 0));
  graphics.draw_image(*image, rect, RectF{0, 0, rect.width, rect.height},
                      gfx::ImageAttributes::with_alpha(a));
}

void DrawImageAlpha(gfx::Graphics& graphics, const gfx::Image* image, const RectF& rect,
                    int alpha) {
  if (image != nullptr) DrawImageAlpha(graphics, &image->bitmap(), rect, alpha);
}

void DrawImageAt(gfx::Graphics& graphics, const gfx::Bitmap* image, const RectF& rect,
                 bool centred) {
  if (image == nullptr || image->empty()) return;
  const auto width = static_cast<float>(image->width());
  const auto height = static_cast<float>(image->height());
  float x = std::trunc(rect.x);
  float y = std::trunc(rect.y);
  if (centred) {
    // For example, a 20-wide picture in a 10-wide box at x 5 gives round(5 - 5) = 0, overhanging
    // the box by 5 pixels on each side.
    x = std::round(rect.x - (width - rect.width) / 2);
    y = std::round(rect.y - (height - rect.height) / 2);
  }
  graphics.draw_image(*image, RectF{x, y, width, height});
}

void DrawImageAt(gfx::Graphics& graphics, const gfx::Image* image, const RectF& rect,
                 bool centred) {
  if (image != nullptr) DrawImageAt(graphics, &image->bitmap(), rect, centred);
}

}  // namespace directui
