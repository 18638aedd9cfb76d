/*
 * Converts an OS icon's packed pixel and mask arrays into a still ARGB image. HasAlpha decides
 * once per icon whether the alpha bytes mean anything. Each row is then either copied as it is or
 * rebuilt with forced-opaque pixels and masked pixels cleared.
 */
#include "directui/controls/icon_bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/image.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

bool HasAlpha(const platform::os::Icon& icon) {
  return std::any_of(icon.pixels.begin(), icon.pixels.end(),
                     [](std::uint32_t p) { return (p >> 24) != 0; });
}

// A mask shorter than the pixel array leaves the pixels past its end unmasked.
bool MaskedOut(const platform::os::Icon& icon, std::size_t index) {
  return index < icon.mask.size() && icon.mask[index] != 0;
}

}  // namespace

ImagePtr IconToBitmap(const platform::os::Icon* icon) {
  if (icon == nullptr || icon->empty()) return nullptr;
  gfx::Bitmap bitmap = gfx::Bitmap::create(icon->width, icon->height);
  if (bitmap.empty()) return nullptr;
  const bool alpha = HasAlpha(*icon);
  // The bitmap's rows are stepped by its stride, while the icon's pixels are packed at width per
  // row.
  auto* row = reinterpret_cast<std::uint8_t*>(bitmap.pixels());
  for (int y = 0; y < icon->height; ++y, row += bitmap.stride()) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    const std::size_t first = static_cast<std::size_t>(y) * icon->width;
    if (alpha) {
      std::memcpy(out, &icon->pixels[first], sizeof(std::uint32_t) * icon->width);
      continue;
    }
    // Plain colours: opaque unless the mask cuts the pixel out.
    for (int x = 0; x < icon->width; ++x) {
      const std::size_t i = first + x;
      // For example, pixel 0x00336699 becomes 0xFF336699 when unmasked and 0, fully transparent,
      // when masked.
      out[x] = MaskedOut(*icon, i) ? 0u : (icon->pixels[i] | 0xFF000000u);
    }
  }
  bitmap.mark_dirty();
  return std::make_unique<gfx::Image>(gfx::Image::still(std::move(bitmap)));
}

}  // namespace directui
