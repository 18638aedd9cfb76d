/*
 * Implements the Element base: creation into a host's lists, destruction, geometry and the state
 * setters. Most public operations first check OnWindowThread and otherwise rerun themselves
 * through RunOnWindowThread, so element state changes on the thread owning the host window, or on
 * any thread while the element is not created. InitElement checks the parent and host, registers
 * the element in the host's live set under a fresh serial, links it, builds its canvas and sends
 * WM_CREATE then WM_PAINT; Destroy and the destructor undo this. Geometry goes through Move, which
 * shifts descendants, rebuilds the canvas on resize and tells the host with a sent
 * EXM_BOUNDSCHANGED. Invalidate posts EXM_INVALIDATE with a heap copy of the bounds.
 */
#include "directui/core/element/element.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "directui/core/base/pixel_truncation.h"
#include "directui/core/base/thread_check.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_wait.h"
#include "directui/core/element/window_thread_call.h"
#include "directui/core/host/host_record.h"
#include "platform/gfx/quality_modes.h"

namespace directui {

namespace os = platform::os;
namespace gfx = platform::gfx;

namespace {

// Bounds closer than this are the same.
constexpr float kSameCoordinate = 1e-7f;

// The test is an absolute difference, so 10.0 and 10.00000005 are the same coordinate.
bool Same(float a, float b) {
  return std::fabs(a - b) <= kSameCoordinate;
}

// One counter for the process, starting at 1, so a created element never has serial 0, which
// ClearFields uses for "not created". The counter is atomic, so concurrent creations get distinct
// serials.
std::uint64_t NextCreationSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

Element::CallRoute Element::Route() const {
  std::lock_guard lock(route_mu_);
  return route_;
}

void Element::SetRoute(const HostWindow& window, std::uint64_t creation) {
  {
    std::lock_guard lock(route_mu_);
    route_ = {.window = window, .serial = creation};
  }
  // The calling thread becomes the owner, so this must run on the window's thread, which
  // InitElement has checked. An empty window stores the empty id, which lets every thread through
  // OnWindowThread.
  window_thread_ = window ? std::this_thread::get_id() : std::thread::id{};
}

bool Element::OnWindowThread() const {
  const std::thread::id owner = window_thread_.load();
  return owner == std::thread::id{} || owner == std::this_thread::get_id();
}

Element::Element() = default;

// Only a created element, one that still has a route, has anything to leave; a destroyed one has
// an empty route after ClearFields.
Element::~Element() {
  if (Route().window) {
    // The window's thread lets go of the element before it goes.
    if (OnWindowThread()) {
      LeaveQuietly();
    } else {
      RunOnWindowThread(*this, [this] { LeaveQuietly(); });
    }
  }
}

void Element::LeaveQuietly() {
  // Only while the host record lives is there anything of it to clean; its window may be gone.
  if (host == nullptr || host_lifetime_.expired()) return;
  // Both timer ids are stopped: the handle itself (SetElementTimer) and handle + 1 (the
  // transition).
  host_window.desktop->kill_timer(host_window.window, HandleParam());
  host_window.desktop->kill_timer(host_window.window, HandleParam() + 1);
  // Children are only detached, not destroyed: they lose their parent and sibling links and keep
  // their own state.
  for (Element* child = first_child; child != nullptr;) {
    Element* next = child->next_sibling;
    child->previous_sibling = child->next_sibling = nullptr;
    child->parent = nullptr;
    child = next;
  }
  first_child = last_child = nullptr;
  host->ForgetElement(this);
  Unlink();
}

Element* Element::InitElement(const ElementInit& init) {
  // The parent is checked before anything is stored, so a refused creation leaves the
  // element as it was and a later one can still succeed.
  Element* parent_element = init.parent.element();
  HostWindow window =
      parent_element != nullptr ? parent_element->Route().window : init.parent.window();
  // Creation belongs to the window's thread, where every handler of the element will run.
  if (window && window.desktop->is_window(window.window) &&
      !window.desktop->is_own_window(window.window)) {
    ReportWrongThread("InitElement");
    return nullptr;
  }
  // A repeated call answers the existing handle before anything is stored, but only after the
  // thread check.
  if (handle == this) return handle;
  // The parent must be a created element other than this one; the parent's handle is null until
  // its own InitElement has run.
  if (parent_element != nullptr && (parent_element == this || parent_element->handle == nullptr)) {
    return nullptr;
  }
  HostRecord* found = GetHostRecord(window);
  if (found == nullptr) return nullptr;
  // A child must belong to the same host as its parent.
  if (parent_element != nullptr && parent_element->host != found) return nullptr;

  handle = this;
  host_window = window;
  bounds = init.bounds;
  focusable = init.focusable.value_or(1);
  cursor = init.cursor.value_or(os::CursorShape::none);
  tooltip_text.clear();
  parent = nullptr;
  alpha = 255;
  kind = init.kind;
  visible = init.visible;
  update_flag = 1;
  transition_step = 0;
  host = found;
  // The serial is taken before registration, so the host's live set and the route carry the same
  // creation serial.
  serial = NextCreationSerial();
  host->live_elements->Add(this, serial);
  host_lifetime_ = host->live_elements;
  // The route must be set before MakeCanvas, which reads the window's scale through GetWindow and
  // thus through the route.
  SetRoute(window, serial);
  if (parent_element == nullptr) {
    AppendToList();
  } else {
    SetParent(parent_element);
  }
  MakeCanvas();
  transition_interval = init.transition_interval;
  transition_steps = init.transition_steps;
  transition_kind = init.transition_kind;
  // The class gets the canvas address and its graphics in both messages, so it draws its first
  // picture during creation.
  const auto canvas_param = reinterpret_cast<WPARAM>(&canvas);
  const auto graphics_param = reinterpret_cast<LPARAM>(canvas_graphics.get());
  SendEvent(os::WM_CREATE, canvas_param, graphics_param);
  SendEvent(os::WM_PAINT, canvas_param, graphics_param);
  return handle;
}

void Element::MakeCanvas() {
  // The old graphics is dropped before the canvas it was made for is replaced.
  canvas_graphics.reset();
  // At the window's scale: the element draws in units, its pixels match the screen's.
  const HostWindow window = GetWindow();
  // Without a desktop the canvas is made at scale 1.0.
  const double scale = window.desktop != nullptr ? window.desktop->scale() : 1.0;
  canvas = gfx::Bitmap::create(PixelOrZero(bounds.width), PixelOrZero(bounds.height), scale);
  canvas_graphics = std::make_unique<gfx::Graphics>(canvas);
  canvas_graphics->set_smoothing_mode(gfx::SmoothingMode::anti_alias);
  canvas_graphics->set_text_rendering_hint(gfx::TextRenderingHint::anti_alias_grid_fit);
}

Element* Element::GetHandle() const {
  return handle;
}
HostWindow Element::GetWindow() const {
  return Route().window;
}
Element* Element::GetParent() const {
  return parent;
}

void Element::Destroy() {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [this] { Element::Destroy(); });
    return;
  }
  // An element that is not created, or has no host, has nothing to destroy.
  if (handle == nullptr || host == nullptr) return;
  // Hiding before invalidating lets the posted recompose leave the element out.
  visible = 0;
  Invalidate();
  // Each child leaves this list as it goes, whatever its handlers destroy meanwhile.
  while (Element* child = first_child) {
    child->Destroy();
    // A child that was never created returns from Destroy without unlinking; unlinking it here
    // keeps the loop from seeing it forever.
    if (first_child == child) child->Unlink();
  }
  // HandleMessage is called directly, so only the class handler sees WM_DESTROY, not the user
  // handler bound to the code.
  HandleMessage(this, os::WM_DESTROY, 0, 0);
  // Both timers: the transition's and the one SetElementTimer started.
  host_window.desktop->kill_timer(host_window.window, HandleParam() + 1);
  host_window.desktop->kill_timer(host_window.window, HandleParam());
  host->ForgetElement(this);
  Unlink();
  // After ClearFields the element is back to not created and InitElement can run again.
  ClearFields();
}

