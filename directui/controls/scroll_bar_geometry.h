#pragma once

#include <array>

#include "directui/core/base/rect_f.h"
#include "platform/gfx/geometry.h"

// The scroll bar's geometry as plain functions of plain numbers: painting and hit testing ask
// the same ones, so what is drawn is what a press finds.
namespace directui {

// Orientation values of ScrollBar (ScrollBarOptions::orientation).
inline constexpr int kScrollBarHorizontal = 1;
inline constexpr int kScrollBarVertical = 2;

// A piece of the bar: what a left press took, what the pointer is over, what is highlighted.
enum class ScrollBarPart : int {
  none = 0,
  first_arrow = 1,
  second_arrow = 2,
  thumb = 3,
  track = 4
};

// The thumb is never shorter than this while there is something to scroll.
inline constexpr int kMinThumbLength = 30;

// The four rectangles of a bar, in canvas coordinates. `thumb` is the track until the thumb
// is placed on it (ThumbRectOn).
struct ScrollBarRects {
  RectF track{};
  RectF thumb{};
  RectF first_arrow{};
  RectF second_arrow{};
};

// The track's extent along the bar, in whole pixels.
struct TrackSpan {
  int start = 0;
  int length = 0;
};

// What a position means on the track.
struct ScrollRange {
  int minimum = 0;
  int maximum = 0;
};

// Arrows at both ends (9 along the bar, 10 across), the track between them one pixel in from
// the sides. Anything but kScrollBarVertical lays out a horizontal bar.
ScrollBarRects BarRects(int orientation, float width, float height);

TrackSpan TrackSpanOf(const RectF& track, int orientation);

// trunc (L × L / (L + maximum)), at least kMinThumbLength; 0 when the maximum is 0 or less
// (nothing to scroll, so no thumb).
int ThumbLengthFor(int track_length, int maximum);

// The value limited to minimum..maximum; the minimum wins when the two cross.
int ClampPosition(int value, ScrollRange range);

// Start of the thumb along the bar: the track start at the minimum, the track's end less the
// thumb at the maximum, in proportion between (truncated).
int ThumbOffsetFor(TrackSpan track, int thumb_length, ScrollRange range, int position);

// The position whose thumb starts at `coordinate` along the bar: the minimum up to the track
// start, the maximum from where the thumb meets the track's end (within 1e-7), in proportion
// between (truncated).
int PositionAt(double coordinate, TrackSpan track, int thumb_length, ScrollRange range);

// The thumb on the track: `offset` and `length` along the bar, the track's extent across it.
RectF ThumbRectOn(const RectF& track, int orientation, int offset, int length);

// The part under a point in canvas coordinates, tested in the order first arrow, second arrow,
// thumb, track. Without a thumb (length 0) nothing is under the pointer.
ScrollBarPart PartAt(const ScrollBarRects& rects, int thumb_length, platform::gfx::PointF point);

// The coordinate along the bar.
float AlongBar(int orientation, platform::gfx::PointF point);

using ArrowTriangle = std::array<platform::gfx::PointF, 3>;
// The triangles drawn in the two arrow rectangles, pointing away from the track.
ArrowTriangle FirstArrowTriangle(int orientation);
ArrowTriangle SecondArrowTriangle(int orientation, const RectF& second_arrow);

}  // namespace directui
