/*
 * Builds a host's drawing surface. CreateSurface drops the old graphics, makes a bitmap of at
 * least one pixel each way and binds fresh anti-aliasing graphics to it, and SurfaceView hands
 * that bitmap's device pixels to the desktop.
 */
#include "directui/core/host/host_surfaces.h"

#include <algorithm>

#include "platform/gfx/quality_modes.h"

namespace directui {

namespace gfx = platform::gfx;

void CreateSurface(gfx::Bitmap& bitmap, std::unique_ptr<gfx::Graphics>* graphics, int width,
                   int height, double scale) {
  if (graphics != nullptr) graphics->reset();
  // A zero or negative size is clamped to 1, so a request of 0 by 300 gives a 1 by 300 bitmap and
  // create is never asked for an empty one.
  bitmap = gfx::Bitmap::create(std::max(width, 1), std::max(height, 1), scale);
  if (graphics == nullptr) return;
  *graphics = std::make_unique<gfx::Graphics>(bitmap);
  (*graphics)->set_smoothing_mode(gfx::SmoothingMode::anti_alias);
  (*graphics)->set_text_rendering_hint(gfx::TextRenderingHint::anti_alias_grid_fit);
}

platform::os::PixelView SurfaceView(const gfx::Bitmap& bitmap) {
  if (bitmap.empty()) return {};
  return {bitmap.pixels(), bitmap.pixel_width(), bitmap.pixel_height(), bitmap.stride()};
}

}  // namespace directui
