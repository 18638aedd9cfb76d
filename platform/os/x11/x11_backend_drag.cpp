// The system move and edge sizing: handed to the window manager where one supports it, done by
// the layer itself otherwise.
#include "platform/os/x11/error_trap.h"
#include "platform/os/x11/pointer_query.h"
#include "platform/os/x11/window_manager.h"
#include "platform/os/x11/x11_backend.h"
#include "platform/os/x11/x11_backend_record.h"

namespace platform::os::x11 {

namespace {

// Bits for pointer buttons 1 to 5. begin_move_size masks the queried pointer state with these bits
// so that only buttons decide whether a drag can start.
constexpr unsigned kButtonsHeld =
    Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// The fallback after the switch is reached only by values outside the listed edges.
MoveResizeDirection DirectionOf(MoveSizeEdge edge) {
  switch (edge) {
    case MoveSizeEdge::move:
      return MoveResizeDirection::kMove;
    case MoveSizeEdge::left:
      return MoveResizeDirection::kSizeLeft;
    case MoveSizeEdge::right:
      return MoveResizeDirection::kSizeRight;
    case MoveSizeEdge::top:
      return MoveResizeDirection::kSizeTop;
    case MoveSizeEdge::bottom:
      return MoveResizeDirection::kSizeBottom;
    case MoveSizeEdge::top_left:
      return MoveResizeDirection::kSizeTopLeft;
    case MoveSizeEdge::top_right:
      return MoveResizeDirection::kSizeTopRight;
    case MoveSizeEdge::bottom_left:
      return MoveResizeDirection::kSizeBottomLeft;
    case MoveSizeEdge::bottom_right:
      return MoveResizeDirection::kSizeBottomRight;
  }
  return MoveResizeDirection::kMove;
}

// Opposite edges share a cursor, and so do opposite corners: top_left and bottom_right both give
// size_nwse.
CursorShape CursorOf(MoveSizeEdge edge) {
  switch (edge) {
    case MoveSizeEdge::move:
      return CursorShape::size_all;
    case MoveSizeEdge::left:
    case MoveSizeEdge::right:
      return CursorShape::size_we;
    case MoveSizeEdge::top:
    case MoveSizeEdge::bottom:
      return CursorShape::size_ns;
    case MoveSizeEdge::top_left:
    case MoveSizeEdge::bottom_right:
      return CursorShape::size_nwse;
    case MoveSizeEdge::top_right:
    case MoveSizeEdge::bottom_left:
      return CursorShape::size_nesw;
  }
  return CursorShape::arrow;
}

// Returns the lowest held button number, or 0 when none is held. A mask holding Button3Mask and
// Button1Mask returns 1, because button 1 is checked first.
int FirstHeldButton(unsigned mask) {
  for (int button = 1; button <= 5; ++button) {
    if ((mask & (Button1Mask << (button - 1))) != 0) return button;
  }
  return 0;
}

}  // namespace

void X11Backend::begin_move_size(Window window, MoveSizeEdge edge, Point screen) {
  Record* record = Find(window);
  if (record == nullptr) return;
  // A drag already running is ended and reported first, so at most one drag_ exists at a time.
  EndDrag(true);
  Display* display = connection_->display();
  const std::optional<PointerQuery> query = QueryPointer(display, connection_->root());
  // A failed pointer query counts as no button held.
  const unsigned mask = query ? query->mask : 0;
  const int button = FirstHeldButton(mask & kButtonsHeld);
  if (button == 0) {
    // The desktop hears the end at once instead of waiting for a drag that never starts.
    sink_->move_size_ended(window);  // released before the drag could begin
    return;
  }
  // Popups never go to the window manager. Other windows go to it when it advertises
  // _NET_WM_MOVERESIZE.
  if (!record->native->popup() &&
      WindowManagerSupports(*connection_, connection_->atoms().net_wm_moveresize)) {
    // With no follow set, OnButton, OnMotion and OnCrossing end this drag once the buttons are up
    // or the manager's grab ends.
    drag_ = Drag{.window = window, .by_window_manager = true, .follow = std::nullopt};
    grab_ = kNoWindow;  // SendMoveResize gives our grab up for the window manager's
    SendMoveResize(*connection_, record->native->id(), screen.x, screen.y, DirectionOf(edge),
                   button);
    return;
  }
  drag_ = Drag{.window = window,
               .by_window_manager = false,
               .follow = PointerDrag(edge, record->bounds, screen, {1, 1})};
  // This grab routes releases and motion to the window, so OnButton ends the drag and OnMotion
  // feeds FollowDrag. The cursor shows the edge being dragged.
  XGrabPointer(display, record->native->id(), False, ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, cursors_.Get(CursorOf(edge)), CurrentTime);
  XFlush(display);
}

// Returns false when no layer-driven drag runs or its window is gone, and true otherwise, even if
// the bounds did not change. OnConfigure ignores this window while such a drag runs, so these
// bounds stay the reported ones.
bool X11Backend::FollowDrag(Point pointer) {
  if (!drag_ || !drag_->follow) return false;
  Record* record = Find(drag_->window);
  if (record == nullptr) return false;
  const Rect bounds = drag_->follow->Follow(pointer);
  if (bounds == record->bounds) return true;
  MoveResize(*record, bounds);
  sink_->geometry_changed(record->handle, bounds);
  return true;
}

void X11Backend::EndDrag(bool report) {
  if (!drag_) return;
  const Window window = drag_->window;
  const bool by_window_manager = drag_->by_window_manager;
  drag_.reset();
  if (!by_window_manager) {
    // The drag took the pointer; a capture the desktop held ends with it, as a system move does.
    XUngrabPointer(connection_->display(), CurrentTime);
    XFlush(connection_->display());
    grab_ = kNoWindow;
  }
  // The end is reported only when the caller asks for it and a sink is set.
  if (report && sink_ != nullptr) sink_->move_size_ended(window);
}

}  // namespace platform::os::x11