void Element::ClearFields() {
  tooltip_text.clear();
  tag_text.clear();
  canvas_graphics.reset();
  canvas = {};
  snapshot.reset();
  event_table.Clear();
  host_window = {};
  handle = nullptr;
  parent = nullptr;
  visible = disabled = focusable = update_flag = 0;
  cursor = os::CursorShape::none;
  bounds = {};
  kind = 0;
  first_child = last_child = previous_sibling = next_sibling = nullptr;
  transition_step = 0;
  host = nullptr;
  alpha = 0;
  transition_interval = reserved = transition_steps = transition_kind = 0;
  previous_bounds = {};
  serial = 0;
  host_lifetime_.reset();
  // The empty route also clears the owning thread, so any thread may use the element again.
  SetRoute({}, 0);
}

RectF Element::SetRect(std::optional<RectF> new_bounds) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetRect(new_bounds); }, RectF{});
  }
  if (new_bounds) {
    Move({.x = new_bounds->x,
          .y = new_bounds->y,
          .width = new_bounds->width,
          .height = new_bounds->height});
  }
  return bounds;
}

int Element::SetVisible(std::optional<int> value) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetVisible(value); }, 0);
  }
  // Only a real change sends EXM_SHOW or EXM_HIDE and invalidates; passing the current value
  // answers without events.
  if (value && *value != visible) {
    visible = *value;
    SendEvent(visible != 0 ? EXM_SHOW : EXM_HIDE, 0, 0);
    Invalidate();
  }
  return visible;
}

