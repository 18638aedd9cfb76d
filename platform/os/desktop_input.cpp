// Activation, focus, capture, mouse tracking and the one input path every backend feeds.

#include <algorithm>
#include <cstdlib>

#include "platform/os/desktop.h"
#include "platform/os/thread_queue.h"
#include "platform/os/utf.h"
#include "platform/os/virtual_keys.h"
#include "platform/os/window_record.h"

namespace platform::os {
namespace {

// Layout of each keys_ entry: the high bit means the key is down, the low bit is its toggle state.
constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

// Any button that is not right or middle counts as left.
unsigned button_key(MouseButton b) {
  switch (b) {
    case MouseButton::right:
      return VK_RBUTTON;
    case MouseButton::middle:
      return VK_MBUTTON;
    case MouseButton::left:
    default:
      return VK_LBUTTON;
  }
}

// Relies on the up and double-click messages following each down message in order: left released
// gives WM_LBUTTONDOWN + 1, a left double click WM_LBUTTONDOWN + 2.
std::uint32_t button_message(MouseButton b, bool pressed, bool double_click) {
  std::uint32_t base = b == MouseButton::left    ? WM_LBUTTONDOWN
                       : b == MouseButton::right ? WM_RBUTTONDOWN
                                                 : WM_MBUTTONDOWN;
  if (!pressed) return base + 1;
  return double_click ? base + 2 : base;
}

// Key messages name the generic modifier, not its side.
unsigned generic_key(unsigned vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

// Only generic codes are expected, so side-specific keys must go through generic_key first.
bool is_modifier(unsigned generic) {
  return generic == VK_SHIFT || generic == VK_CONTROL || generic == VK_MENU;
}

}  // namespace

// --- activation and focus -------------------------------------------------------------------

Window Desktop::next_to_activate(Window leaving) const {
  // Runs with mu_ held. A visible, unminimised owner that is not being destroyed wins outright,
  // without the style or thread checks. Otherwise the first window in z_order_ that is usable is
  // chosen: visible, not minimised or dying, not WS_EX_NOACTIVATE or a tool window, and on the
  // same thread queue as the one leaving. Returns none when nothing qualifies.
  WindowRecord* rec = find(leaving);
  if (!rec) return {};
  auto usable = [&](WindowRecord* r) {
    return r && r->handle != leaving && r->visible() && !r->minimized() && !r->destroying &&
           !(r->ex_style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && r->queue == rec->queue;
  };
  WindowRecord* owner = find(rec->owner);
  if (owner && owner->visible() && !owner->minimized() && !owner->destroying) return owner->handle;
  for (Window w : z_order_) {
    if (usable(find(w))) return w;
  }
  return {};
}

// Records the new active window and raises it under mu_, then talks to the backend and sends
// messages with the lock released, because window procedures may call back into the desktop.
void Desktop::activate(Window window, WPARAM how, bool tell_backend) {
  Window old;
  bool minimized;
  {
    Lock lock(mu_);
    WindowRecord* rec = find(window);
    if (!rec) return;
    old = active_;
    active_ = window;
    minimized = rec->minimized();
    raise_in_stack(window);
  }
  // The display may raise what it activates; the restack after it puts owned windows back.
  if (tell_backend) display([&](DisplayBackend& b) { b.activate(window); });
  restack_native();
  // Activating the window that is already active still raises and restacks it, but sends no
  // messages.
  if (old == window) return;
  if (is_window(old)) {
    // The old window is told first, with the new one in lparam, so its deactivation is handled
    // before the new window's activation.
    send_message(old, WM_NCACTIVATE, 0, 0);
    send_message(old, WM_ACTIVATE, WA_INACTIVE, window_to_param(window));
  }
  send_message(window, WM_NCACTIVATE, 1, 0);
  // The low word of wparam is how the window was activated (for example WA_CLICKACTIVE), and the
  // high word is 1 when it is minimised; lparam names the window that lost activation.
  send_message(window, WM_ACTIVATE, make_wparam(static_cast<int>(how), minimized ? 1 : 0),
               window_to_param(old));
  // A window that did not take the focus on activation leaves nobody with it.
  Window f = focus();
  // The active_window() check skips this when the WM_ACTIVATE handler has itself activated some
  // other window.
  if (f && f != window && active_window() == window) set_focus({});
}

void Desktop::deactivate_all() {
  Window old;
  {
    Lock lock(mu_);
    // active_ is cleared before the messages, so WM_ACTIVATE with WA_INACTIVE names no successor.
    old = std::exchange(active_, Window{});
  }
  if (is_window(old)) {
    send_message(old, WM_NCACTIVATE, 0, 0);
    send_message(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  if (focus()) set_focus({});
}

void Desktop::pass_activation(Window next) {
  if (next) {
    // The backend is told so the display's focus follows the window that takes over.
    activate(next, WA_ACTIVE, true);
  } else {
    deactivate_all();
  }
}

Window Desktop::active_window() const {
  Lock lock(mu_);
  // A stored handle whose window has died reads as none; the same holds for focus() and capture().
  return find(active_) ? active_ : Window{};
}

bool Desktop::set_foreground_window(Window window) {
  if (!is_window(window)) return false;
  activate(window, WA_ACTIVE, true);
  return true;
}

Window Desktop::set_active_window(Window window) {
  // The previous window is read before the handle is checked; an invalid handle returns none and
  // changes nothing.
  Window old = active_window();
  if (!is_window(window)) return {};
  activate(window, WA_ACTIVE, true);
  return old;
}

Window Desktop::focus() const {
  Lock lock(mu_);
  return find(focus_) ? focus_ : Window{};
}

// Activation comes first and may re-enter set_focus through the default WM_ACTIVATE handling. The
// locked block then finds focus_ already equal to window and returns early, so WM_SETFOCUS is not
// sent twice.
Window Desktop::set_focus(Window window) {
  Window before = focus();
  if (window) {
    if (!is_window(window)) return {};
    if (active_window() != window) activate(window, WA_ACTIVE, true);
  }
  Window old;
  {
    Lock lock(mu_);
    // The window can die while it is being activated; in that case the focus stays as it was.
    if (window && !find(window)) return before;
    old = find(focus_) ? focus_ : Window{};
    if (old == window) return before;
    focus_ = window;
  }
  // WM_KILLFOCUS goes out before WM_SETFOCUS, and each carries the other window in wparam.
  if (old) send_message(old, WM_KILLFOCUS, static_cast<WPARAM>(window_to_param(window)), 0);
  if (window) send_message(window, WM_SETFOCUS, static_cast<WPARAM>(window_to_param(old)), 0);
  return before;
}

// --- capture and tracking -------------------------------------------------------------------

Window Desktop::capture() const {
  Lock lock(mu_);
  return find(capture_) ? capture_ : Window{};
}

Window Desktop::set_capture(Window window) {
  Window prev;
  {
    Lock lock(mu_);
    // A dead window cannot take the capture, and the current capture stays.
    if (!find(window)) return {};
    prev = find(capture_) ? capture_ : Window{};
    capture_ = window;
  }
  display([&](DisplayBackend& b) { b.grab_pointer(window); });
  // Only a different previous holder is told; capturing the same window again sends nothing.
  if (prev && prev != window) send_message(prev, WM_CAPTURECHANGED, 0, window_to_param(window));
  return prev;
}

bool Desktop::release_capture() {
  Window old, leave;
  {
    Lock lock(mu_);
    // capture_ is cleared even when it named a dead window, and the call reports true either way.
    old = std::exchange(capture_, Window{});
    if (!find(old)) return true;
    // The leave held back while the window had the pointer comes now.
    if (tracking_ == old && hover_ != old) leave = std::exchange(tracking_, Window{});
  }
  display([](DisplayBackend& b) { b.release_grab(); });
  send_message(old, WM_CAPTURECHANGED, 0, 0);
  if (leave) post_message(leave, WM_MOUSELEAVE, 0, 0);
  return true;
}

bool Desktop::track_mouse_leave(Window window) {
  bool outside;
  {
    Lock lock(mu_);
    if (!find(window)) return false;
    // The pointer counts as outside when the window neither is under it nor holds the capture;
    // tracking is then left off and the leave is posted straight away.
    outside = hover_ != window && capture_ != window;
    tracking_ = outside ? Window{} : window;
  }
  // Asked for a window the pointer is not over: the leave is due at once.
  if (outside) post_message(window, WM_MOUSELEAVE, 0, 0);
  return true;
}

bool Desktop::cancel_mouse_leave(Window window) {
  Lock lock(mu_);
  // Only the window being tracked can cancel; for any other window nothing changes and false comes
  // back.
  if (tracking_ != window) return false;
  tracking_ = {};
  return true;
}

std::int16_t Desktop::key_state(unsigned virtual_key) const {
  Lock lock(mu_);
  // The key code is masked to 8 bits so any value indexes the 256-entry table. An entry of 0x81
  // gives -128 | 1 = -127: negative because the key is down, low bit set because it is toggled.
  std::uint8_t k = keys_[virtual_key & 0xFF];
  return static_cast<std::int16_t>((k & kDown ? -128 : 0) | (k & kToggled));
}

CursorShape Desktop::set_cursor(CursorShape shape) {
  CursorShape prev;
  Window target;
  {
    Lock lock(mu_);
    prev = cursor_shape_;
    // The capturing window wins, otherwise the window under the pointer; a dead one leaves no
    // target.
    target = find(capture_) ? capture_ : hover_;
    if (!find(target)) target = {};
    bool same = shape == cursor_shape_ && target == cursor_window_;
    cursor_shape_ = shape;
    cursor_window_ = target;
    // The shape is recorded even when the backend is not told: there is no target, the shape is
    // none, or nothing changed.
    if (same || !target || shape == CursorShape::none) return prev;
  }
  display([&](DisplayBackend& b) { b.set_cursor(target, shape); });
  return prev;
}

Point Desktop::cursor_pos() const {
  Lock lock(mu_);
  return cursor_;
}

// --- the input path -------------------------------------------------------------------------

void Desktop::sync_modifiers(Modifiers mods) {
  // Only the down bit is written; the toggle bit is kept.
  auto set = [&](unsigned vk, bool down) {
    keys_[vk] = down ? keys_[vk] | kDown : keys_[vk] & ~kDown;
  };
  set(VK_SHIFT, mods.shift);
  set(VK_CONTROL, mods.control);
  set(VK_MENU, mods.alt);
  // Side-specific keys are only ever cleared here, because Modifiers does not say which side is
  // held.
  if (!mods.shift) set(VK_LSHIFT, false), set(VK_RSHIFT, false);
  if (!mods.control) set(VK_LCONTROL, false), set(VK_RCONTROL, false);
  if (!mods.alt) set(VK_LMENU, false), set(VK_RMENU, false);
}

Modifiers Desktop::held_modifiers() const {
  Lock lock(mu_);
  return {.shift = (keys_[VK_SHIFT] & kDown) != 0,
          .control = (keys_[VK_CONTROL] & kDown) != 0,
          .alt = (keys_[VK_MENU] & kDown) != 0};
}

// The snapshot the queue stored for the last input message it took comes first; a thread with no
// queue, or no snapshot, gets the live state.
Modifiers Desktop::input_modifiers() {
  if (const std::shared_ptr<ThreadQueue> queue = current_queue()) {
    std::lock_guard lock(queue->mu);
    if (queue->input_modifiers) return *queue->input_modifiers;
  }
  return held_modifiers();
}

// mu_ must be held. Alt has no MK_* flag, so it never appears in mouse message flags.
WPARAM Desktop::mouse_key_flags() const {
  WPARAM mk = 0;
  if (keys_[VK_LBUTTON] & kDown) mk |= MK_LBUTTON;
  if (keys_[VK_RBUTTON] & kDown) mk |= MK_RBUTTON;
  if (keys_[VK_MBUTTON] & kDown) mk |= MK_MBUTTON;
  if (keys_[VK_SHIFT] & kDown) mk |= MK_SHIFT;
  if (keys_[VK_CONTROL] & kDown) mk |= MK_CONTROL;
  return mk;
}

// mu_ must be held. Only the down bits are cleared, so toggle states such as Caps Lock survive.
// The last click is forgotten, so the next press cannot pair into a double click.
void Desktop::release_buttons() {
  for (unsigned vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT,
                      VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU}) {
    keys_[vk] &= ~kDown;
  }
  last_click_.reset();
}

void Desktop::pointer_moved(Window over, Point screen) {
  Window target, leave;
  WPARAM mk;
  Point origin;
  {
    Lock lock(mu_);
    // cursor_ and hover_ are updated on every move, even when no window is under the pointer.
    cursor_ = screen;
    if (!find(over)) over = {};
    hover_ = over;
    target = find(capture_) ? capture_ : over;
    // The tracked window gets its leave once the pointer is over something else, unless it holds
    // the capture; release_capture() then delivers the held-back leave.
    if (tracking_ && tracking_ != over && capture_ != tracking_) {
      leave = std::exchange(tracking_, Window{});
    }
    mk = mouse_key_flags();
    if (WindowRecord* rec = find(target)) origin = rec->bounds.origin();
  }
  if (leave) post_message(leave, WM_MOUSELEAVE, 0, 0);
  if (target) {
    // Coordinates are relative to the target's origin, which is the client origin because windows
    // have no frame. With the capture they may fall outside the window or be negative.
    queue_input(target, WM_MOUSEMOVE, mk, make_lparam(screen.x - origin.x, screen.y - origin.y));
  }
}

void Desktop::button(Window over, Point screen, MouseButton b, bool pressed, Modifiers mods) {
  // System metrics are read before mu_ is taken and supply the double-click time and distance
  // limits used below.
  SystemMetrics m = metrics();
  Window target;
  bool click_activates = false;
  {
    Lock lock(mu_);
    sync_modifiers(mods);
    cursor_ = screen;
    if (!find(over)) over = {};
    hover_ = over;
    unsigned vk = button_key(b);
    keys_[vk] = pressed ? keys_[vk] | kDown : keys_[vk] & ~kDown;
    bool captured = find(capture_) != nullptr;
    target = captured ? capture_ : over;
    WindowRecord* rec = find(target);
    if (!rec) return;
    // A press activates only when no window holds the capture, the target is not already active
    // and it does not have WS_EX_NOACTIVATE.
    click_activates =
        pressed && !captured && target != active_ && !(rec->ex_style & WS_EX_NOACTIVATE);
  }
  // Activation sends messages with mu_ released, so the target is looked up again afterwards in
  // case it died meanwhile.
  if (click_activates) activate(target, WA_CLICKACTIVE, true);

  std::uint32_t message;
  WPARAM mk;
  Point origin;
  {
    Lock lock(mu_);
    WindowRecord* rec = find(target);
    if (!rec) return;
    origin = rec->bounds.origin();
    bool double_click = false;
    if (pressed) {
      Clock::TimePoint now = clock_.now();
      const LastClick* last = last_click_ ? &*last_click_ : nullptr;
      // A double click needs the CS_DBLCLKS class style, the same window and button, the
      // double-click time, and a distance within half the metric box on each axis: with
      // double_click_width 4, at most 2 units horizontally.
      double_click = (rec->window_class->style & CS_DBLCLKS) && last && last->window == target &&
                     last->button == b &&
                     now - last->time <= std::chrono::milliseconds(m.double_click_ms) &&
                     std::abs(screen.x - last->point.x) <= m.double_click_width / 2 &&
                     std::abs(screen.y - last->point.y) <= m.double_click_height / 2;
      // The click after a double click starts a new pair.
      if (double_click) {
        last_click_.reset();
      } else {
        last_click_ = LastClick{target, b, now, screen};
      }
    }
    message = button_message(b, pressed, double_click);
    mk = mouse_key_flags();
  }
  queue_input(target, message, mk, make_lparam(screen.x - origin.x, screen.y - origin.y));
}

void Desktop::wheel(Window over, Point screen, int notches, Modifiers mods) {
  Window target;
  WPARAM mk;
  {
    Lock lock(mu_);
    sync_modifiers(mods);
    cursor_ = screen;
    if (!find(over)) over = {};
    // As a button: the window under the pointer, whichever has the keyboard, unless one holds
    // the mouse.
    target = find(capture_) ? capture_ : over;
    mk = mouse_key_flags();
  }
  if (!target) return;
  // The low word of wparam holds the mouse flags and the high word the distance: 2 notches give 2
  // * WHEEL_DELTA, and a negative count scrolls the other way. Unlike button messages, lparam
  // stays in screen coordinates.
  queue_input(target, WM_MOUSEWHEEL, make_wparam(static_cast<int>(mk), notches * WHEEL_DELTA),
              make_lparam(screen.x, screen.y));
}

void Desktop::key(Window window, const KeyEvent& event) {
  // Masked so the code always indexes keys_ within its 256 entries.
  unsigned vk = event.virtual_key & 0xFF;
  unsigned generic = generic_key(vk);
  Window target;
  std::uint32_t message;
  LPARAM lparam;
  {
    Lock lock(mu_);
    // A modifier event carries the state from before it; other keys tell the current one.
    if (!is_modifier(generic)) sync_modifiers(event.modifiers);
    // The previous-state bit is read from the generic key before this event updates it; an event
    // marked as a repeat always counts as already down.
    bool was_down = (keys_[generic] & kDown) != 0 || event.repeat;
    for (unsigned k : {vk, generic}) {
      if (event.pressed) {
        // The toggle flips only on an up-to-down change, so auto-repeat presses leave it alone.
        // Both the side key and its generic key are updated.
        if (!(keys_[k] & kDown)) keys_[k] ^= kToggled;
        keys_[k] |= kDown;
      } else {
        keys_[k] &= ~kDown;
      }
    }
    bool alt = (keys_[VK_MENU] & kDown) != 0;
    bool control = (keys_[VK_CONTROL] & kDown) != 0;
    // A key becomes a system key when Alt is held without Ctrl, when it is Alt itself, or when it
    // is F10 (VK_F1 + 9).
    bool system = (alt && !control) || generic == VK_MENU || vk == VK_F1 + 9;  // F10
    if (event.pressed) {
      message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    } else {
      message = system ? WM_SYSKEYUP : WM_KEYUP;
    }
    // Each message stands for one stroke: bit 29 is Alt held, bit 30 the previous down state, bit
    // 31 set on release.
    std::uint32_t bits = 1;  // repeat count
    if (alt) bits |= 1u << 29;
    if (was_down) bits |= 1u << 30;
    if (!event.pressed) bits |= 1u << 31;
    lparam = static_cast<LPARAM>(bits);
    // Keys go to the focus window, otherwise the active window, otherwise the window the backend
    // named; they are dropped when all three are dead.
    target = find(focus_) ? focus_ : find(active_) ? active_ : find(window) ? window : Window{};
  }
  if (!target) return;
  // wparam is the generic key code, so left and right Shift both arrive as VK_SHIFT. The typed
  // text goes along only on a press, for translate_message to turn into WM_CHAR.
  queue_input(target, message, generic, lparam,
              event.pressed ? utf8_to_utf16(event.text) : std::u16string{});
}

void Desktop::focus_changed(Window window, bool has_focus) {
  if (has_focus) {
    // The display already gave this window the focus, so activation does not tell the backend
    // again.
    if (is_window(window) && active_window() != window) activate(window, WA_ACTIVE, false);
    return;
  }
  // Losing the focus matters only for the active window; any other loss is ignored.
  if (active_window() != window || !window) return;
  // Another application has the keyboard now: nothing here is held or captured any more.
  release_capture();
  {
    Lock lock(mu_);
    // release_buttons requires mu_ to be held.
    release_buttons();
  }
  deactivate_all();
}

void Desktop::geometry_changed(Window window, Rect bounds) {
  // The old bounds are read first; a dead window returns before anything is applied.
  Rect old = window_rect(window);
  if (!is_window(window)) return;
  Rect fitted = bounds;
  // Only a size change is clamped to the window's min/max track size; a pure move is applied as
  // given.
  if (bounds.size() != old.size()) {
    MinMaxInfo info = query_min_max(window);
    // The upper bound is raised to at least the minimum so std::clamp never gets an inverted
    // range.
    int w = std::clamp(bounds.width(), info.min_track_size.x,
                       std::max(info.min_track_size.x, info.max_track_size.x));
    int h = std::clamp(bounds.height(), info.min_track_size.y,
                       std::max(info.min_track_size.y, info.max_track_size.y));
    // The edge that moved gives way; the opposite one stays.
    bool left_moved = bounds.left != old.left && bounds.right == old.right;
    bool top_moved = bounds.top != old.top && bounds.bottom == old.bottom;
    fitted.left = left_moved ? bounds.right - w : bounds.left;
    fitted.right = fitted.left + w;
    fitted.top = top_moved ? bounds.bottom - h : bounds.top;
    fitted.bottom = fitted.top + h;
  }
  // The backend is told only when the fitted bounds differ from what it reported.
  apply_bounds(window, fitted, fitted != bounds);
}

void Desktop::show_state_changed(Window window, NativeShowState state) {
  switch (state) {
    case NativeShowState::minimized:
      // The backend did the minimising itself, so it is not told again.
      minimize(window, false);
      return;
    case NativeShowState::maximized:
      if (!is_zoomed(window)) maximize(window);
      return;
    case NativeShowState::normal: {
      bool maximized;
      Rect now;
      {
        Lock lock(mu_);
        WindowRecord* rec = find(window);
        // Only a window leaving the minimised state changes here; its maximised flag is kept, so
        // the WM_SIZE below reports SIZE_MAXIMIZED when it was maximised before.
        if (!rec || !rec->minimized()) return;
        rec->set_flag(WS_MINIMIZE, false);
        maximized = rec->maximized();
        now = rec->bounds;
      }
      send_message(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   make_lparam(now.width(), now.height()));
      return;
    }
  }
}

void Desktop::begin_move_size(Window window, MoveSizeEdge edge) {
  Point at;
  {
    Lock lock(mu_);
    WindowRecord* rec = find(window);
    // A maximised window stays where it is.
    if (!rec || rec->maximized()) return;
    // Recording the window lets move_size_ended ignore endings for any other window.
    move_size_ = window;
    // The window manager holds the button from here; its release is not reported.
    keys_[VK_LBUTTON] &= ~kDown;
    // The click that started the loop still counts: a second press soon after at the same
    // spot is a double click (a caption maximised by double click starts a move first).
    at = cursor_;
  }
  // The capture is released before the loop starts, so the holder gets WM_CAPTURECHANGED.
  if (capture()) release_capture();
  send_message(window, WM_ENTERSIZEMOVE, 0, 0);
  // The backend starts the loop only after the window has handled WM_ENTERSIZEMOVE, at the pointer
  // position taken under mu_.
  display([&](DisplayBackend& b) { b.begin_move_size(window, edge, at); });
}

void Desktop::move_size_ended(Window window) {
  {
    Lock lock(mu_);
    // An end reported for a window that is not in a move or size loop sends nothing.
    if (move_size_ != window) return;
    move_size_ = {};
  }
  send_message(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace platform::os
