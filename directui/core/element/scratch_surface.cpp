/*
 * Keeps one process-wide scratch bitmap with its graphics and grows it when a host needs more
 * room.
 */
#include "directui/core/element/scratch_surface.h"

#include <algorithm>

#include "platform/gfx/quality_modes.h"

namespace directui {

namespace gfx = platform::gfx;

ScratchSurface& SharedScratchSurface() {
  static ScratchSurface surface;
  return surface;
}

void EnsureScratchSurface(int width, int height, double scale) {
  ScratchSurface& scratch = SharedScratchSurface();
  // With a new scale or no bitmap yet, the old size counts as zero, so the surface is made at
  // exactly the asked size.
  const bool same_scale = !scratch.bitmap.empty() && scratch.bitmap.scale() == scale;
  const int old_width = same_scale ? scratch.bitmap.width() : 0;
  const int old_height = same_scale ? scratch.bitmap.height() : 0;
  // Example: holding 800 × 600 at the same scale, a request for 900 × 500 makes a 900 × 600
  // surface.
  if (same_scale && old_width >= width && old_height >= height) return;
  // The graphics is released before the bitmap it draws on is replaced.
  scratch.graphics.reset();
  scratch.bitmap =
      gfx::Bitmap::create(std::max(old_width, width), std::max(old_height, height), scale);
  scratch.graphics = std::make_unique<gfx::Graphics>(scratch.bitmap);
  scratch.graphics->set_smoothing_mode(gfx::SmoothingMode::anti_alias);
  scratch.graphics->set_text_rendering_hint(gfx::TextRenderingHint::anti_alias_grid_fit);
}

}  // namespace directui
