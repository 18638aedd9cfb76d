/*
 * Turns floating coordinates into whole pixels, with every conversion range-checked so a NaN, an
 * infinity or an out-of-int value becomes none, 0 or an empty rectangle instead of undefined
 * behaviour.
 */
#include "directui/core/base/pixel_truncation.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace directui {

std::optional<int> TruncatedPixel(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Truncation goes toward zero: 2.7 gives 2 and -2.7 gives -2.
  const double t = std::trunc(value);
  // The range is checked in double before the cast, because casting a value out of range is
  // undefined.
  if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(t);
}

int PixelOrZero(double value) {
  // For example, NaN or 1e20 gives 0.
  return TruncatedPixel(value).value_or(0);
}

platform::gfx::Rect WholePixels(const RectF& area) {
  const std::optional<int> left = TruncatedPixel(area.x);
  const std::optional<int> top = TruncatedPixel(area.y);
  const std::optional<int> width = TruncatedPixel(area.width);
  const std::optional<int> height = TruncatedPixel(area.height);
  // If any one of the four values has no whole pixel, the whole area is empty.
  if (!left || !top || !width || !height) return {};
  // The far edges are summed wide: a position near the limit plus a width may not fit.
  const std::int64_t right = std::int64_t{*left} + *width;
  const std::int64_t bottom = std::int64_t{*top} + *height;
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  if (right < kMin || right > kMax || bottom < kMin || bottom > kMax) return {};
  // The result holds edges, not a size: x 10.9, y 5, width 20.5 and height 3 give {10, 5, 30, 8}.
  return {*left, *top, static_cast<int>(right), static_cast<int>(bottom)};
}

}  // namespace directui
