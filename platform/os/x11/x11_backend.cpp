/*
 * Drives native X11 windows for the desktop. Each desktop handle owns a Record holding the native
 * window and its presenter, and handles_ maps native ids back to handles. The wake source joins
 * the X socket and an eventfd under one epoll, so the desktop's poll also wakes for events Xlib
 * already holds. drain then hands each event to Dispatch. Stacking of topmost windows and popups
 * is enforced by EnforceBands after each show or raise. An open menu holds the keyboard and
 * pointer grabs, sharing the pointer with explicit captures and drags.
 */
#include "platform/os/x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/os/x11/clipboard_owner.h"
#include "platform/os/x11/error_trap.h"
#include "platform/os/x11/pointer_query.h"
#include "platform/os/x11/window_manager.h"
#include "platform/os/x11/window_properties.h"
#include "platform/os/x11/window_shape.h"
#include "platform/os/x11/x11_backend_record.h"

namespace platform::os::x11 {

namespace {

// Premultiplied pixels scaled by a constant alpha, as a layered window blends them.
std::uint32_t ScalePixel(std::uint32_t pixel, unsigned alpha) {
  // Rounds each premultiplied channel to the nearest value. For 200 at alpha 128, (25600+127)/255
  // gives 100. Alpha 255 leaves pixels unchanged, and alpha 0 clears them.
  auto scale = [&](int shift) {
    const std::uint32_t value = (pixel >> shift) & 0xFF;
    return ((value * alpha + 127) / 255) << shift;
  };
  return scale(24) | scale(16) | scale(8) | scale(0);
}

}  // namespace

// --- wake source ----------------------------------------------------------------------------

X11Backend::WakeSource::WakeSource(int x_fd)
    : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)), event_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Both descriptors go into one epoll set, so its descriptor is readable whenever either the X
  // socket or the eventfd is.
  for (int fd : {x_fd, event_fd_}) {
    epoll_event interest{};
    interest.events = EPOLLIN;
    interest.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &interest);
  }
}

X11Backend::WakeSource::~WakeSource() {
  if (event_fd_ >= 0) close(event_fd_);
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

// Adds 1 to the eventfd counter, which stays readable until Clear reads it.
void X11Backend::WakeSource::Signal() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(event_fd_, &one, sizeof one);
}

// A read returns the whole count and resets it to zero. Because the eventfd is non-blocking, a
// read with nothing signalled fails at once, which is harmless.
void X11Backend::WakeSource::Clear() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read_bytes = read(event_fd_, &count, sizeof count);
}

// --- set-up ---------------------------------------------------------------------------------

