/*
 * Backs Bitmap with a cairo ARGB32 image surface held by a unique_ptr whose deleter destroys it.
 * An empty Bitmap has no surface, and every accessor checks for that first and gives 0, nullptr or
 * an empty copy. Direct pixel access follows cairo's order: flush before touching the buffer so
 * pending drawing has landed, and mark dirty after writing so cairo drops anything it cached.
 * Pixels are stored premultiplied, and get_pixel and set_pixel convert to and from straight ARGB.
 */
#include "platform/gfx/bitmap.h"

#include <cairo.h>

#include <cstring>

namespace platform::gfx {

namespace {
// Larger requests are refused rather than attempted: decoded headers can ask for anything.
constexpr int kMaxSide = 16384;
// With 16384 per side the pixel cap is the tighter limit: 8192 × 8192 = 64 Mi passes, while 8192 ×
// 8193 is refused.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Rows are found by byte offset because stride may exceed width × 4; y is widened before the
// multiply.
std::uint32_t* Row(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          static_cast<std::ptrdiff_t>(y) *
                                              cairo_image_surface_get_stride(s));
}
}  // namespace

void Bitmap::SurfaceRelease::operator()(cairo_surface_t* s) const {
  cairo_surface_destroy(s);
}

Bitmap Bitmap::create(int width, int height) {
  // The product is taken in long long, so 16384 × 16384 cannot overflow int before it is compared.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    return {};
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo signals failure with an error status on the returned surface, which still has to be
  // destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  return Bitmap(s);
}

int Bitmap::width() const {
  return empty() ? 0 : cairo_image_surface_get_width(surface());
}
int Bitmap::height() const {
  return empty() ? 0 : cairo_image_surface_get_height(surface());
}
int Bitmap::stride() const {
  return empty() ? 0 : cairo_image_surface_get_stride(surface());
}

std::uint32_t* Bitmap::pixels() {
  if (empty()) return nullptr;
  // Flushing first makes drawing already queued by cairo visible in the returned buffer.
  cairo_surface_flush(surface());
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface()));
}

const std::uint32_t* Bitmap::pixels() const {
  if (empty()) return nullptr;
  cairo_surface_flush(surface());
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface()));
}

void Bitmap::mark_dirty() {
  if (!empty()) cairo_surface_mark_dirty(surface());
}

Argb Bitmap::get_pixel(int x, int y) const {
  if (empty() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  cairo_surface_flush(surface());
  // The stored word is premultiplied; at low alpha a colour set and read back can come out a step
  // off.
  return Unpremultiply(Row(surface(), y)[x]);
}

void Bitmap::set_pixel(int x, int y, Argb colour) {
  if (empty() || x < 0 || y < 0 || x >= width() || y >= height()) return;
  cairo_surface_flush(surface());
  Row(surface(), y)[x] = Premultiply(colour);
  // Only this one pixel is reported as changed.
  cairo_surface_mark_dirty_rectangle(surface(), x, y, 1, 1);
}

Bitmap Bitmap::clone_area(const Rect& area) const {
  if (empty() || area.empty() || area.left < 0 || area.top < 0 || area.right > width() ||
      area.bottom > height()) {
    return {};
  }
  // The copy goes through create, so its size limits apply and a failure gives an empty result.
  Bitmap copy = create(area.width(), area.height());
  if (copy.empty()) return {};
  cairo_surface_flush(surface());
  // The copy goes row by row because the two strides can differ; Row plus area.left points at the
  // area's first word in the source row.
  for (int y = 0; y < area.height(); ++y) {
    std::memcpy(Row(copy.surface(), y), Row(surface(), area.top + y) + area.left,
                static_cast<std::size_t>(area.width()) * 4);
  }
  copy.mark_dirty();
  return copy;
}

}  // namespace platform::gfx
