#pragma once

#include <algorithm>
#include <cmath>

#include "platform/base/geometry.h"

namespace platform::gfx {

struct PointF {
  float x = 0;
  float y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// x, y, width, height in single precision, as the framework passes bounds around.
struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  float right() const { return x + width; }
  float bottom() const { return y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

// Whole pixels: the same rectangle the windows use.
using platform::Rect;

// Drawing takes coordinates up to about four million pixels either way; anything beyond, and
// anything not a number, is refused by every operation instead of being drawn.
constexpr float kMaxCoordinate = 4194304.0f;

inline bool IsSane(float v) {
  return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}
inline bool IsSane(PointF p) {
  return IsSane(p.x) && IsSane(p.y);
}
inline bool IsSane(const RectF& r) {
  return IsSane(r.x) && IsSane(r.y) && IsSane(r.width) && IsSane(r.height);
}

}  // namespace platform::gfx
