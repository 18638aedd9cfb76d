/*
 * Sets a graphics clip from a path, and builds a drawing region as the union of a window shape's
 * rectangles.
 */
#include "directui/core/drawing/clip_region.h"

namespace directui {

namespace gfx = platform::gfx;

void SetClipPath(gfx::Graphics& graphics, const gfx::Path& path, gfx::CombineMode mode) {
  graphics.set_clip(path, mode);
}

gfx::Region RegionFromHrgn(std::span<const platform::os::Rect> shape) {
  gfx::Region region;
  for (const platform::os::Rect& r : shape) {
    // Empty rectangles add nothing and are skipped.
    if (r.empty()) continue;
    // The rectangles are united, so where they overlap the area is counted once.
    region = region.combine(gfx::Region::from_rect({r.left, r.top, r.right, r.bottom}),
                            gfx::CombineMode::unite);
  }
  return region;
}

}  // namespace directui
