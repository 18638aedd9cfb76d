// The scroll bar's painting: the full look with arrows, track and thumb, the compact look with
// a faint thumb alone, and the thumb following a drag.
#include "directui/controls/scroll_bar.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/round_rect.h"
#include "directui/core/element/element_paint.h"
#include "platform/os/messages.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

// Black at the alpha each piece is drawn with.
constexpr Argb kArrowFill = 0x64000000;
constexpr Argb kArrowOutline = 0x3C000000;
constexpr Argb kHotArrowFrame = 0xA0000000;
constexpr Argb kHotArrowFill = 0xA0000000;
constexpr Argb kHotArrowOutline = 0x8C000000;
constexpr Argb kTrackFill = 0x28000000;
constexpr Argb kTrackOutline = 0x1E000000;
constexpr Argb kThumbFill = 0x6E000000;
constexpr Argb kThumbOutline = 0x50000000;
// The compact thumb takes the same faint fill and outline values as the track.
constexpr Argb kCompactThumbFill = 0x28000000;
constexpr Argb kCompactThumbOutline = 0x1E000000;

constexpr float kArrowCorner = 4;
constexpr float kBarCorner = 6;

void DrawRoundShape(gfx::Graphics& graphics, const RectF& rect, float corner, Argb fill,
                    Argb outline) {
  // Fill first, so the outline is drawn over its edge.
  FillRoundRect(graphics, rect, corner, fill);
  DrawRoundRect(graphics, rect, corner, outline, gfx::DashStyle::solid);
}

// A highlighted arrow gets a rounded frame and the darker triangle.
void DrawArrow(gfx::Graphics& graphics, const RectF& rect, const ArrowTriangle& triangle,
               bool highlighted) {
  if (highlighted) {
    DrawRoundRect(graphics, rect, kArrowCorner, kHotArrowFrame, gfx::DashStyle::solid);
  }
  graphics.fill_polygon(CreateSolidBrush(highlighted ? kHotArrowFill : kArrowFill), triangle,
                        gfx::FillMode::alternate);
  graphics.draw_polygon(CreatePen(highlighted ? kHotArrowOutline : kArrowOutline), triangle);
}

}  // namespace

// Every paint of the bar comes here. It works out the point, lets a thumb drag move the position,
// places the thumb, picks the part to highlight and records it on a press. It then draws and
// remembers what it drew, so an identical later move can be skipped.
void ScrollBar::PaintBar(Element*, BarPaint kind, WPARAM wparam, LPARAM lparam) {
  // Whatever paints the bar shows its position.
  repaint_late_ = false;
  // A plain paint comes with no point; while the pointer is over the bar it is asked for.
  const bool has_pointer = kind != BarPaint::plain || pointer_inside_;
  LPARAM at = lparam;
  // Outside the bar a plain paint uses point 0. has_pointer is false then, so that point is never
  // hit tested.
  if (kind == BarPaint::plain) at = pointer_inside_ ? PointerInWindow() : 0;
  // Window coordinates become the bar's own by subtracting its bounds.
  const gfx::PointF point{static_cast<float>(os::x_of_lparam(at)) - bounds.x,
                          static_cast<float>(os::y_of_lparam(at)) - bounds.y};
  const float along = AlongBar(orientation_, point);
  // The host marks the moves of the press it holds for the bar with the bar's handle.
  if (kind == BarPaint::pointer_moved && wparam == HandleParam() &&
      pressed_part_ == ScrollBarPart::thumb && !DragThumb(along)) {
    return;
  }
  thumb_ = ThumbRectOn(track_, orientation_, ThumbOffset(), thumb_length_);
  const bool full = FullLook(kind);
  ScrollBarPart part = ScrollBarPart::none;
  if (full) {
    // A pressed part stays highlighted wherever the pointer goes until the button is released.
    if (pressed_part_ != ScrollBarPart::none) {
      part = pressed_part_;
    } else if (has_pointer) {
      part = PartAt(GetRects(), thumb_length_, point);
    }
    if (kind == BarPaint::press) {
      pressed_part_ = part;
      // Where in the thumb the press landed. A press at 100 on a thumb starting at 85 gives 15,
      // which DragThumb subtracts so the thumb keeps that grip point.
      if (part == ScrollBarPart::thumb) drag_offset_ = static_cast<int>(along - ThumbOffset());
    }
    // A move over the part already highlighted, with the same look and the same thumb rectangle,
    // would repaint the same pixels.
    if (kind == BarPaint::pointer_moved && ShowsAlready(part, full)) return;
  }
  ElementPaintContext context;
  const bool painting = BeginElementPaint(this, context, std::nullopt, true);
  if (painting && context.graphics != nullptr) {
    if (full) {
      DrawFullLook(*context.graphics, part);
    } else {
      DrawCompactLook(*context.graphics);
    }
  }
  // With no thumb, no part is recorded as highlighted.
  if (thumb_length_ < 1) part = ScrollBarPart::none;
  hot_part_ = part;
  painted_thumb_ = thumb_;
  painted_full_ = full;
  // Every press starts the timer. OnTimer then steps an arrow or pages the track, and stops the
  // timer for any other part.
  if (kind == BarPaint::press) StartRepeat();
  // Only a paint that began is ended.
  if (painting) EndElementPaint(this, context);
}

bool ScrollBar::DragThumb(float along) {
  const int next = PositionFromPoint(static_cast<double>(along) - drag_offset_);
  if (next == position_) return false;
  position_ = next;
  // Without continuous tracking, listeners hear of a drag only once, from OnLeftUp on release.
  if (continuous_tracking_ != 0) NotifyChange();
  return true;
}

bool ScrollBar::FullLook(BarPaint kind) const {
  // The compact look is only for a plain paint with compaction on, the pointer outside and nothing
  // pressed.
  return kind != BarPaint::plain || compact_when_idle_ == 0 || pointer_inside_ ||
         pressed_part_ != ScrollBarPart::none;
}

bool ScrollBar::ShowsAlready(ScrollBarPart part, bool full) const {
  return part != ScrollBarPart::none && part == hot_part_ && full == painted_full_ &&
         thumb_ == painted_thumb_;
}

void ScrollBar::DrawFullLook(gfx::Graphics& graphics, ScrollBarPart part) const {
  const bool has_thumb = thumb_length_ > 0;
  DrawArrow(graphics, first_arrow_, FirstArrowTriangle(orientation_),
            has_thumb && part == ScrollBarPart::first_arrow);
  DrawArrow(graphics, second_arrow_, SecondArrowTriangle(orientation_, second_arrow_),
            has_thumb && part == ScrollBarPart::second_arrow);
  DrawRoundShape(graphics, track_, kBarCorner, kTrackFill, kTrackOutline);
  if (has_thumb) DrawRoundShape(graphics, thumb_, kBarCorner, kThumbFill, kThumbOutline);
}

void ScrollBar::DrawCompactLook(gfx::Graphics& graphics) const {
  if (thumb_length_ > 0) {
    DrawRoundShape(graphics, thumb_, kBarCorner, kCompactThumbFill, kCompactThumbOutline);
  }
}

}  // namespace directui
