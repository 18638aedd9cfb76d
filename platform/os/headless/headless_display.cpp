/*
 * Simulates a desktop display in memory for tests and serves as the DisplayBackend. The desktop's
 * calls create and change HeadlessWindow records in windows_, and order_ keeps their stacking, top
 * first. Injection methods change pointer, button, key and focus state and report what happened to
 * the sink. State is guarded by mu_, and methods that report copy what they need under the lock
 * and call the sink after releasing it, so a sink callback may call back into the display without
 * deadlocking on the non-recursive mutex. A system move or resize, begun while the left button is
 * held, turns pointer motion into geometry changes until the left button is released; a move that
 * cannot start is queued and reported by drain() after the wake signal fires.
 */
#include "platform/os/headless/headless_display.h"

#include <algorithm>
#include <utility>

#include "platform/os/virtual_keys.h"

namespace platform::os::headless {
namespace {

// Move shifts the whole rect, while each edge case moves only its own sides, and the min/max keep
// at least one pixel between opposite sides. For example, dragging the left edge of {0,0,100,50}
// by dx=150 gives left = min(150, 99) = 99.
Rect moved_or_sized(const Rect& r, MoveSizeEdge edge, int dx, int dy) {
  Rect out = r;
  auto left = [&] { out.left = std::min(r.left + dx, r.right - 1); };
  auto right = [&] { out.right = std::max(r.right + dx, r.left + 1); };
  auto top = [&] { out.top = std::min(r.top + dy, r.bottom - 1); };
  auto bottom = [&] { out.bottom = std::max(r.bottom + dy, r.top + 1); };
  switch (edge) {
    case MoveSizeEdge::move:
      return r.offset(dx, dy);
    case MoveSizeEdge::left:
      left();
      break;
    case MoveSizeEdge::right:
      right();
      break;
    case MoveSizeEdge::top:
      top();
      break;
    case MoveSizeEdge::bottom:
      bottom();
      break;
    case MoveSizeEdge::top_left:
      top();
      left();
      break;
    case MoveSizeEdge::top_right:
      top();
      right();
      break;
    case MoveSizeEdge::bottom_left:
      bottom();
      left();
      break;
    case MoveSizeEdge::bottom_right:
      bottom();
      right();
      break;
  }
  return out;
}

// With no shape, the whole bounds count. Otherwise a window-local point must lie in one of the
// shape's rects, so an empty shape matches nothing.
bool in_shape(const HeadlessWindow& w, Point local) {
  if (!w.shape) return true;
  return std::any_of(w.shape->begin(), w.shape->end(),
                     [&](const Rect& r) { return r.contains(local); });
}

// Hidden and minimised windows are skipped by both hit testing and composition.
bool on_screen(const HeadlessWindow& w) {
  return w.visible && w.show_state != NativeShowState::minimized;
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(HeadlessOptions options) : options_(std::move(options)) {
  // The pointer starts at the screen centre, which is 960,540 on the default 1920x1080 screen.
  pointer_ = {options_.screen.width / 2, options_.screen.height / 2};
}

HeadlessWindow* HeadlessDisplay::find(Window window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessWindow* HeadlessDisplay::find(Window window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// Walks order_ top first, so the first visible, unminimised window whose bounds and shape contain
// the point wins. A point inside a window's bounds but outside its shape falls through to windows
// below. An empty Window means none, and the grab is not considered.
Window HeadlessDisplay::window_at_locked(Point screen) const {
  for (Window w : order_) {
    const HeadlessWindow* hw = find(w);
    if (!hw || !on_screen(*hw) || !hw->bounds.contains(screen)) continue;
    if (in_shape(*hw, {screen.x - hw->bounds.left, screen.y - hw->bounds.top})) return w;
  }
  return {};
}

Window HeadlessDisplay::window_at(Point screen) const {
  Lock lock(mu_);
  return window_at_locked(screen);
}

Modifiers HeadlessDisplay::modifiers_locked() const {
  // Either the generic key or a side-specific one counts, so holding only VK_RSHIFT reports shift.
  auto any = [&](std::initializer_list<unsigned> vks) {
    return std::any_of(vks.begin(), vks.end(), [&](unsigned vk) { return keys_.count(vk) > 0; });
  };
  return Modifiers{
      .shift = any({VK_SHIFT, VK_LSHIFT, VK_RSHIFT}),
      .control = any({VK_CONTROL, VK_LCONTROL, VK_RCONTROL}),
      .alt = any({VK_MENU, VK_LMENU, VK_RMENU}),
  };
}

// --- injection --------------------------------------------------------------------------------

void HeadlessDisplay::move_pointer(Point screen) {
  // These are filled under mu_ and used after the lock drops, so the sink is never called while it
  // is held.
  DisplayEventSink* sink;
  Window over, sized;
  Rect bounds;
  {
    Lock lock(mu_);
    pointer_ = screen;
    sink = sink_;
    if (move_size_) {
      // The window manager has the pointer: the window follows, nothing else is reported.
      HeadlessWindow* hw = find(move_size_->window);
      if (!hw) {
        // The window is gone, so the move is dropped and this motion is reported to no one.
        move_size_.reset();
        return;
      }
      // The offset is taken from the starting point against the bounds saved at the start, not
      // from the last motion. With a start at (100,100), motion to (130,90) shifts the window by
      // (30,-10) from where it began, and an edge clamped earlier can still grow back.
      hw->bounds = moved_or_sized(move_size_->start_bounds, move_size_->edge,
                                  screen.x - move_size_->start.x, screen.y - move_size_->start.y);
      hw->content = hw->content.resized(hw->bounds.size(), 0xFF000000);
      sized = move_size_->window;
      bounds = hw->bounds;
    } else {
      over = window_at_locked(screen);
    }
  }
  if (!sink) return;
  if (sized) {
    sink->geometry_changed(sized, bounds);
  } else {
    sink->pointer_moved(over, screen);
  }
}

void HeadlessDisplay::press(MouseButton button) {
  DisplayEventSink* sink;
  Window over, menu_left;
  Point at;
  Modifiers mods;
  {
    Lock lock(mu_);
    held_.insert(button);
    sink = sink_;
    at = pointer_;
    over = window_at_locked(at);
    mods = modifiers_locked();
    // A press outside every window of ours while a menu holds the input dismisses the menu.
    if (menu_hold_ && !grab_ && !over) {
      // The press is reported as the menu losing focus instead of as a button event. With a grab,
      // or over one of our windows, the press goes through normally.
      menu_left = std::exchange(menu_hold_, Window{});
      set_focus_locked({});
    }
  }
  if (!sink) return;
  if (menu_left) {
    sink->focus_changed(menu_left, false);
  } else {
    sink->button(over, at, button, true, mods);
  }
}

void HeadlessDisplay::release(MouseButton button) {
  DisplayEventSink* sink;
  Window over, ended;
  Point at;
  Modifiers mods;
  {
    Lock lock(mu_);
    held_.erase(button);
    sink = sink_;
    at = pointer_;
    over = window_at_locked(at);
    mods = modifiers_locked();
    // Only a left release ends a system move, and it is reported as move_size_ended instead of a
    // button event. Other releases pass through as buttons.
    if (move_size_ && button == MouseButton::left) {
      ended = move_size_->window;
      if (HeadlessWindow* hw = find(ended)) hw->move_size.reset();
      move_size_.reset();
    }
  }
  if (!sink) return;
  if (ended) {
    sink->move_size_ended(ended);
  } else {
    sink->button(over, at, button, false, mods);
  }
}

void HeadlessDisplay::click(Point screen, MouseButton button) {
  // Three separately locked steps that each report. If a system move is running, the motion moves
  // or sizes the window first.
  move_pointer(screen);
  press(button);
  release(button);
}

void HeadlessDisplay::turn_wheel(int notches) {
  DisplayEventSink* sink;
  Window over;
  Point at;
  Modifiers mods;
  {
    Lock lock(mu_);
    sink = sink_;
    at = pointer_;
    over = window_at_locked(at);
    mods = modifiers_locked();
  }
  if (sink) sink->wheel(over, at, notches, mods);
}

void HeadlessDisplay::press_key(unsigned virtual_key, std::string text) {
  DisplayEventSink* sink;
  KeyEvent event;
  Window target;
  {
    Lock lock(mu_);
    sink = sink_;
    event.virtual_key = virtual_key;
    event.pressed = true;
    // Pressing a key already held counts as a repeat, until release_key erases it. Modifiers are
    // taken before the insert, so pressing Shift reports shift as not yet held.
    event.repeat = keys_.count(virtual_key) > 0;
    event.text = std::move(text);
    event.modifiers = modifiers_locked();
    keys_.insert(virtual_key);
    // Keys go to focus_ even when it is empty, and the sink still receives them with an empty
    // target.
    target = focus_;
  }
  if (sink) sink->key(target, event);
}

void HeadlessDisplay::release_key(unsigned virtual_key) {
  DisplayEventSink* sink;
  KeyEvent event;
  Window target;
  {
    Lock lock(mu_);
    sink = sink_;
    event.virtual_key = virtual_key;
    event.pressed = false;
    // Modifiers are taken before the erase, so releasing Shift still reports shift as held.
    event.modifiers = modifiers_locked();
    keys_.erase(virtual_key);
    target = focus_;
  }
  if (sink) sink->key(target, event);
}

void HeadlessDisplay::type_key(unsigned virtual_key, std::string text) {
  press_key(virtual_key, std::move(text));
  release_key(virtual_key);
}

void HeadlessDisplay::set_focus_locked(Window window) {
  // Every window's focused flag follows focus_, and an empty Window clears them all.
  for (auto& [w, hw] : windows_) hw.focused = w == window;
  focus_ = window;
}

void HeadlessDisplay::focus_elsewhere() {
  DisplayEventSink* sink;
  Window lost;
  {
    Lock lock(mu_);
    sink = sink_;
    lost = focus_;
    set_focus_locked({});
    // The other application's window manager takes any grab and held keys with it.
    grab_ = {};
    menu_hold_ = {};
    keys_.clear();
  }
  if (sink && lost) sink->focus_changed(lost, false);
}

void HeadlessDisplay::give_focus(Window window) {
  DisplayEventSink* sink;
  Window lost;
  {
    Lock lock(mu_);
    // Unknown windows are ignored and nothing is reported. Otherwise the window is focused and
    // raised; the old holder's loss is reported before the gain, and refocusing the same window
    // reports only the gain.
    if (!find(window)) return;
    sink = sink_;
    lost = focus_;
    set_focus_locked(window);
    place_on_top(window);
  }
  if (!sink) return;
  if (lost && lost != window) sink->focus_changed(lost, false);
  sink->focus_changed(window, true);
}

void HeadlessDisplay::request_close(Window window) {
  DisplayEventSink* sink;
  {
    Lock lock(mu_);
    if (!find(window)) return;
    sink = sink_;
  }
  // Nothing changes here; the sink decides what closing means.
  if (sink) sink->close_requested(window);
}

void HeadlessDisplay::expose(Window window, Rect area) {
  DisplayEventSink* sink;
  {
    Lock lock(mu_);
    if (!find(window)) return;
    sink = sink_;
  }
  if (sink) sink->exposed(window, area);
}

void HeadlessDisplay::wm_set_geometry(Window window, Rect bounds) {
  DisplayEventSink* sink;
  {
    Lock lock(mu_);
    HeadlessWindow* hw = find(window);
    if (!hw) return;
    // Same state change as set_geometry, but reported, because the window manager made it.
    hw->bounds = bounds;
    hw->content = hw->content.resized(bounds.size(), 0xFF000000);
    sink = sink_;
  }
  if (sink) sink->geometry_changed(window, bounds);
}

void HeadlessDisplay::wm_set_show_state(Window window, NativeShowState state) {
  DisplayEventSink* sink;
  {
    Lock lock(mu_);
    HeadlessWindow* hw = find(window);
    if (!hw) return;
    hw->show_state = state;
    sink = sink_;
  }
  if (sink) sink->show_state_changed(window, state);
}

// --- read-back --------------------------------------------------------------------------------

std::optional<HeadlessWindow> HeadlessDisplay::window(Window window) const {
  Lock lock(mu_);
  const HeadlessWindow* hw = find(window);
  if (!hw) return std::nullopt;
  // Returns a copy, so the caller can keep it after the lock is released.
  return *hw;
}

std::vector<Window> HeadlessDisplay::stacking() const {
  Lock lock(mu_);
  return order_;
}

Image HeadlessDisplay::window_pixels(Window window) const {
  Lock lock(mu_);
  const HeadlessWindow* hw = find(window);
  return hw ? hw->content : Image{};
}

Image HeadlessDisplay::screen() const {
  Lock lock(mu_);
  Image out(options_.screen.width, options_.screen.height, options_.background);
  // Reverse order_ paints bottom to top, so upper windows overwrite or blend over lower ones. Each
  // window is clipped to the screen first.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const HeadlessWindow* hw = find(*it);
    if (!hw || !on_screen(*hw)) continue;
    Rect visible = hw->bounds.intersect({0, 0, out.width, out.height});
    for (int y = visible.top; y < visible.bottom; ++y) {
      for (int x = visible.left; x < visible.right; ++x) {
        Point local{x - hw->bounds.left, y - hw->bounds.top};
        if (!in_shape(*hw, local)) continue;
        // Screen pixels beyond the content image keep what lies beneath.
        if (local.x >= hw->content.width || local.y >= hw->content.height) continue;
        std::uint32_t src = hw->content.at(local.x, local.y);
        if (hw->layered) {
          out.at(x, y) = blend_over(out.at(x, y), src, hw->alpha);
        } else {
          out.at(x, y) = src | 0xFF000000;  // an opaque window shows colour only
        }
      }
    }
  }
  return out;
}

std::vector<LayeredFrame> HeadlessDisplay::layered_frames(Window window) const {
  Lock lock(mu_);
  auto it = frames_.find(window);
  // Returns a copy, which is empty when nothing was recorded for the window.
  return it == frames_.end() ? std::vector<LayeredFrame>{} : it->second;
}

void HeadlessDisplay::clear_layered_frames(Window window) {
  Lock lock(mu_);
  frames_.erase(window);
}

Window HeadlessDisplay::grab() const {
  Lock lock(mu_);
  return grab_;
}

Window HeadlessDisplay::menu_hold() const {
  Lock lock(mu_);
  return menu_hold_;
}

Window HeadlessDisplay::focused() const {
  Lock lock(mu_);
  return focus_;
}

Point HeadlessDisplay::pointer() const {
  Lock lock(mu_);
  return pointer_;
}

bool HeadlessDisplay::held(MouseButton button) const {
  Lock lock(mu_);
  return held_.count(button) > 0;
}

// --- DisplayBackend ---------------------------------------------------------------------------

void HeadlessDisplay::set_sink(DisplayEventSink* sink) {
  Lock lock(mu_);
  sink_ = sink;
}

Size HeadlessDisplay::screen_size() {
  Lock lock(mu_);
  return options_.screen;
}

Rect HeadlessDisplay::work_area() {
  Lock lock(mu_);
  return options_.work_area;
}

SystemMetrics HeadlessDisplay::metrics() {
  Lock lock(mu_);
  return options_.metrics;
}

void HeadlessDisplay::set_metrics(SystemMetrics metrics) {
  Lock lock(mu_);
  options_.metrics = std::move(metrics);
}

std::optional<Point> HeadlessDisplay::pointer_position() {
  Lock lock(mu_);
  return pointer_;
}

bool HeadlessDisplay::create_window(Window window, const NativeWindowDescription& description) {
  Lock lock(mu_);
  // Rejects an empty id or a duplicate. The new window starts hidden, with content sized to its
  // bounds and filled with 0xFF000000, and is stacked on top of its tier.
  if (!window || find(window)) return false;
  HeadlessWindow hw;
  hw.bounds = description.bounds;
  hw.title = description.title;
  hw.owner = description.owner;
  hw.topmost = description.topmost;
  hw.layered = description.layered;
  hw.tool_window = description.tool_window;
  hw.menu = description.menu;
  hw.content = Image(description.bounds.width(), description.bounds.height(), 0xFF000000);
  windows_.emplace(window, std::move(hw));
  place_on_top(window);
  return true;
}

void HeadlessDisplay::destroy_window(Window window) {
  Lock lock(mu_);
  windows_.erase(window);
  frames_.erase(window);
  // Every reference to the window is dropped, from stacking, grab, menu hold, focus and any
  // running move, without reporting focus loss.
  std::erase(order_, window);
  if (grab_ == window) grab_ = {};
  if (menu_hold_ == window) menu_hold_ = {};
  if (focus_ == window) focus_ = {};
  if (move_size_ && move_size_->window == window) move_size_.reset();
}

void HeadlessDisplay::set_geometry(Window window, Rect bounds) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  // Unlike wm_set_geometry, nothing is reported to the sink.
  hw->bounds = bounds;
  hw->content = hw->content.resized(bounds.size(), 0xFF000000);
}

void HeadlessDisplay::set_visible(Window window, bool visible, bool activate) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  hw->visible = visible;
  // Showing with activate focuses, raises and may start a menu hold. Showing without it leaves
  // focus and stacking alone, and hiding drops focus and hold without reporting.
  if (visible && activate) {
    set_focus_locked(window);
    place_on_top(window);
    hold_for_menu(*hw, window);
  }
  if (!visible && focus_ == window) set_focus_locked({});
  if (!visible && menu_hold_ == window) menu_hold_ = {};
}

void HeadlessDisplay::set_show_state(Window window, NativeShowState state) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  hw->show_state = state;
  // Minimising drops focus and the menu hold silently; restoring takes neither back.
  if (state == NativeShowState::minimized && focus_ == window) set_focus_locked({});
  if (state == NativeShowState::minimized && menu_hold_ == window) menu_hold_ = {};
}

void HeadlessDisplay::place_on_top(Window window) {
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  std::erase(order_, window);
  // A topmost window goes to the very front; others go before the first non-topmost window, at the
  // top of the normal tier. For example, [T1, N1, N2] with N2 raised gives [T1, N2, N1]. A window
  // missing from windows_ counts as non-topmost.
  auto at =
      hw->topmost ? order_.begin() : std::find_if(order_.begin(), order_.end(), [&](Window w) {
        const HeadlessWindow* o = find(w);
        return !o || !o->topmost;
      });
  order_.insert(at, window);
}

void HeadlessDisplay::restack(Window window, Window above) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  if (!find(above)) {
    place_on_top(window);
    return;
  }
  // Inserting after `above` in top-first order stacks the window just below it: [A, B, C] with
  // restack(C, A) gives [A, C, B]. An unknown `above` raises the window instead.
  std::erase(order_, window);
  auto it = std::find(order_.begin(), order_.end(), above);
  order_.insert(it == order_.end() ? order_.end() : it + 1, window);
}

