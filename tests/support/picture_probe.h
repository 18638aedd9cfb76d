#pragma once

// Reading pictures in tests: where the ink is, what a window shows as a bitmap, rows of pixels
// as text, and pictures written out for a person to look at. One set for the drawing, the
// controls and the effects, so "the ink" means the same everywhere.

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/os/headless/image.h"

namespace test_support {

// The pixels of an area that count as ink, and the box around them.
struct Ink {
  int count = 0;
  platform::gfx::Rect box;  // empty when count is 0
};

// Ink in the part of `area` inside a width × height picture: the pixels `is_ink(x, y)` accepts.
template <class IsInk>
Ink FindInkWhere(int width, int height, const platform::gfx::Rect& area, IsInk is_ink) {
  Ink ink;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x) {
      if (!is_ink(x, y)) continue;
      ink.box = ink.count++ == 0 ? platform::gfx::Rect{x, y, x + 1, y + 1}
                                 : ink.box.unite({x, y, x + 1, y + 1});
    }
  }
  return ink;
}

// Pixels that differ from the background colour.
inline Ink FindInk(const platform::gfx::Bitmap& b, const platform::gfx::Rect& area,
                   platform::gfx::Argb background) {
  return FindInkWhere(b.width(), b.height(), area,
                      [&](int x, int y) { return b.get_pixel(x, y) != background; });
}

inline Ink FindInk(const platform::gfx::Bitmap& b, platform::gfx::Argb background) {
  return FindInk(b, {0, 0, b.width(), b.height()}, background);
}

// Pixels that are not fully transparent.
inline Ink FindPaintedInk(const platform::os::headless::Image& image) {
  return FindInkWhere(image.width, image.height, {0, 0, image.width, image.height},
                      [&](int x, int y) { return image.at(x, y) >> 24 != 0; });
}

// A straight ARGB pixel split up.
struct Pixel {
  int a = 0, r = 0, g = 0, b = 0;
  static Pixel Of(platform::gfx::Argb c) {
    return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFF),
            static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
  }
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// What a window showed (premultiplied) as a bitmap of straight colours.
inline platform::gfx::Bitmap BitmapOf(const platform::os::headless::Image& image) {
  platform::gfx::Bitmap b = platform::gfx::Bitmap::create(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      b.set_pixel(x, y, platform::gfx::Unpremultiply(image.at(x, y)));
    }
  }
  return b;
}

// Equal but for the last bit per channel that premultiplied storage may lose.
inline bool NearlyEqual(platform::gfx::Argb a, platform::gfx::Argb b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

inline char PixelMark(platform::gfx::Argb p, platform::gfx::Argb colour) {
  return p == 0 ? '.' : NearlyEqual(p, colour) ? '#' : '?';
}

// One character per pixel of a row: '.' transparent, '#' the given colour, '?' anything else.
inline std::string Row(const platform::gfx::Bitmap& b, int y, platform::gfx::Argb colour) {
  std::string s;
  for (int x = 0; x < b.width(); ++x) s += PixelMark(b.get_pixel(x, y), colour);
  return s;
}

inline std::string Column(const platform::gfx::Bitmap& b, int x, platform::gfx::Argb colour) {
  std::string s;
  for (int y = 0; y < b.height(); ++y) s += PixelMark(b.get_pixel(x, y), colour);
  return s;
}

inline bool SamePixels(const platform::gfx::Bitmap& a, const platform::gfx::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.get_pixel(x, y) != b.get_pixel(x, y)) return false;
    }
  }
  return true;
}

// Writes the picture as a PNG into the folder SHOULU_DRAWING_PNG_DIR names, when it is set, so
// that a failing pixel test can be looked at: enlarged so that every pixel is a square, over a
// blue-grey ground that shows both light and dark translucent pixels.
inline void SaveForViewing(const platform::gfx::Bitmap& b, const std::string& name) {
  const char* dir = std::getenv("SHOULU_DRAWING_PNG_DIR");
  if (dir == nullptr || b.empty()) return;
  const int scale = b.width() > 60 ? 6 : 16;
  cairo_surface_t* big =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width() * scale, b.height() * scale);
  cairo_t* cr = cairo_create(big);
  cairo_set_source_rgb(cr, 0.5, 0.6, 0.75);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, b.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(big, (std::string(dir) + "/" + name + ".png").c_str());
  cairo_surface_destroy(big);
}

}  // namespace test_support
