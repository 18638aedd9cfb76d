/*
 * Pixel operations between bitmaps of 32-bit words: plain copying, blending with a constant alpha,
 * and stretched blending with nearest-neighbour sampling. Coordinates arrive in units and are
 * turned into device pixels using each bitmap's own scale. Place clips an area against both
 * bitmaps at once, and each operation walks the clipped rows through Row, which steps by the
 * bitmap's stride. Blending keeps each channel within a byte through Scale, and every operation
 * that writes marks the destination dirty.
 */
#include "platform/gfx/surface_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/device_scale.h"

namespace platform::gfx {

namespace {

struct Placement {
  Rect source;  // the part of the area inside both bitmaps
  int x = 0;    // where its corner lands in the destination
  int y = 0;
};

// Where the area (units) lands, in device pixels of both bitmaps.
Placement Place(const Bitmap& destination, int unit_x, int unit_y, const Bitmap& source,
                const Rect& unit_area) {
  const Rect area = ToDevice(unit_area, source.scale());
  const int x = ToDevice(unit_x, destination.scale());
  const int y = ToDevice(unit_y, destination.scale());
  // Offsets in 64 bits: far-off corners must not overflow before they are clipped away.
  const long long ox = static_cast<long long>(x) - area.left;
  const long long oy = static_cast<long long>(y) - area.top;
  auto clamp = [](long long v) { return static_cast<int>(std::clamp(v, -(1LL << 30), 1LL << 30)); };
  // The second rectangle is the destination's pixel range shifted into source coordinates, [-ox,
  // width - ox). The clamp to ±2^30 keeps those edges in int range.
  const Rect visible =
      area.intersect({0, 0, source.pixel_width(), source.pixel_height()})
          .intersect({clamp(-ox), clamp(-oy), clamp(destination.pixel_width() - ox),
                      clamp(destination.pixel_height() - oy)});
  if (visible.empty()) return {};
  // The corner is mapped back to destination coordinates by adding the offsets to the clipped
  // area's corner.
  return {visible, static_cast<int>(visible.left + ox), static_cast<int>(visible.top + oy)};
}

unsigned char* Row(Bitmap& b, int y) {
  return reinterpret_cast<unsigned char*>(b.pixels()) + static_cast<std::ptrdiff_t>(y) * b.stride();
}

const unsigned char* Row(const Bitmap& b, int y) {
  return reinterpret_cast<const unsigned char*>(b.pixels()) +
         static_cast<std::ptrdiff_t>(y) * b.stride();
}

// (v * a + 127) / 255 without a division, exact for 8-bit values.
inline std::uint32_t Scale(std::uint32_t v, std::uint32_t a) {
  // Example: v = a = 255 gives t = 65153 and t >> 8 = 254, so (65153 + 254) >> 8 = 255 and full
  // alpha keeps a channel whole.
  const std::uint32_t t = v * a + 128;
  return (t + (t >> 8)) >> 8;
}

void BlendRowIgnoringAlpha(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t a) {
  // All four bytes, alpha included, are mixed by the constant alpha alone: a = 255 copies the
  // source and a = 0 keeps the destination.
  const std::uint32_t inv = 255 - a;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t sp = s[i];
    const std::uint32_t dp = d[i];
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t c = Scale((sp >> shift) & 0xFF, a) + Scale((dp >> shift) & 0xFF, inv);
      out |= (c > 255 ? 255 : c) << shift;
    }
    d[i] = out;
  }
}

// Premultiplied source pixel, scaled by a, over the destination pixel.
inline void BlendPixelOver(std::uint32_t& d, std::uint32_t sp, std::uint32_t a) {
  const std::uint32_t sa = Scale(sp >> 24, a);
  // A transparent source pixel, or a constant alpha of zero, leaves the destination pixel
  // unchanged.
  if (sa == 0) return;
  // The destination is kept in proportion to the scaled source alpha, as premultiplied "over"
  // requires. The clamp covers sums that round past 255.
  const std::uint32_t inv = 255 - sa;
  const std::uint32_t dp = d;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t c = Scale((sp >> shift) & 0xFF, a) + Scale((dp >> shift) & 0xFF, inv);
    out |= (c > 255 ? 255 : c) << shift;
  }
  d = out;
}

void BlendRowOver(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t a) {
  for (int i = 0; i < n; ++i) BlendPixelOver(d[i], s[i], a);
}