void HeadlessDisplay::set_topmost(Window window, bool topmost) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  hw->topmost = topmost;
  place_on_top(window);
}

void HeadlessDisplay::activate(Window window) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw || !hw->visible) return;
  set_focus_locked(window);
  place_on_top(window);
  hold_for_menu(*hw, window);
}

void HeadlessDisplay::hold_for_menu(const HeadlessWindow& activated, Window window) {
  // Activating any window that is not a menu ends an existing hold.
  menu_hold_ = activated.menu ? window : Window{};
}

void HeadlessDisplay::set_title(Window window, std::string_view utf8) {
  Lock lock(mu_);
  if (HeadlessWindow* hw = find(window)) hw->title = std::string(utf8);
}

void HeadlessDisplay::set_icons(Window window, PixelView big, PixelView small) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  hw->big_icon = Image::copy_of(big);
  hw->small_icon = Image::copy_of(small);
  hw->big_icon_sizes.clear();
  // Only the single big image's size is recorded, and an empty big icon leaves the list empty.
  if (!big.empty()) hw->big_icon_sizes.push_back({big.width, big.height});
}

void HeadlessDisplay::set_icon_sizes(Window window, std::span<const PixelView> big,
                                     PixelView small) {
  // set_icons takes mu_ itself, so the lock here is taken only afterwards. The size list is then
  // rewritten with every big size, the first one matching big_icon.
  set_icons(window, big.empty() ? PixelView{} : big.front(), small);
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  hw->big_icon_sizes.clear();
  for (const PixelView& icon : big) hw->big_icon_sizes.push_back({icon.width, icon.height});
}

