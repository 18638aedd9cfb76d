#pragma once

#include <cstdint>
#include <optional>

#include "directui/controls/scroll_bar_geometry.h"
#include "directui/core/base/call_routine.h"
#include "directui/core/element/element.h"

namespace directui {

// ScrollBar::Create's options. Left out, each takes the default written beside it.
struct ScrollBarOptions {
  // Accepted for callers and not used: a new bar always starts at its minimum.
  std::optional<int> position{};
  int minimum = 0;
  // 0 or less: nothing to scroll (no thumb, no notifications, no part under the pointer).
  int maximum = 100;
  int page_size = 10;  // what a press on the track adds per repeat
  int step = 1;        // what an arrow adds per repeat
  // 1: the change routine hears every move of a dragged thumb; 0: once, on the release.
  int continuous_tracking = 1;
  int orientation = kScrollBarHorizontal;  // or kScrollBarVertical
  // 1: away from the pointer the bar shows only a faint thumb.
  int compact_when_idle = 1;
  int visible = 1;
};

// What a paint of the bar was asked for by.
enum class BarPaint : int {
  plain = 0,          // WM_PAINT, the pointer leaving
  pointer_moved = 1,  // a mouse move, the pointer entering, an arrow repeat
  press = 2,          // a left press
};

// A thin windowless scroll bar (kind 19): an arrow at each end, a track and a thumb, horizontal
// or vertical. It keeps an integer position in minimum..maximum, steps it every 100 ms while an
// arrow is held, pages it toward the pointer at once and then every 100 ms while the track is
// held (until the thumb reaches the pointer), follows a dragged thumb, and tells its owner of
// each change through the change routine. Away from the pointer it shows only a faint thumb and
// fades in five 60 ms steps to its full look with arrows and track when the pointer comes.
//
// The owner (a list view) uses:
//   bar.Create(list, 0, 0, 10, 10, {.orientation = kScrollBarVertical, .visible = 0});
//   bar.SetChangeHandler([list](RoutineArg parent, RoutineArg position) { ... });
//   bar.Maximum(content - view);  bar.Position(-offset);  bar.StepSize(5);
// and the element operations SetVisible, Move, SetWidth and SetAlpha. Every operation runs on
// the window's thread; another thread goes through RunOnWindowThread.
class ScrollBar : public Element {
 public:
  ScrollBar() = default;

  // WM_PAINT, WM_DESTROY, the mouse, the arrow timer, EXM_MOUSEENTER/LEAVE, EXM_SIZE and
  // EXM_TRANSITIONEND; answers 1 to EXM_QUERYCAPTURE (a press holds the mouse), -1 otherwise.
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;

  // Paints the bar. `lparam` is the pointer in window coordinates for pointer_moved and press;
  // `wparam` the captured element's handle while the host holds the mouse for a press. A press
  // takes the part under the pointer; a move while the thumb is held drags it.
  virtual void PaintBar(Element* element, BarPaint kind, WPARAM wparam, LPARAM lparam);
  // The position for a thumb starting at `coordinate` along the bar (canvas coordinates).
  virtual int PositionFromPoint(double coordinate);
  // Start of the thumb along the bar for the current position.
  virtual int ThumbOffset();
  // Recomputes the thumb length from the current track and maximum and answers it.
  virtual int UpdateThumbLength();
  // Calls the change routine with (parent element, position), or (position) for a bar without
  // a parent element; nothing while there is no thumb.
  virtual void NotifyChange();
  // Lays out arrows, track and thumb for the size and recomputes the thumb length.
  virtual void LayoutBar(float width, float height);
  // Creates the bar in the parent (a host window or an element, normally the owning list) at
  // x, y in window coordinates; the handle, or null when InitElement refuses the parent.
  virtual Element* Create(ElementParent parent, float x, float y, float width, float height,
                          const ScrollBarOptions& options = {});

  // Property accessors: each stores a given value and answers the current one.
  // The position, limited to minimum..maximum; a change repaints but tells no one.
  virtual int Position(std::optional<int> position = std::nullopt);
  // A position below the new minimum is raised to it; repaints.
  virtual int Minimum(std::optional<int> minimum = std::nullopt);
  // A position above the new maximum is lowered to it (then raised to the minimum); the thumb
  // is resized; repaints.
  virtual int Maximum(std::optional<int> maximum = std::nullopt);
  virtual int PageSize(std::optional<int> size = std::nullopt);
  virtual int StepSize(std::optional<int> step = std::nullopt);
  virtual int ContinuousTracking(std::optional<int> flag = std::nullopt);
  virtual int CompactWhenIdle(std::optional<int> flag = std::nullopt);
  // Stores the routine called on every change and answers it.
  virtual Routine SetChangeHandler(Routine routine);

  // Observers of the state the bar shows.
  ScrollBarPart GetPressedPart() const { return pressed_part_; }
  ScrollBarPart GetHotPart() const { return hot_part_; }
  int GetThumbLength() const { return thumb_length_; }
  int GetOrientation() const { return orientation_; }
  // Arrows, track and thumb as the last paint placed them, in canvas coordinates.
  ScrollBarRects GetRects() const {
    return {.track = track_,
            .thumb = thumb_,
            .first_arrow = first_arrow_,
            .second_arrow = second_arrow_};
  }

 private:
  // Message handling (scroll_bar_input.cpp).
  void OnMouseMove(WPARAM wparam, LPARAM lparam);
  void OnMouseEnter(WPARAM wparam);
  void OnMouseLeave(WPARAM wparam, LPARAM lparam);
  void OnLeftUp();
  void OnTimer();
  void OnDestroy();
  void StartFade();
  void StartRepeat();
  void StopRepeat();
  // One page toward the pointer (window coordinates) unless the thumb is under it; whether the
  // position moved.
  bool PageTowardPointer(LPARAM pointer);
  LPARAM PointerInWindow() const;

  // Painting (scroll_bar_paint.cpp).
  // Moves the position with a dragged thumb; whether it changed.
  bool DragThumb(float along);
  bool FullLook(BarPaint kind) const;
  bool ShowsAlready(ScrollBarPart part, bool full) const;
  void DrawFullLook(platform::gfx::Graphics& graphics, ScrollBarPart part) const;
  void DrawCompactLook(platform::gfx::Graphics& graphics) const;

  ScrollRange Range() const { return {minimum_, maximum_}; }
  TrackSpan Track() const { return TrackSpanOf(track_, orientation_); }

  bool repaint_late_ = false;  // the position changed; painted before the next frame
  int minimum_ = 0;
  int maximum_ = 0;
  int page_size_ = 0;
  int step_ = 0;
  int continuous_tracking_ = 0;
  int orientation_ = kScrollBarHorizontal;
  ScrollBarPart pressed_part_ = ScrollBarPart::none;
  int compact_when_idle_ = 0;
  int position_ = 0;
  int thumb_length_ = 0;
  int drag_offset_ = 0;
  RectF track_{};
  RectF thumb_{};
  RectF first_arrow_{};
  RectF second_arrow_{};
  Routine change_routine_{};
  ScrollBarPart hot_part_ = ScrollBarPart::none;
  // Between EXM_MOUSEENTER and EXM_MOUSELEAVE: a repaint then keeps the full look.
  bool pointer_inside_ = false;
  // What the last paint drew, so a move over the same part repaints only when the picture
  // would change (the thumb moved, or the look is another).
  RectF painted_thumb_{};
  bool painted_full_ = false;
};

}  // namespace directui