X11Backend::X11Backend(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      visuals_(*connection_),
      cursors_(connection_->display()),
      wake_(connection_->fd()) {
  // Property changes of the root tell us about work-area changes; nothing else is needed there.
  XSelectInput(connection_->display(), connection_->root(), PropertyChangeMask);
}

// Ends any drag and drops the clipboard and windows while the connection is still open. The final
// flush sends the requests before connection_ closes.
X11Backend::~X11Backend() {
  EndDrag(false);
  clipboard_.reset();
  records_.clear();
  handles_.clear();
  XFlush(connection_->display());
}

// A failed open returns no backend, together with the display's error.
X11BackendOpenResult OpenX11Backend(std::optional<std::string> display_name) {
  DisplayOpenResult opened = OpenDisplay(std::move(display_name));
  if (!opened.connection) return {nullptr, opened.error};
  return {std::make_unique<X11Backend>(std::move(opened.connection)), {}};
}

X11Backend::Record* X11Backend::Find(Window window) {
  const auto found = records_.find(window);
  return found == records_.end() ? nullptr : found->second.get();
}

const X11Backend::Record* X11Backend::Find(Window window) const {
  const auto found = records_.find(window);
  return found == records_.end() ? nullptr : found->second.get();
}

// Native id to handle, then handle to record, so an id the backend did not create finds no record.
X11Backend::Record* X11Backend::FindNative(XWindow id) {
  return Find(HandleOf(id));
}

Window X11Backend::HandleOf(XWindow id) const {
  const auto found = handles_.find(id);
  return found == handles_.end() ? kNoWindow : found->second;
}

XWindow X11Backend::native_id(Window window) const {
  const Record* record = Find(window);
  return record == nullptr ? None : record->native->id();
}

bool X11Backend::presents_through_shared_memory(Window window) const {
  const Record* record = Find(window);
  return record != nullptr && record->presenter->shared();
}

bool X11Backend::WindowManaged() const {
  return WindowManagerRunning(*connection_);
}

// --- display-wide facts ---------------------------------------------------------------------

Size X11Backend::screen_size() {
  Display* display = connection_->display();
  return {DisplayWidth(display, connection_->screen()),
          DisplayHeight(display, connection_->screen())};
}

Rect X11Backend::work_area() {
  return WorkArea(*connection_);
}

std::optional<Point> X11Backend::pointer_position() {
  const std::optional<PointerQuery> query =
      QueryPointer(connection_->display(), connection_->root());
  if (!query) return std::nullopt;
  return query->root;
}

// --- windows --------------------------------------------------------------------------------

bool X11Backend::create_window(Window window, const NativeWindowDescription& description) {
  // Refuses an empty handle and one already in use.
  if (!window || Find(window) != nullptr) return false;
  Display* display = connection_->display();
  const Record* owner = Find(description.owner);
  NativeWindowOptions options{
      .kind = description.menu ? NativeWindowKind::kPopup : NativeWindowKind::kTopLevel,
      .bounds = description.bounds,
      .owner = owner != nullptr ? std::optional<XWindow>(owner->native->id()) : std::nullopt,
  };
  // Under a compositor every window takes the ARGB visual: a window may become layered for an
  // opening effect and opaque again afterwards, and the visual cannot change.
  const VisualChoice visual = visuals_.ForNewWindow();
  // X errors arrive asynchronously. The trap catches any raised by the window's creation, so a
  // refused window leaves nothing recorded.
  ErrorTrap trap(display);
  auto native = std::make_unique<NativeWindow>(*connection_, options, visual);
  if (trap.Check() != 0) return false;

  auto record = std::make_unique<Record>();
  record->handle = window;
  record->bounds = description.bounds;
  record->parent = connection_->root();
  record->owner = description.owner;
  record->topmost = description.topmost;
  record->layered = description.layered;
  record->tool_window = description.tool_window;
  // The presenter is built from the local native before ownership moves into the record.
  record->presenter = std::make_unique<Presenter>(*connection_, native->id(), visual);
  record->native = std::move(native);
  SetUtf8Title(*connection_, record->native->id(), description.title);
  std::vector<Atom> state;
  if (description.topmost) state.push_back(connection_->atoms().net_wm_state_above);
  if (description.tool_window) state.push_back(connection_->atoms().net_wm_state_skip_taskbar);
  // The _NET_WM_STATE property is written before the first map, while the window is still
  // unmapped.
  if (!state.empty()) WriteNetWmState(*connection_, record->native->id(), state);

  // Lets events that carry a native id find the window's record.
  handles_[record->native->id()] = window;
  // The reference stays valid after the move, because only the unique_ptr moves and the Record
  // itself does not.
  Record& added = *record;
  records_[window] = std::move(record);
  if (description.topmost) topmost_order_.push_back(window);
  // Without an ARGB visual, ApplyShape cuts the window to the visible pixels of its layered frame.
  if (added.layered) ApplyShape(added);
  XFlush(display);
  return true;
}

// Drag, pointer capture and menu hold all refer to the window, so they are released before its
// record goes.
void X11Backend::destroy_window(Window window) {
  Record* record = Find(window);
  if (record == nullptr) return;
  if (drag_ && drag_->window == window) EndDrag(false);
  if (grab_ == window) release_grab();
  if (menu_hold_ == window) ReleaseMenuHold();
  std::erase(topmost_order_, window);
  handles_.erase(record->native->id());
  records_.erase(window);
}

void X11Backend::MoveResize(Record& record, const Rect& bounds) {
  if (bounds.empty()) return;
  // Stores the serial of the request SetBounds is about to send in the record.
  record.configure_serial = NextRequest(connection_->display());
  record.native->SetBounds(bounds);
  record.bounds = bounds;
}

void X11Backend::set_geometry(Window window, Rect bounds) {
  if (Record* record = Find(window)) MoveResize(*record, bounds);
}

void X11Backend::set_visible(Window window, bool visible, bool activate_it) {
  Record* record = Find(window);
  if (record == nullptr) return;
  record->visible = visible;
  // Hiding also cancels a focus still waiting for MapNotify and drops the iconic mark.
  if (!visible) {
    record->activate_on_map = false;
    if (menu_hold_ == window) ReleaseMenuHold();
    record->native->Hide();
    record->iconic = false;
    return;
  }
  // Without a window manager a minimized window is unmapped, so showing it must wait for a
  // restore.
  if (record->state == NativeShowState::minimized && !WindowManaged()) return;  // stays hidden
  record->native->Show();
  EnforceBands();
  if (activate_it) {
    // Focus needs a viewable window: at once without a window manager, on MapNotify with one.
    if (record->native->popup() || !WindowManaged()) {
      FocusNow(*record);
    } else {
      record->activate_on_map = true;
    }
  }
}

// Minimizing applies only to a visible window that is not already minimized. Restoring applies
// only to one left iconic and still visible. Any other change just records the state.
void X11Backend::set_show_state(Window window, NativeShowState state) {
  Record* record = Find(window);
  if (record == nullptr) return;
  const NativeShowState previous = record->state;
  record->state = state;
  Display* display = connection_->display();
  if (state == NativeShowState::minimized) {
    if (!record->visible || previous == NativeShowState::minimized) return;
    if (WindowManaged()) {
      // With a window manager the window is iconified, so the manager keeps an icon for it.
      XIconifyWindow(display, record->native->id(), connection_->screen());
    } else {
      XUnmapWindow(display, record->native->id());  // nobody keeps an icon: the window goes away
    }
    record->iconic = true;
  } else if (record->iconic && record->visible) {
    // Maximised geometry comes from the desktop through set_geometry; telling a window manager
    // "maximised" would make it size the window to its own idea of the work area.
    record->native->Show();
    record->iconic = false;
    EnforceBands();
  }
  XFlush(display);
}

// Puts the window directly below `above` when both are top-level. Otherwise it raises the window.
// A topmost window moves to the top of the band's order either way.
void X11Backend::restack(Window window, Window above) {
  Record* record = Find(window);
  if (record == nullptr) return;
  Display* display = connection_->display();
  const Record* sibling = Find(above);
  if (sibling != nullptr && record->parent == connection_->root() &&
      sibling->parent == connection_->root()) {
    XWindowChanges changes{};
    changes.sibling = sibling->native->id();
    changes.stack_mode = Below;
    XConfigureWindow(display, record->native->id(), CWSibling | CWStackMode, &changes);
  } else {
    record->native->Raise();
  }
  if (record->topmost) {
    std::erase(topmost_order_, window);
    topmost_order_.push_back(window);
  }
  EnforceBands();
}

// Without a window manager nobody keeps topmost windows above the others: after every raise the
// band is raised again, lowest first. Popups (menus, tooltips) then go on top, each above its
// owner, with a window manager too (it never stacks them): raising an owner, even into the
// topmost band, never buries the menu it has open.
void X11Backend::EnforceBands() {
  Display* display = connection_->display();
  if (!WindowManaged()) {
    for (Window window : topmost_order_) {
      const Record* record = Find(window);
      if (record != nullptr && !record->native->popup() && record->native->mapped()) {
        XRaiseWindow(display, record->native->id());
      }
    }
  }
  // A submenu is owned by its menu: owners first. Among equals, the band's order.
  struct Rank {
    int depth;
    std::size_t band_at;
    XWindow id;
  };
  std::vector<Rank> popups;
  for (const auto& [handle, record] : records_) {
    if (!record->native->popup() || !record->native->mapped()) continue;
    int depth = 0;
    // The depth stops at 16, so an owner chain that loops still ends.
    for (const Record* owner = Find(record->owner);
         owner != nullptr && owner->native->popup() && depth < 16; owner = Find(owner->owner)) {
      ++depth;
    }
    const auto at = std::find(topmost_order_.begin(), topmost_order_.end(), handle);
    popups.push_back(
        {depth, static_cast<std::size_t>(at - topmost_order_.begin()), record->native->id()});
  }
  std::sort(popups.begin(), popups.end(), [](const Rank& a, const Rank& b) {
    return std::tie(a.depth, a.band_at, a.id) < std::tie(b.depth, b.band_at, b.id);
  });
  // Later raises end up higher, so the deepest submenu finishes on top.
  for (const Rank& popup : popups) XRaiseWindow(display, popup.id);
  XFlush(display);
}

// A mapped window whose manager supports _NET_WM_STATE is changed by a client message. Otherwise
// the property is read, edited and written directly, and the state atom appears at most once.
void X11Backend::WriteState(Record& record, Atom state, bool on) {
  if (record.native->mapped() &&
      WindowManagerSupports(*connection_, connection_->atoms().net_wm_state)) {
    SendNetWmState(*connection_, record.native->id(), on, state);
    return;
  }
  // Unmapped, or nobody to ask: the property is ours to write.
  std::vector<Atom> atoms = ReadNetWmState(*connection_, record.native->id());
  std::erase(atoms, state);
  if (on) atoms.push_back(state);
  WriteNetWmState(*connection_, record.native->id(), atoms);
  XFlush(connection_->display());
}

void X11Backend::set_topmost(Window window, bool topmost) {
  Record* record = Find(window);
  if (record == nullptr) return;
  record->topmost = topmost;
  std::erase(topmost_order_, window);
  if (topmost) topmost_order_.push_back(window);
  WriteState(*record, connection_->atoms().net_wm_state_above, topmost);
  EnforceBands();
}

// Raises and restacks before setting focus. A popup then takes the keyboard and pointer for the
// menu.
void X11Backend::FocusNow(Record& record) {
  Display* display = connection_->display();
  record.native->Raise();
  EnforceBands();
  XSetInputFocus(display, record.native->id(), RevertToParent, CurrentTime);
  if (record.native->popup()) HoldForMenu(record);
  XFlush(display);
}

void X11Backend::HoldForMenu(Record& record) {
  Display* display = connection_->display();
  const XWindow id = record.native->id();
  // Remembers which window holds the menu, so hiding or destroying it releases the grabs.
  menu_hold_ = record.handle;
  // A capture has the pointer for now; its release hands it to the menu.
  if (!grab_) GrabPointerForMenu(id);
  XGrabKeyboard(display, id, True, GrabModeAsync, GrabModeAsync, CurrentTime);
}

bool X11Backend::GrabPointerForMenu(XWindow id) {
  // Owner events: our own windows keep getting their pointer events; the rest come to the menu.
  constexpr unsigned kMask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  return XGrabPointer(connection_->display(), id, True, kMask, GrabModeAsync, GrabModeAsync, None,
                      None, CurrentTime) == GrabSuccess;
}

// The pointer grab stays while a capture or a drag still holds the pointer.
void X11Backend::ReleaseMenuHold() {
  if (!menu_hold_) return;
  menu_hold_ = kNoWindow;
  Display* display = connection_->display();
  XUngrabKeyboard(display, CurrentTime);
  if (!grab_ && !drag_) XUngrabPointer(display, CurrentTime);
  XFlush(display);
}

// Unmapped windows are ignored. Activating a non-popup closes any menu hold. With a window
// manager, activation is asked for with the last event time seen.
void X11Backend::activate(Window window) {
  Record* record = Find(window);
  if (record == nullptr || !record->native->mapped()) return;
  if (!record->native->popup()) ReleaseMenuHold();
  if (record->native->popup() || !WindowManaged()) {
    FocusNow(*record);
  } else {
    SendActivate(*connection_, record->native->id(), last_time_);
  }
}

void X11Backend::set_title(Window window, std::string_view utf8) {
  if (Record* record = Find(window)) {
    SetUtf8Title(*connection_, record->native->id(), utf8);
    XFlush(connection_->display());
  }
}

void X11Backend::set_icons(Window window, PixelView big, PixelView small) {
  if (Record* record = Find(window)) {
    SetIcons(*connection_, record->native->id(), std::array{big, small});
    XFlush(connection_->display());
  }
}

// Example: big icons of 16, 32 and 48 with a small 16 give three entries, while a small 24 is
// appended as a fourth.
void X11Backend::set_icon_sizes(Window window, std::span<const PixelView> big, PixelView small) {
  std::vector<PixelView> icons(big.begin(), big.end());
  // The small icon only adds a size the big one lacks: one entry per size is what a window
  // manager expects.
  const bool new_size = std::none_of(icons.begin(), icons.end(), [&](const PixelView& icon) {
    return icon.width == small.width && icon.height == small.height;
  });
  if (new_size) icons.push_back(small);
  if (Record* record = Find(window)) {
    SetIcons(*connection_, record->native->id(), icons);
    XFlush(connection_->display());
  }
}

// --- shape and layered content --------------------------------------------------------------

void X11Backend::ApplyShape(Record& record) {
  // Without a compositor, a layered window's shape is the visible part of its frame, intersected
  // with any explicit shape. An explicit shape alone replaces the window's shape. With neither,
  // the shape is cleared.
  Display* display = connection_->display();
  const XWindow id = record.native->id();
  const bool alpha_shape = record.layered && !record.native->visual().argb;
  if (record.shape) {
    SetWindowShape(display, id, *record.shape);
  } else if (!alpha_shape) {
    ClearWindowShape(display, id);
  }
  if (alpha_shape) {
    // Without a compositor, the pixels nobody would see are cut away instead of shown black.
    std::vector<Rect> visible;
    // A constant alpha of 0 keeps no pixels, so the window is left showing nothing.
    if (record.frame_alpha != 0) visible = RectsFromAlpha(record.frame_view());
    SetWindowShape(display, id, visible,
                   record.shape ? ShapeCombine::intersect : ShapeCombine::replace);
  }
  XFlush(display);
}

void X11Backend::set_shape(Window window, std::optional<std::span<const Rect>> rects) {
  Record* record = Find(window);
  if (record == nullptr) return;
  if (rects) {
    record->shape.emplace(rects->begin(), rects->end());
  } else {
    record->shape.reset();
  }
  ApplyShape(*record);
}

void X11Backend::set_layered(Window window, bool layered) {
  Record* record = Find(window);
  // Setting the same value does nothing. Leaving layered mode drops the frame so it is not shaped
  // or shown again.
  if (record == nullptr || record->layered == layered) return;
  record->layered = layered;
  if (!layered) {
    record->frame.clear();
    record->frame_width = record->frame_height = 0;
  }
  ApplyShape(*record);
}

void X11Backend::present(Window window, PixelView pixels, Rect dirty) {
  Record* record = Find(window);
  // Layered windows are drawn only through update_layered.
  if (record == nullptr || record->layered) return;
  record->presenter->Present(pixels, dirty, true);
}

void X11Backend::ShowLayeredFrame(Record& record, const Rect& area) {
  record.presenter->Present(record.frame_view(), area, false);
}

// Copies the frame, scaling it by alpha when the visual can blend. It moves or resizes the window
// only when its bounds differ, reshapes it when there is no alpha visual, and then presents the
// whole frame.
void X11Backend::update_layered(Window window, PixelView pixels, Point position,
                                unsigned char alpha) {
  Record* record = Find(window);
  if (record == nullptr || !record->layered || pixels.empty()) return;
  const bool blended = record->native->visual().argb;
  record->frame_width = pixels.width;
  record->frame_height = pixels.height;
  record->frame_alpha = alpha;
  // The size is computed in size_t, so width times height is not formed as an int product.
  record->frame.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    std::uint32_t* row = record->frame.data() + static_cast<std::size_t>(y) * pixels.width;
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t pixel = pixels.at(x, y);
      // Without a compositor the constant alpha cannot blend; it only hides at 0 (ApplyShape).
      row[x] = blended && alpha != 255 ? ScalePixel(pixel, alpha) : pixel;
    }
  }
  const Rect bounds = Rect::from_origin_size(position, {pixels.width, pixels.height});
  if (bounds != record->bounds) MoveResize(*record, bounds);
  if (!blended) ApplyShape(*record);
  ShowLayeredFrame(*record, {0, 0, pixels.width, pixels.height});
}