void HeadlessDisplay::set_shape(Window window, std::optional<std::span<const Rect>> rects) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  if (rects) {
    // An empty span gives an empty shape that hides the whole window from hits and the screen,
    // while nullopt removes the shape.
    hw->shape = std::vector<Rect>(rects->begin(), rects->end());
  } else {
    hw->shape.reset();
  }
}

void HeadlessDisplay::set_layered(Window window, bool layered) {
  Lock lock(mu_);
  if (HeadlessWindow* hw = find(window)) hw->layered = layered;
}

void HeadlessDisplay::present(Window window, PixelView pixels, Rect dirty) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  // Presents to layered windows and empty pixel views are ignored. The dirty rect is clipped to
  // both the source and the content.
  if (!hw || hw->layered || pixels.empty()) return;
  Rect area = dirty.intersect({0, 0, pixels.width, pixels.height})
                  .intersect({0, 0, hw->content.width, hw->content.height});
  for (int y = area.top; y < area.bottom; ++y) {
    // Rows are addressed through stride_bytes, so padded rows work: row 3 with a stride of 4096
    // starts 12288 bytes in.
    const std::uint32_t* from = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const unsigned char*>(pixels.pixels) +
        static_cast<std::ptrdiff_t>(y) * pixels.stride_bytes);
    std::copy(from + area.left, from + area.right, &hw->content.at(area.left, y));
  }
  // The clipped area is stored and the count rises even when that area is empty.
  hw->last_presented = area;
  ++hw->presents;
}

