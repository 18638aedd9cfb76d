// The scroll bar's creation, geometry, notification and properties.
#include "directui/controls/scroll_bar.h"

#include "directui/core/element/element_kinds.h"
#include "directui/core/element/redraw_queue.h"

namespace directui {

namespace {

// The fade between the compact and the full look: 60 ms a step.
constexpr int kTransitionInterval = 60;

}  // namespace

int ScrollBar::PositionFromPoint(double coordinate) {
  return PositionAt(coordinate, Track(), thumb_length_, Range());
}

int ScrollBar::ThumbOffset() {
  return ThumbOffsetFor(Track(), thumb_length_, Range(), position_);
}

int ScrollBar::UpdateThumbLength() {
  thumb_length_ = ThumbLengthFor(Track().length, maximum_);
  return thumb_length_;
}

void ScrollBar::NotifyChange() {
  if (thumb_length_ == 0) return;
  if (parent != nullptr) {
    CallRoutine(change_routine_, reinterpret_cast<RoutineArg>(parent), position_);
  } else {
    CallRoutine(change_routine_, position_);
  }
}

void ScrollBar::LayoutBar(float width, float height) {
  const ScrollBarRects rects = BarRects(orientation_, width, height);
  track_ = rects.track;
  thumb_ = rects.thumb;
  first_arrow_ = rects.first_arrow;
  second_arrow_ = rects.second_arrow;
  // With nothing to scroll the relaid bar keeps showing no thumb.
  UpdateThumbLength();
}

Element* ScrollBar::Create(ElementParent parent_element, float x, float y, float width,
                           float height, const ScrollBarOptions& options) {
  // A bar already made stays as it is, options and all.
  if (handle == this) return handle;
  minimum_ = options.minimum;
  maximum_ = options.maximum;
  page_size_ = options.page_size;
  step_ = options.step;
  continuous_tracking_ = options.continuous_tracking;
  orientation_ = options.orientation;
  compact_when_idle_ = options.compact_when_idle;
  position_ = minimum_;
  LayoutBar(width, height);
  return InitElement({.parent = parent_element,
                      .bounds = {x, y, width, height},
                      .kind = kKindScrollBar,
                      .visible = options.visible,
                      .focusable = 1,
                      .transition_interval = kTransitionInterval,
                      .transition_steps = 0,
                      .transition_kind = 0});
}

int ScrollBar::Position(std::optional<int> position) {
  if (!position) return position_;
  const int limited = ClampPosition(*position, Range());
  if (limited == position_) return position_;
  position_ = limited;
  // On a paced display a list following a run moves the bar many times a frame: it is painted
  // once, just before the frame.
  if (host != nullptr && RedrawQueue(host->redraw_queue).AddBeforeFrame(this)) {
    repaint_late_ = true;
  } else {
    Repaint();
  }
  return position_;
}

int ScrollBar::Minimum(std::optional<int> minimum) {
  if (!minimum || *minimum == minimum_) return minimum_;
  minimum_ = *minimum;
  position_ = ClampPosition(position_, Range());
  Repaint();
  return minimum_;
}

int ScrollBar::Maximum(std::optional<int> maximum) {
  if (!maximum || *maximum == maximum_) return maximum_;
  maximum_ = *maximum;
  position_ = ClampPosition(position_, Range());
  UpdateThumbLength();
  Repaint();
  return maximum_;
}

int ScrollBar::PageSize(std::optional<int> size) {
  if (size) page_size_ = *size;
  return page_size_;
}

int ScrollBar::StepSize(std::optional<int> step) {
  if (step) step_ = *step;
  return step_;
}

int ScrollBar::ContinuousTracking(std::optional<int> flag) {
  if (flag) continuous_tracking_ = *flag;
  return continuous_tracking_;
}

int ScrollBar::CompactWhenIdle(std::optional<int> flag) {
  if (flag) compact_when_idle_ = *flag;
  return compact_when_idle_;
}

Routine ScrollBar::SetChangeHandler(Routine routine) {
  change_routine_ = std::move(routine);
  return change_routine_;
}

}  // namespace directui