int Element::SetDisabled(std::optional<int> value) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetDisabled(value); }, 0);
  }
  if (value && *value != disabled) {
    disabled = *value;
    // A focused element loses the host's focus on any change of the flag, and gets EXM_KILLFOCUS
    // posted.
    if (HasFocus() != 0) {
      if (host != nullptr) host->focused_element = nullptr;
      PostEvent(EXM_KILLFOCUS, 0, 0);
    }
    // EXM_MOUSELEAVE is posted on every change, whether or not the mouse is over the element.
    PostEvent(EXM_MOUSELEAVE, 0, 0);
    Invalidate();
  }
  return disabled;
}

int Element::SetFocusable(std::optional<int> value) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetFocusable(value); }, 0);
  }
  if (value) focusable = *value;
  return focusable;
}

int Element::HasFocus() {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::HasFocus(); }, 0);
  }
  const LRESULT answer = SendEvent(EXM_QUERYFOCUS, 0, 0);
  // The class's answer decides unless it is -1: 1 means focused, anything else not. An answer of
  // -1 falls back to comparing the host's focused element with the handle.
  if (answer != -1) return answer == 1 ? 1 : 0;
  return host != nullptr && handle != nullptr && host->focused_element == handle ? 1 : 0;
}

// Repaint does not switch threads itself; SendEvent delivers through the host window.
LRESULT Element::Repaint() {
  return SendEvent(os::WM_PAINT, 0, 0);
}

void Element::Invalidate() {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::Invalidate(); });
    return;
  }
  if (!host_window) return;
  // The host reads the area when it gets to the message, maybe after a Move or Destroy has
  // changed the bounds; the message therefore carries its own copy, which the host frees.
  auto area = std::make_unique<RectF>(bounds);
  if (host_window.desktop->post_message(host_window.window, EXM_INVALIDATE, 1,
                                        reinterpret_cast<LPARAM>(area.get()),
                                        ReleaseInvalidatedArea)) {
    // Ownership passes to the message only when the post succeeds; otherwise the unique_ptr frees
    // the copy here.
    area.release();
  }
}

void Element::Move(const MoveArgs& args) {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::Move(args); });
    return;
  }
  // A coordinate not given takes the whole-pixel value of the current one, so a fractional
  // coordinate left unchanged still counts as a change and gets snapped.
  const auto whole = [](float value) { return static_cast<float>(PixelOrZero(value)); };
  const float x = args.x.value_or(whole(bounds.x));
  const float y = args.y.value_or(whole(bounds.y));
  const float width = args.width.value_or(whole(bounds.width));
  const float height = args.height.value_or(whole(bounds.height));
  if (Same(x, bounds.x) && Same(y, bounds.y) && Same(width, bounds.width) &&
      Same(height, bounds.height)) {
    // When all four values are within tolerance nothing happens, and previous_bounds keeps its old
    // value.
    return;
  }
  previous_bounds = bounds;
  const bool resized = !Same(width, bounds.width) || !Same(height, bounds.height);
  // The offsets are taken before the bounds are replaced; descendants move by the same amount,
  // since all bounds are in window coordinates.
  const float dx = x - bounds.x;
  const float dy = y - bounds.y;
  bounds = {x, y, width, height};
  ShiftDescendants(dx, dy);
  // Only a size change rebuilds the canvas and sends EXM_SIZE then WM_PAINT, both with the
  // whole-pixel width and height.
  if (resized) {
    MakeCanvas();
    const auto w = static_cast<WPARAM>(PixelOrZero(width));
    const auto h = static_cast<LPARAM>(PixelOrZero(height));
    SendEvent(EXM_SIZE, w, h);
    SendEvent(os::WM_PAINT, w, h);
  }
  // The host is asked to recompose only when a redraw was requested and the element is visible.
  NotifyBoundsChanged(args.redraw && visible != 0);
}

void Element::ShiftDescendants(float dx, float dy) {
  for (Element* child = first_child; child != nullptr; child = child->next_sibling) {
    child->bounds.x += dx;
    child->bounds.y += dy;
    child->ShiftDescendants(dx, dy);
  }
}