void HeadlessDisplay::update_layered(Window window, PixelView pixels, Point position,
                                     unsigned char alpha) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw || !hw->layered) return;
  // Empty pixels keep the previous content while still moving the window and changing its alpha.
  // The bounds always take the content's size at the new position.
  if (!pixels.empty()) hw->content = Image::copy_of(pixels);
  hw->bounds = Rect::from_origin_size(position, {hw->content.width, hw->content.height});
  hw->alpha = alpha;
  ++hw->presents;
  if (options_.record_layered_frames) {
    // Without a clock, frames carry a default TimePoint.
    const Clock::TimePoint time = options_.clock ? options_.clock->now() : Clock::TimePoint{};
    frames_[window].push_back(LayeredFrame{hw->content, position, alpha, time});
  }
}

void HeadlessDisplay::set_cursor(Window window, CursorShape shape) {
  Lock lock(mu_);
  if (HeadlessWindow* hw = find(window)) hw->cursor = shape;
}

void HeadlessDisplay::grab_pointer(Window window) {
  Lock lock(mu_);
  // Only known windows can take the grab, while release_grab clears it unconditionally.
  if (find(window)) grab_ = window;
}

void HeadlessDisplay::release_grab() {
  Lock lock(mu_);
  grab_ = {};
}

void HeadlessDisplay::queue_move_size_end(Window window) {
  // Called with mu_ held. The signal wakes whoever waits on event_fd(), and that waiter's drain()
  // reports the end.
  pending_move_size_ends_.push_back(window);
  pending_.signal();
}

