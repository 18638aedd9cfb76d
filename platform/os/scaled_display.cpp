/*
 * Converts coordinates by one scale factor between the desktop and a display backend. Calls going
 * down that carry coordinates are converted to device pixels and forwarded; the others are
 * forwarded as they are. Reports coming up reach this object as the backend's sink, are converted
 * to units and passed to the sink given to set_sink. Pixel buffers and icons pass through
 * unchanged.
 */
#include "platform/os/scaled_display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/device_scale.h"

namespace platform::os {

// display_ is bound to *owned_, which works because owned_ is declared before display_ and so is
// initialised first; owned must not be null.
ScaledDisplay::ScaledDisplay(std::unique_ptr<DisplayBackend> owned, double scale)
    : owned_(std::move(owned)), display_(*owned_), scale_(scale) {}

ScaledDisplay::ScaledDisplay(DisplayBackend& display, double scale)
    : display_(display), scale_(scale) {}

// The backend reports to this object rather than to the caller's sink, so every report is
// converted first; a null sink detaches this object from the backend too.
void ScaledDisplay::set_sink(DisplayEventSink* sink) {
  sink_ = sink;
  display_.set_sink(sink != nullptr ? static_cast<DisplayEventSink*>(this) : nullptr);
}

Size ScaledDisplay::screen_size() {
  const Size s = display_.screen_size();
  return {ToUnits(s.width, scale_), ToUnits(s.height, scale_)};
}

// Left and top round up to a whole unit, and the 1e-9 keeps an exact quotient from rising by one
// through floating-point error: at scale 1.5, left 30 gives 20, and left 31 gives 20.67, hence 21.
Rect ScaledDisplay::work_area() {
  const Rect r = display_.work_area();
  // Whole units inside the area, so a window placed in it stays clear of the panels.
  return {static_cast<int>(std::ceil(r.left / scale_ - 1e-9)),
          static_cast<int>(std::ceil(r.top / scale_ - 1e-9)), ToUnits(r.right, scale_),
          ToUnits(r.bottom, scale_)};
}

// The max keeps the double-click box at least one unit wide and high, however large the scale.
SystemMetrics ScaledDisplay::metrics() {
  SystemMetrics m = display_.metrics();
  // The double-click box is measured where the desktop measures it: in units.
  m.double_click_width = std::max(1, SizeToUnits(m.double_click_width, scale_));
  m.double_click_height = std::max(1, SizeToUnits(m.double_click_height, scale_));
  return m;
}

std::optional<Point> ScaledDisplay::pointer_position() {
  const std::optional<Point> p = display_.pointer_position();
  if (!p) return std::nullopt;
  return ToUnits(*p, scale_);
}

// Converts a copy, so the caller's description stays in units.
bool ScaledDisplay::create_window(Window window, const NativeWindowDescription& description) {
  NativeWindowDescription device = description;
  device.bounds = ToDeviceBounds(description.bounds, scale_);
  return display_.create_window(window, device);
}

void ScaledDisplay::set_geometry(Window window, Rect bounds) {
  display_.set_geometry(window, ToDeviceBounds(bounds, scale_));
}

void ScaledDisplay::set_shape(Window window, std::optional<std::span<const Rect>> rects) {
  if (!rects) {
    display_.set_shape(window, std::nullopt);
    return;
  }
  // The span handed down points into this local vector, which ends when the call returns.
  std::vector<Rect> device;
  device.reserve(rects->size());
  for (const Rect& r : *rects) device.push_back(ToDevice(r, scale_));
  display_.set_shape(window, std::span<const Rect>(device));
}

// Only the dirty rectangle is scaled; the pixels are passed on as they are.
void ScaledDisplay::present(Window window, PixelView pixels, Rect dirty) {
  display_.present(window, pixels, ToDevice(dirty, scale_));
}

void ScaledDisplay::update_layered(Window window, PixelView pixels, Point position,
                                   unsigned char alpha) {
  display_.update_layered(window, pixels, ToDevice(position, scale_), alpha);
}

void ScaledDisplay::begin_move_size(Window window, MoveSizeEdge edge, Point screen) {
  display_.begin_move_size(window, edge, ToDevice(screen, scale_));
}

void ScaledDisplay::pointer_moved(Window over, Point screen) {
  if (sink_ != nullptr) sink_->pointer_moved(over, ToUnits(screen, scale_));
}

void ScaledDisplay::button(Window over, Point screen, MouseButton button, bool pressed,
                           Modifiers modifiers) {
  if (sink_ != nullptr) sink_->button(over, ToUnits(screen, scale_), button, pressed, modifiers);
}

void ScaledDisplay::wheel(Window over, Point screen, int notches, Modifiers modifiers) {
  if (sink_ != nullptr) sink_->wheel(over, ToUnits(screen, scale_), notches, modifiers);
}

void ScaledDisplay::key(Window window, const KeyEvent& event) {
  if (sink_ != nullptr) sink_->key(window, event);
}

void ScaledDisplay::focus_changed(Window window, bool has_focus) {
  if (sink_ != nullptr) sink_->focus_changed(window, has_focus);
}

void ScaledDisplay::geometry_changed(Window window, Rect bounds) {
  if (sink_ == nullptr) return;
  // Origin and size are converted separately, so the width and height in units come from the
  // device size itself rather than from two converted corners.
  const Point origin = ToUnits(Point{bounds.left, bounds.top}, scale_);
  sink_->geometry_changed(
      window, Rect::from_origin_size(origin, {SizeToUnits(bounds.right - bounds.left, scale_),
                                              SizeToUnits(bounds.bottom - bounds.top, scale_)}));
}

void ScaledDisplay::show_state_changed(Window window, NativeShowState state) {
  if (sink_ != nullptr) sink_->show_state_changed(window, state);
}

void ScaledDisplay::exposed(Window window, Rect area) {
  if (sink_ != nullptr) sink_->exposed(window, ToUnitsCovering(area, scale_));
}

void ScaledDisplay::close_requested(Window window) {
  if (sink_ != nullptr) sink_->close_requested(window);
}

void ScaledDisplay::move_size_ended(Window window) {
  if (sink_ != nullptr) sink_->move_size_ended(window);
}

}  // namespace platform::os