// --- pointer --------------------------------------------------------------------------------

void X11Backend::set_cursor(Window window, CursorShape shape) {
  Record* record = Find(window);
  // CursorShape::none and the cursor already set send no request.
  if (record == nullptr || shape == CursorShape::none || record->cursor == shape) return;
  record->cursor = shape;
  XDefineCursor(connection_->display(), record->native->id(), cursors_.Get(shape));
  XFlush(connection_->display());
}

void X11Backend::grab_pointer(Window window) {
  Record* record = Find(window);
  if (record == nullptr) return;
  constexpr unsigned kMask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  // Owner events False sends all pointer events to the grabbing window. A failed grab leaves no
  // capture recorded.
  const int result = XGrabPointer(connection_->display(), record->native->id(), False, kMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  grab_ = result == GrabSuccess ? window : kNoWindow;
}

void X11Backend::release_grab() {
  if (!grab_) return;
  grab_ = kNoWindow;
  const Record* holder = Find(menu_hold_);
  if (holder != nullptr && !drag_) {
    // After a capture ends, an open menu takes the pointer back, unless a drag holds it. The
    // pointer is ungrabbed only when no drag exists or the window manager runs the drag.
    GrabPointerForMenu(holder->native->id());  // the open menu takes the pointer back
  } else if (!drag_ || drag_->by_window_manager) {
    XUngrabPointer(connection_->display(), CurrentTime);
  }
  XFlush(connection_->display());
}

// --- event source ---------------------------------------------------------------------------

bool X11Backend::set_clipboard_text(std::string utf8) {
  // The clipboard's hidden window is made on first use.
  if (!clipboard_) {
    clipboard_ = std::make_unique<ClipboardOwner>(connection_->display(), connection_->root());
  }
  const bool owned = clipboard_->Offer(std::move(utf8));
  // Waiting for the server's time may have read other events into Xlib's queue.
  if (XQLength(connection_->display()) > 0) wake_.Signal();
  return owned;
}

void X11Backend::drain() {
  // Clears before reading, so a signal that arrives during dispatch leaves the eventfd readable
  // for the next poll.
  wake_.Clear();
  Display* display = connection_->display();
  // XPending also reads what the socket holds, so the loop ends only when both Xlib's queue and
  // the socket are empty.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
}

int X11Backend::event_fd() {
  // The desktop polls this before it drains: events Xlib already holds must count.
  if (XQLength(connection_->display()) > 0) wake_.Signal();
  return wake_.poll_fd();
}

std::string X11Backend::resource_database() {
  const char* text = XResourceManagerString(connection_->display());
  // The string is copied, since it is Xlib's own.
  return text != nullptr ? std::string(text) : std::string();
}

void X11Backend::flush() {
  Display* display = connection_->display();
  XFlush(display);
  // Events a round trip pulled into Xlib's queue would not wake a poll on the socket.
  if (XQLength(display) > 0) wake_.Signal();
}

}  // namespace platform::os::x11