void HeadlessDisplay::begin_move_size(Window window, MoveSizeEdge edge, Point screen) {
  Lock lock(mu_);
  HeadlessWindow* hw = find(window);
  if (!hw) return;
  // The end is reported later through drain(), not on this call. A move that starts clears the
  // grab, and its offsets are measured from the given `screen`, not from pointer_.
  if (!held_.count(MouseButton::left)) {
    // Nothing to drag with: the window manager gives up at once.
    queue_move_size_end(window);
    return;
  }
  grab_ = {};
  move_size_ = MoveSize{window, edge, screen, hw->bounds};
  hw->move_size = edge;
}

bool HeadlessDisplay::set_clipboard_text(std::string utf8) {
  Lock lock(mu_);
  clipboard_ = std::move(utf8);
  // Setting text always succeeds and makes the program the owner, while take_clipboard replaces
  // the text and clears ownership.
  owns_clipboard_ = true;
  return true;
}

void HeadlessDisplay::take_clipboard(std::string utf8) {
  Lock lock(mu_);
  clipboard_ = std::move(utf8);
  owns_clipboard_ = false;
}

std::optional<std::string> HeadlessDisplay::clipboard_text() const {
  Lock lock(mu_);
  return clipboard_;
}

bool HeadlessDisplay::owns_clipboard() const {
  Lock lock(mu_);
  return owns_clipboard_;
}

NativeWaitable HeadlessDisplay::event_fd() {
  return pending_.native();
}

void HeadlessDisplay::drain() {
  std::vector<Window> ended;
  DisplayEventSink* sink;
  {
    Lock lock(mu_);
    // The signal is cleared under the same lock that empties the queue, so an end queued
    // afterwards signals again and is not lost. Ends are reported after the lock is released.
    pending_.clear();
    ended.swap(pending_move_size_ends_);
    sink = sink_;
  }
  if (!sink) return;
  for (Window w : ended) sink->move_size_ended(w);
}

}  // namespace platform::os::headless
