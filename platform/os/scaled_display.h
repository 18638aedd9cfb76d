#pragma once

#include <memory>

#include "platform/os/display_backend.h"

namespace platform::os {

// A display at a scale factor: the desktop above it works in layout units, the display below in
// device pixels. Geometry, shapes, dirty areas and positions going down are multiplied by the
// scale; pointer positions, geometry and exposed areas coming up are divided. Pixels (presented
// content, icons) pass as they are: whoever draws them draws at the scale.
class ScaledDisplay final : public DisplayBackend, private DisplayEventSink {
 public:
  ScaledDisplay(std::unique_ptr<DisplayBackend> owned, double scale);
  // Not owned: the display must outlive this one (tests keep their headless display).
  ScaledDisplay(DisplayBackend& display, double scale);

  DisplayBackend& device() { return display_; }

  double scale() const override { return scale_; }
  void set_sink(DisplayEventSink* sink) override;
  Size screen_size() override;
  Rect work_area() override;
  SystemMetrics metrics() override;
  std::optional<Point> pointer_position() override;
  bool create_window(Window window, const NativeWindowDescription& description) override;
  void destroy_window(Window window) override { display_.destroy_window(window); }
  void set_geometry(Window window, Rect bounds) override;
  void set_visible(Window window, bool visible, bool activate) override {
    display_.set_visible(window, visible, activate);
  }
  void set_show_state(Window window, NativeShowState state) override {
    display_.set_show_state(window, state);
  }
  void restack(Window window, Window above) override { display_.restack(window, above); }
  void set_topmost(Window window, bool topmost) override { display_.set_topmost(window, topmost); }
  void activate(Window window) override { display_.activate(window); }
  void set_title(Window window, std::string_view utf8) override {
    display_.set_title(window, utf8);
  }
  void set_icons(Window window, PixelView big, PixelView small) override {
    display_.set_icons(window, big, small);
  }
  void set_icon_sizes(Window window, std::span<const PixelView> big, PixelView small) override {
    display_.set_icon_sizes(window, big, small);
  }
  void set_shape(Window window, std::optional<std::span<const Rect>> rects) override;
  void set_layered(Window window, bool layered) override { display_.set_layered(window, layered); }
  void present(Window window, PixelView pixels, Rect dirty) override;
  void update_layered(Window window, PixelView pixels, Point position,
                      unsigned char alpha) override;
  void set_cursor(Window window, CursorShape shape) override { display_.set_cursor(window, shape); }
  void grab_pointer(Window window) override { display_.grab_pointer(window); }
  void release_grab() override { display_.release_grab(); }
  void begin_move_size(Window window, MoveSizeEdge edge, Point screen) override;
  std::string resource_database() override { return display_.resource_database(); }
  NativeWaitable event_fd() override { return display_.event_fd(); }
  void drain() override { display_.drain(); }
  void flush() override { display_.flush(); }
  Clock::Duration frame_interval() const override { return display_.frame_interval(); }

 private:
  // DisplayEventSink: reports of the display, turned into units.
  void pointer_moved(Window over, Point screen) override;
  void button(Window over, Point screen, MouseButton button, bool pressed,
              Modifiers modifiers) override;
  void wheel(Window over, Point screen, int notches, Modifiers modifiers) override;
  void key(Window window, const KeyEvent& event) override;
  void focus_changed(Window window, bool has_focus) override;
  void geometry_changed(Window window, Rect bounds) override;
  void show_state_changed(Window window, NativeShowState state) override;
  void exposed(Window window, Rect area) override;
  void close_requested(Window window) override;
  void move_size_ended(Window window) override;

  std::unique_ptr<DisplayBackend> owned_;
  DisplayBackend& display_;
  double scale_;
  DisplayEventSink* sink_ = nullptr;
};

}  // namespace platform::os