// For each destination pixel from `first` on whose centre lies in [start, start + length), the
// source index (counted from the area's start) nearest to it; `first` is set to the first
// such pixel. Pixels outside [0, limit) are left out.
std::vector<int> NearestSourceIndices(double start, double length, int source_length, int limit,
                                      int& first) {
  const auto clamped = [limit](double v) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  // Pixel i is covered when its centre i + 0.5 lies in the span. Example: start 10.2, length 4 and
  // source_length 2 give first 10, end 14 and indices 0, 0, 1, 1.
  first = clamped(std::ceil(start - 0.5));
  const int end = clamped(std::ceil(start + length - 0.5));
  std::vector<int> indices;
  for (int i = first; i < end; ++i) {
    const double at = std::floor((i + 0.5 - start) * source_length / length);
    // The clamp keeps rounding at the far edge from indexing past the area.
    indices.push_back(std::clamp(static_cast<int>(at), 0, source_length - 1));
  }
  return indices;
}

bool Finite(const RectF& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

}  // namespace

void CopyArea(Bitmap& destination, int x, int y, const Bitmap& source, const Rect& area) {
  if (destination.empty() || source.empty()) return;
  const Placement p = Place(destination, x, y, source, area);
  if (p.source.empty()) return;
  const std::size_t bytes = static_cast<std::size_t>(p.source.width()) * 4;
  const int rows = p.source.height();
  // Within one bitmap a copy downwards must start from the bottom row.
  const bool upward = &destination != &source || p.y <= p.source.top;
  for (int k = 0; k < rows; ++k) {
    const int r = upward ? k : rows - 1 - k;
    // memmove is used because within one bitmap the source and destination spans of a row may also
    // overlap sideways.
    std::memmove(Row(destination, p.y + r) + static_cast<std::ptrdiff_t>(p.x) * 4,
                 Row(source, p.source.top + r) + static_cast<std::ptrdiff_t>(p.source.left) * 4,
                 bytes);
  }
  destination.mark_dirty();
}

void AlphaBlendArea(Bitmap& destination, int x, int y, const Bitmap& source, const Rect& area,
                    std::uint8_t constant_alpha, SourceAlpha mode) {
  // Blending a bitmap into itself does nothing.
  if (destination.empty() || source.empty() || &destination == &source) return;
  const Placement p = Place(destination, x, y, source, area);
  if (p.source.empty()) return;
  for (int r = 0; r < p.source.height(); ++r) {
    auto* d = reinterpret_cast<std::uint32_t*>(Row(destination, p.y + r)) + p.x;
    const auto* s =
        reinterpret_cast<const std::uint32_t*>(Row(source, p.source.top + r)) + p.source.left;
    if (mode == SourceAlpha::ignored) {
      BlendRowIgnoringAlpha(d, s, p.source.width(), constant_alpha);
    } else {
      BlendRowOver(d, s, p.source.width(), constant_alpha);
    }
  }
  destination.mark_dirty();
}

void StretchBlendArea(Bitmap& destination, const RectF& unit_target, const Bitmap& source,
                      const Rect& unit_area, std::uint8_t constant_alpha) {
  if (destination.empty() || source.empty() || &destination == &source) return;
  // The area must lie wholly inside the source in units. Unlike in the unscaled operations, it is
  // not clipped.
  if (unit_area.empty() ||
      unit_area.intersect({0, 0, source.width(), source.height()}) != unit_area) {
    return;
  }
  if (!Finite(unit_target) || unit_target.empty()) return;
  const Rect area = ToDevice(unit_area, source.scale());
  const auto ds = static_cast<float>(destination.scale());
  // The target stays fractional in device pixels. NearestSourceIndices decides which pixels it
  // covers and clips them to the destination. Only the destination's scale applies to it.
  const RectF target{unit_target.x * ds, unit_target.y * ds, unit_target.width * ds,
                     unit_target.height * ds};
  int x0 = 0;
  int y0 = 0;
  const std::vector<int> columns =
      NearestSourceIndices(target.x, target.width, area.width(), destination.pixel_width(), x0);
  const std::vector<int> rows =
      NearestSourceIndices(target.y, target.height, area.height(), destination.pixel_height(), y0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto* d = reinterpret_cast<std::uint32_t*>(Row(destination, y0 + static_cast<int>(r))) + x0;
    const auto* s =
        reinterpret_cast<const std::uint32_t*>(Row(source, area.top + rows[r])) + area.left;
    // Pixels are always composited over, using the source's own alpha; this function has no
    // ignored-alpha mode.
    for (std::size_t c = 0; c < columns.size(); ++c)
      BlendPixelOver(d[c], s[columns[c]], constant_alpha);
  }
  destination.mark_dirty();
}

}  // namespace platform::gfx
