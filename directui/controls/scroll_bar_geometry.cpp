/*
 * Turns a bar's size, range and position into pixels and back, as pure functions that share no
 * state. BarRects lays out the arrows and the track. TrackSpanOf reduces the track to a start and
 * length, from which ThumbLengthFor sizes the thumb, ThumbOffsetFor places it and ThumbRectOn
 * makes its rectangle. PositionAt runs ThumbOffsetFor backwards for a drag, and PartAt hit tests
 * the same rectangles the painter draws.
 */
#include "directui/controls/scroll_bar_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace directui {

namespace gfx = platform::gfx;

namespace {

// A coordinate this little short of the thumb's last start still counts as reaching it, so the end
// of a drag answers the maximum instead of one below it after truncation.
constexpr double kFarEndTolerance = 1e-7;

bool IsVertical(int orientation) {
  return orientation == kScrollBarVertical;
}

// Whole pixels of a computed length or coordinate; values past int's range are pinned to it.
int Truncate(double value) {
  // Casting NaN to int is undefined behaviour, so NaN maps to 0 before the clamp.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  // Truncating first rounds toward zero (-0.9 gives 0, 2.7 gives 2). Clamping in double keeps the
  // cast in range, so 1e10 gives INT_MAX.
  return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

bool Contains(const RectF& r, gfx::PointF p) {
  // Half-open: a point on the right or bottom edge is outside, so neighbouring rectangles never
  // both claim it.
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

}  // namespace

ScrollBarRects BarRects(int orientation, float width, float height) {
  const float w = std::trunc(width);
  const float h = std::trunc(height);
  ScrollBarRects rects;
  if (IsVertical(orientation)) {
    // Vertical, height 200: the arrows cover 0 to 9 and 191 to 200 and the track 10 to 190,
    // leaving a one-pixel gap at each end.
    rects.first_arrow = {0, 0, 10, 9};
    rects.second_arrow = {0, h - 9, 10, 9};
    rects.track = {1, 10, 8, h - 20};
  } else {
    rects.first_arrow = {0, 0, 9, 10};
    rects.second_arrow = {w - 9, 0, 9, 10};
    rects.track = {10, 1, w - 20, 8};
  }
  rects.thumb = rects.track;
  return rects;
}

TrackSpan TrackSpanOf(const RectF& track, int orientation) {
  if (IsVertical(orientation)) {
    return {static_cast<int>(track.y), static_cast<int>(track.height)};
  }
  return {static_cast<int>(track.x), static_cast<int>(track.width)};
}

int ThumbLengthFor(int track_length, int maximum) {
  if (maximum <= 0) return 0;
  const double length = track_length;
  const double total = length + maximum;
  // A track shorter than nothing has no proportion to keep: the thumb takes its least length.
  if (total <= 0) return kMinThumbLength;
  // Track 180, maximum 60: 180 × 180 / 240 = 135. Maximum 1000: 180 × 180 / 1180 = 27.4, truncated
  // to 27 and raised to 30.
  return std::max(kMinThumbLength, Truncate(length * (length / total)));
}

int ClampPosition(int value, ScrollRange range) {
  return std::max(std::min(value, range.maximum), range.minimum);
}

int ThumbOffsetFor(TrackSpan track, int thumb_length, ScrollRange range, int position) {
  const double span = static_cast<double>(range.maximum) - range.minimum;
  // An empty range has no proportion: the thumb stays at the track's start.
  if (span <= 0) return track.start;
  const double room = static_cast<double>(track.length) - thumb_length;
  // Track starting at 10 with length 180, thumb 30, range 0 to 100, position 50: room is 150, so
  // the offset is 10 + 50 × 150 / 100 = 85.
  return Truncate(track.start + (static_cast<double>(position) - range.minimum) * room / span);
}

int PositionAt(double coordinate, TrackSpan track, int thumb_length, ScrollRange range) {
  if (coordinate <= track.start) return range.minimum;
  const double far_start = static_cast<double>(track.start) + track.length - thumb_length;
  if (coordinate - far_start >= -kFarEndTolerance) return range.maximum;
  // Here start < coordinate < far_start, so the room is above 0.
  const double room = far_start - track.start;
  const double span = static_cast<double>(range.maximum) - range.minimum;
  // The same numbers inverted: coordinate 85 and far_start 160 give (85 − 10) × 100 / 150 = 50.
  return ClampPosition(Truncate((coordinate - track.start) * span / room + range.minimum), range);
}

RectF ThumbRectOn(const RectF& track, int orientation, int offset, int length) {
  RectF thumb = track;
  if (IsVertical(orientation)) {
    thumb.y = static_cast<float>(offset);
    thumb.height = static_cast<float>(length);
  } else {
    thumb.x = static_cast<float>(offset);
    thumb.width = static_cast<float>(length);
  }
  return thumb;
}

ScrollBarPart PartAt(const ScrollBarRects& rects, int thumb_length, gfx::PointF point) {
  if (thumb_length <= 0) return ScrollBarPart::none;
  if (Contains(rects.first_arrow, point)) return ScrollBarPart::first_arrow;
  if (Contains(rects.second_arrow, point)) return ScrollBarPart::second_arrow;
  // The thumb lies inside the track, so it is tested first.
  if (Contains(rects.thumb, point)) return ScrollBarPart::thumb;
  if (Contains(rects.track, point)) return ScrollBarPart::track;
  return ScrollBarPart::none;
}

float AlongBar(int orientation, gfx::PointF point) {
  return IsVertical(orientation) ? point.y : point.x;
}

ArrowTriangle FirstArrowTriangle(int orientation) {
  if (IsVertical(orientation)) return {{{4.5f, 2}, {1, 5}, {8, 5}}};
  return {{{2, 4.5f}, {5, 1}, {5, 8}}};
}

ArrowTriangle SecondArrowTriangle(int orientation, const RectF& second_arrow) {
  const float x2 = second_arrow.x;
  const float y2 = second_arrow.y;
  if (IsVertical(orientation)) return {{{4.5f, y2 + 6}, {1, y2 + 3}, {8, y2 + 3}}};
  return {{{x2 + 6, 4.5f}, {x2 + 3, 1}, {x2 + 3, 8}}};
}

}  // namespace directui
