/*
 * Builds X Shape rectangles from the alpha of a pixel image and applies or clears a window's
 * bounding shape. RectsFromAlpha turns each row into runs of visible pixels and merges consecutive
 * rows with the same runs into one band. SetWindowShape clamps the rectangles to XRectangle's
 * ranges before handing them to the Shape extension.
 */
#include "platform/os/x11/window_shape.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <limits>

namespace platform::os::x11 {

namespace {

// A half-open run of columns, from begin up to but not including end.
struct Run {
  int begin;
  int end;
  friend bool operator==(const Run&, const Run&) = default;
};

// Without a compositor a kept pixel shows at full strength, so only pixels at least half
// opaque are kept: a faint shadow would otherwise show as a solid dark frame.
constexpr std::uint32_t kVisibleAlpha = 128;

// The alpha sits in the top byte of the 32-bit pixel.
bool Visible(std::uint32_t pixel) {
  return (pixel >> 24) >= kVisibleAlpha;
}

// Alternates between skipping hidden pixels and collecting visible ones, so a row of hidden,
// visible, visible, hidden, visible gives the runs [1,3) and [4,5).
void RowRuns(const PixelView& pixels, int y, std::vector<Run>& runs) {
  runs.clear();
  int x = 0;
  while (x < pixels.width) {
    while (x < pixels.width && !Visible(pixels.at(x, y))) ++x;
    const int begin = x;
    while (x < pixels.width && Visible(pixels.at(x, y))) ++x;
    if (x > begin) runs.push_back({begin, x});
  }
}

// XRectangle positions are shorts, so larger values are clamped, not wrapped.
short Coordinate(int value) {
  return static_cast<short>(
      std::clamp<int>(value, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
}

}  // namespace

std::vector<Rect> RectsFromAlpha(const PixelView& pixels) {
  std::vector<Rect> rects;
  // An empty image, or a stride too short for the width, yields no rectangles.
  if (pixels.empty() || pixels.stride_bytes < pixels.width * 4) return rects;
  std::vector<Run> band;
  std::vector<Run> row;
  int band_top = 0;
  auto close_band = [&](int bottom) {
    for (const Run& run : band) rects.push_back({run.begin, band_top, run.end, bottom});
  };
  for (int y = 0; y < pixels.height; ++y) {
    RowRuns(pixels, y, row);
    // Example: rows 0 and 1 both have the run [2,5), and row 2 has [0,3) and [4,6). Rows 0 and 1
    // merge and are closed at y=2 as 2..5 by 0..2. The last band is closed by the final call
    // below.
    if (y > 0 && row == band) continue;
    // At y=0 the band is still empty, so this adds nothing. A row with no runs likewise adds
    // nothing.
    close_band(y);
    band.swap(row);
    band_top = y;
  }
  close_band(pixels.height);
  return rects;
}

void SetWindowShape(Display* display, XWindow window, std::span<const Rect> rects,
                    ShapeCombine combine) {
  std::vector<XRectangle> boxes;
  boxes.reserve(rects.size());
  for (const Rect& r : rects) {
    if (r.empty()) continue;
    // Sizes are capped at 0xFFFF to fit unsigned short.
    boxes.push_back({Coordinate(r.left), Coordinate(r.top),
                     static_cast<unsigned short>(std::min(r.width(), 0xFFFF)),
                     static_cast<unsigned short>(std::min(r.height(), 0xFFFF))});
  }
  // The caller's rectangles need not be banded; the server sorts them.
  XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, boxes.data(),
                          static_cast<int>(boxes.size()),
                          combine == ShapeCombine::replace ? ShapeSet : ShapeIntersect, Unsorted);
}

// A None mask removes the bounding shape.
void ClearWindowShape(Display* display, XWindow window) {
  XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
}

}  // namespace platform::os::x11