void Element::NotifyBoundsChanged(bool recompose) {
  if (!host_window) return;
  for (;;) {
    // A window that has gone, or lost this host, will never answer 1.
    if (GetHostRecord(host_window) != host) return;
    if (host_window.desktop->send_message(host_window.window, EXM_BOUNDSCHANGED, HandleParam(),
                                          recompose ? 1 : 0) == 1) {
      return;
    }
    // Any answer other than 1 is retried after the host's busy state ends. The loop stops when the
    // window no longer maps to this host or when waiting fails.
    if (!WaitWhileHostBusy(host_window)) return;
  }
}

std::string Element::SetToolTip(std::optional<std::string> text, bool apply) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetToolTip(text, apply); }, std::string{});
  }
  if (text) {
    tooltip_text = std::move(*text);
    // The tooltip is applied only together with new text; calling with no text never touches it.
    if (apply) ApplyToolTip(tooltip_text);
  }
  return tooltip_text;
}

void Element::ApplyToolTip(const std::string& text) {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::ApplyToolTip(text); });
    return;
  }
  if (host != nullptr) host->SetElementToolTip(this, &text);
}

void Element::BindEvent(std::uint32_t code, Routine handler) {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::BindEvent(code, handler); });
    return;
  }
  event_table.Bind(code, std::move(handler));
}

Element* Element::GetSelf() {
  return this;
}

int Element::SetAlpha(std::optional<int> value, bool redraw) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetAlpha(value, redraw); }, 0);
  }
  if (value) {
    // Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0. EXM_ALPHACHANGED carries
    // the stored value in lparam.
    alpha = std::clamp(*value, 0, 255);
    SendEvent(EXM_ALPHACHANGED, 0, alpha);
    if (redraw) Invalidate();
  }
  return alpha;
}

int Element::SetAnimation(std::optional<int> steps, std::optional<int> interval) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetAnimation(steps, interval); }, 0);
  }
  // Each value is stored only when given, so either can be changed alone.
  if (steps) transition_steps = *steps;
  if (interval) transition_interval = *interval;
  return transition_steps;
}

int Element::SetAnimationInterval(std::optional<int> interval) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetAnimationInterval(interval); }, 0);
  }
  if (interval) transition_interval = *interval;
  return transition_interval;
}

int Element::GetAnimationStep() const {
  return transition_step;
}

int Element::SetTransition(std::optional<int> value) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetTransition(value); }, 0);
  }
  if (value) transition_kind = *value;
  return transition_kind;
}

os::CursorShape Element::SetCursor(std::optional<os::CursorShape> value) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetCursor(value); }, os::CursorShape::none);
  }
  if (value) cursor = *value;
  return cursor;
}

std::string Element::SetTag(std::optional<std::string> text) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetTag(text); }, std::string{});
  }
  if (text) tag_text = std::move(*text);
  return tag_text;
}

float Element::SetLeft(std::optional<float> x) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetLeft(x); }, 0.0f);
  }
  // Only one coordinate is passed, so Move sets the other three to the whole-pixel values of the
  // current ones.
  if (x && !Same(*x, bounds.x)) Move({.x = *x});
  return bounds.x;
}

float Element::SetTop(std::optional<float> y) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetTop(y); }, 0.0f);
  }
  if (y && !Same(*y, bounds.y)) Move({.y = *y});
  return bounds.y;
}

float Element::SetWidth(std::optional<float> width) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetWidth(width); }, 0.0f);
  }
  if (width && !Same(*width, bounds.width)) Move({.width = *width});
  return bounds.width;
}

float Element::SetHeight(std::optional<float> height) {
  if (!OnWindowThread()) {
    return RunOnWindowThread(
        *this, [&] { return Element::SetHeight(height); }, 0.0f);
  }
  if (height && !Same(*height, bounds.height)) Move({.height = *height});
  return bounds.height;
}

void Element::SuspendUpdates() {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::SuspendUpdates(); });
    return;
  }
  // At 0, a finished paint stays in the canvas and is not pushed to the host until updates resume.
  update_flag = 0;
}
void Element::ResumeUpdates() {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::ResumeUpdates(); });
    return;
  }
  update_flag = 1;
}

void Element::OnPaintBegin(ElementPaintContext&) {}
void Element::OnPaintEnd(ElementPaintContext&) {}

int HostFrameStyle(const ElementParent& parent) {
  // The parent element's host_window field is read directly, not its locked route.
  const HostWindow window =
      parent.element() != nullptr ? parent.element()->host_window : parent.window();
  const HostRecord* host = GetHostRecord(window);
  // A parent without a host answers 0.
  return host != nullptr ? host->frame_style : 0;
}

}  // namespace directui
