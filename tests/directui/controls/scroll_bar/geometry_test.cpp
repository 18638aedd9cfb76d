// The scroll bar's geometry as tables: the rectangles of a bar, the thumb's length and place,
// the position a point along the bar stands for, and the part under a point.
#include <gtest/gtest.h>

#include "directui/controls/scroll_bar_geometry.h"

namespace directui {
namespace {

using platform::gfx::PointF;

TEST(ScrollBarGeometry, BarRectsPutArrowsAtTheEndsAndTheTrackBetween) {
  struct Case {
    int orientation;
    float width, height;
    RectF first, second, track;
  };
  const Case cases[] = {
      {kScrollBarHorizontal, 200, 10, {0, 0, 9, 10}, {191, 0, 9, 10}, {10, 1, 180, 8}},
      {kScrollBarVertical, 10, 160, {0, 0, 10, 9}, {0, 151, 10, 9}, {1, 10, 8, 140}},
      // Sizes count in whole pixels.
      {kScrollBarHorizontal, 200.8f, 10.5f, {0, 0, 9, 10}, {191, 0, 9, 10}, {10, 1, 180, 8}},
      {kScrollBarVertical, 10.9f, 160.7f, {0, 0, 10, 9}, {0, 151, 10, 9}, {1, 10, 8, 140}},
      // An orientation the bar does not know lays it out across.
      {3, 120, 10, {0, 0, 9, 10}, {111, 0, 9, 10}, {10, 1, 100, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.width << "x" << c.height);
    const ScrollBarRects rects = BarRects(c.orientation, c.width, c.height);
    EXPECT_EQ(rects.first_arrow, c.first);
    EXPECT_EQ(rects.second_arrow, c.second);
    EXPECT_EQ(rects.track, c.track);
    EXPECT_EQ(rects.thumb, c.track);
  }
}

TEST(ScrollBarGeometry, ThumbLengthKeepsTheTrackInProportionAndAtLeastThirty) {
  struct Case {
    int track_length, maximum, expected;
  };
  const Case cases[] = {
      {140, 100, 81},   // 140 * 140 / 240 = 81.67
      {180, 100, 115},  // 180 * 180 / 280 = 115.7
      {300, 1, 299},    // 300 * 300 / 301 = 299.003
      {100, 1000, 30},  // 100 * 100 / 1100 = 9.09, raised
      {100, 0, 0},      // nothing to scroll: no thumb
      {100, -5, 0},
      {0, 10, 30},
      {-100, 50, 30},  // a bar too small for its arrows: no proportion to keep
      {2000000000, 2000000000, 1000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThumbLengthFor(c.track_length, c.maximum), c.expected)
        << c.track_length << " / " << c.maximum;
  }
}

TEST(ScrollBarGeometry, PositionsAreLimitedToTheRangeAndTheMinimumWinsWhenTheyCross) {
  struct Case {
    int value;
    ScrollRange range;
    int expected;
  };
  const Case cases[] = {
      {-5, {0, 100}, 0},  {150, {0, 100}, 100}, {50, {0, 100}, 50},
      {5, {20, 120}, 20}, {5, {20, 10}, 20},    {-2147483647 - 1, {-10, 10}, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampPosition(c.value, c.range), c.expected)
        << c.value << " in " << c.range.minimum << ".." << c.range.maximum;
  }
}

// A vertical bar 10 x 160: track 10..150, thumb 81 long, 59 pixels of room. A horizontal bar
// 200 x 10: track 10..190, thumb 115 long, 65 pixels of room.
struct Bar {
  const char* name;
  int orientation;
  float width, height;
  int thumb_length;
};
const Bar kVertical{"vertical", kScrollBarVertical, 10, 160, 81};
const Bar kHorizontal{"horizontal", kScrollBarHorizontal, 200, 10, 115};

TrackSpan SpanOf(const Bar& bar) {
  return TrackSpanOf(BarRects(bar.orientation, bar.width, bar.height).track, bar.orientation);
}

TEST(ScrollBarGeometry, TrackSpanIsAlongTheBar) {
  EXPECT_EQ(SpanOf(kVertical).start, 10);
  EXPECT_EQ(SpanOf(kVertical).length, 140);
  EXPECT_EQ(SpanOf(kHorizontal).start, 10);
  EXPECT_EQ(SpanOf(kHorizontal).length, 180);
  EXPECT_EQ(ThumbLengthFor(SpanOf(kVertical).length, 100), kVertical.thumb_length);
  EXPECT_EQ(ThumbLengthFor(SpanOf(kHorizontal).length, 100), kHorizontal.thumb_length);
}

TEST(ScrollBarGeometry, ThumbOffsetRunsFromTheTrackStartToItsEndLessTheThumb) {
  struct Case {
    const Bar* bar;
    ScrollRange range;
    int position, expected;
  };
  const Case cases[] = {
      {&kVertical, {0, 100}, 0, 10},
      {&kVertical, {0, 100}, 50, 39},  // 10 + 29.5
      {&kVertical, {0, 100}, 100, 69},
      {&kHorizontal, {0, 100}, 0, 10},
      {&kHorizontal, {0, 100}, 50, 42},  // 10 + 32.5
      {&kHorizontal, {0, 100}, 100, 75},
      {&kVertical, {20, 120}, 20, 10},
      {&kVertical, {20, 120}, 70, 39},
      {&kVertical, {20, 120}, 120, 69},
      {&kVertical, {-50, 50}, 0, 39},  // the middle of a range around 0
      {&kVertical, {50, 50}, 50, 10},  // an empty range keeps the thumb at the start
      {&kVertical, {0, 2147483647}, 2147483647, 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bar->name << " " << c.range.minimum << ".."
                                      << c.range.maximum << " at " << c.position);
    EXPECT_EQ(ThumbOffsetFor(SpanOf(*c.bar), c.bar->thumb_length, c.range, c.position), c.expected);
  }
}

TEST(ScrollBarGeometry, PositionAtAPointAlongTheBar) {
  struct Case {
    const Bar* bar;
    ScrollRange range;
    double coordinate;
    int expected;
  };
  const Case cases[] = {
      // Before the track and at its start: the minimum.
      {&kVertical, {0, 100}, -40, 0},
      {&kVertical, {0, 100}, 10, 0},
      {&kHorizontal, {20, 120}, 3, 20},
      // Inside: in proportion, truncated.
      {&kVertical, {0, 100}, 39.5, 50},       // 29.5 * 100 / 59
      {&kVertical, {0, 100}, 10.5, 0},        // 0.85
      {&kVertical, {20, 120}, 39.5, 70},      // 50 + 20
      {&kHorizontal, {0, 100}, 42.5, 50},     // 32.5 * 100 / 65
      {&kHorizontal, {0, 100}, 74.0, 98},     // 64 * 100 / 65 = 98.5
      {&kVertical, {0, 100}, 69 - 1e-6, 99},  // just short of the far end
      // Where the thumb meets the track's end, within 1e-7, and beyond: the maximum.
      {&kVertical, {0, 100}, 69, 100},
      {&kVertical, {0, 100}, 69 - 1e-8, 100},
      {&kVertical, {0, 100}, 500, 100},
      {&kHorizontal, {0, 100}, 75, 100},
      {&kHorizontal, {0, 100}, 75 - 5e-8, 100},
      {&kHorizontal, {20, 120}, 190, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bar->name << " " << c.range.minimum << ".."
                                      << c.range.maximum << " at " << c.coordinate);
    EXPECT_EQ(PositionAt(c.coordinate, SpanOf(*c.bar), c.bar->thumb_length, c.range), c.expected);
  }
}

TEST(ScrollBarGeometry, PositionAtAndThumbOffsetAgreeAtTheEndsAndTheMiddle) {
  for (const Bar* bar : {&kVertical, &kHorizontal}) {
    SCOPED_TRACE(bar->name);
    for (int position : {0, 50, 100}) {
      const int offset = ThumbOffsetFor(SpanOf(*bar), bar->thumb_length, {0, 100}, position);
      // The offset is truncated, so the way back may land one short of the middle.
      const int back = PositionAt(offset, SpanOf(*bar), bar->thumb_length, {0, 100});
      EXPECT_LE(back, position);
      EXPECT_GE(back, position - 1);
    }
  }
}

TEST(ScrollBarGeometry, PartAtTestsArrowsThenThumbThenTrack) {
  ScrollBarRects rects = BarRects(kScrollBarVertical, 10, 160);
  rects.thumb = ThumbRectOn(rects.track, kScrollBarVertical, 39, 81);
  EXPECT_EQ(rects.thumb, (RectF{1, 39, 8, 81}));
  struct Case {
    PointF point;
    int thumb_length;
    ScrollBarPart expected;
  };
  const Case cases[] = {
      {{5, 4}, 81, ScrollBarPart::first_arrow},
      {{9.5f, 8.9f}, 81, ScrollBarPart::first_arrow},
      {{5, 155}, 81, ScrollBarPart::second_arrow},
      {{5, 39}, 81, ScrollBarPart::thumb},
      {{5, 119.5f}, 81, ScrollBarPart::thumb},
      {{5, 120}, 81, ScrollBarPart::track},
      {{5, 20}, 81, ScrollBarPart::track},
      {{0.5f, 50}, 81, ScrollBarPart::none},  // beside the track
      {{9, 50}, 81, ScrollBarPart::none},
      {{5, 9.5f}, 81, ScrollBarPart::none},  // between arrow and track
      {{5, 170}, 81, ScrollBarPart::none},
      // Without a thumb nothing is under the pointer, arrows included.
      {{5, 4}, 0, ScrollBarPart::none},
      {{5, 50}, 0, ScrollBarPart::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartAt(rects, c.thumb_length, c.point), c.expected)
        << c.point.x << ", " << c.point.y << " thumb " << c.thumb_length;
  }
}

TEST(ScrollBarGeometry, ThumbRectAndCoordinateFollowTheOrientation) {
  const RectF across = ThumbRectOn({10, 1, 180, 8}, kScrollBarHorizontal, 42, 115);
  EXPECT_EQ(across, (RectF{42, 1, 115, 8}));
  EXPECT_EQ(AlongBar(kScrollBarHorizontal, {7, 3}), 7);
  EXPECT_EQ(AlongBar(kScrollBarVertical, {7, 3}), 3);
}

}  // namespace
}  // namespace directui
