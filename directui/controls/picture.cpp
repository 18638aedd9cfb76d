/*
 * Implements the picture element: Create and CreateFromIcon fill the fields first and then Init
 * creates the element, which paints it straight away. Load decodes the caller's bytes into an
 * image, a frame count and per-frame delays; SetImage reuses it and can mark an element transition
 * so that timer ticks wait until EXM_TRANSITIONEND clears the mark. Each Paint draws the
 * background, image, border and focus border, then ScheduleNextFrame moves current_frame on and,
 * for two or more frames, arms the element timer for the shown frame's delay. WM_TIMER repaints
 * while playing and otherwise kills the timer; WM_DESTROY frees everything.
 */
#include "directui/controls/picture.h"

#include <algorithm>

#include "directui/controls/control_setter.h"
#include "directui/controls/icon_bitmap.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/drawing/nine_grid.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_paint.h"
#include "platform/os/messages.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

// A frame without a usable delay stays this long, in hundredths of a second.
constexpr std::int32_t kDefaultDelay = 10;

// Empty when either extent is zero or negative, e.g. left 4 and right 4.
bool IsRectEmpty(const os::Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

Element* Picture::Init(ElementParent parent, const RectF& rect, std::optional<int> visible) {
  // No transition is pending, so timer ticks are not held back.
  image_transition = -1;
  return InitElement(
      {.parent = parent, .bounds = rect, .kind = kKindPicture, .visible = visible.value_or(1)});
}

Element* Picture::Create(ElementParent parent, float x, float y, float width, float height,
                         std::span<const std::uint8_t> bytes, const PictureOptions& options) {
  // The flag is kept, so later SetImage calls also run FixZeroDelays.
  fix_zero_delays = options.fix_zero_delays.value_or(0);
  Load(bytes);
  if (fix_zero_delays != 0) FixZeroDelays();
  playing = options.playing.value_or(0);
  border = options.border.value_or(0);
  background_colour = options.background_colour.value_or(0);
  placement = options.placement.value_or(kPlaceStretched);
  nine_grid_centre = options.nine_grid_centre.value_or(os::Rect{});
  // Chosen before the element exists: creating it paints it.
  const HostWindow& host =
      parent.element() != nullptr ? parent.element()->host_window : parent.window();
  // The host comes from the parent element, else from the parent window; without a desktop no
  // scale is known and the given bytes are drawn.
  if (host.desktop != nullptr) PreferDenser(options.image_at_two, host.desktop->scale());
  return Init(parent, {x, y, width, height}, options.visible);
}

void Picture::PreferDenser(std::span<const std::uint8_t> at_two, double scale) {
  // Only a still image is swapped. A result scale of 1.0 means the original bytes are the nearest
  // match, so nothing changes.
  if (at_two.empty() || frame_count != 1) return;
  const ScaledPictureBytes nearest = NearestPicture(image_bytes, at_two, scale);
  if (nearest.scale == 1.0) return;
  // The stored bytes stay the caller's; only what is drawn changes.
  if (ImagePtr denser = LoadImageFromBytes(nearest.bytes, {.scale = nearest.scale})) {
    FreeStreamImage(image);
    image = std::move(denser);
  }
}

Element* Picture::CreateFromIcon(ElementParent parent, float x, float y, float width, float height,
                                 const os::Icon* icon, const IconPictureOptions& options) {
  // An earlier animation's timer is killed, since an icon is a still image; one default delay
  // gives DelayOf a value for frame 1.
  StopTimer();
  image_bytes.clear();
  image = IconToBitmap(icon);
  playing = 0;
  frame_count = image ? 1 : 0;
  current_frame = frame_count > 0 ? 1 : 0;
  frame_delays = {kDefaultDelay};
  background_colour = options.background_colour.value_or(0);
  placement = options.placement.value_or(kPlaceStretched);
  border = options.border.value_or(0);
  return Init(parent, {x, y, width, height}, options.visible);
}

void Picture::Load(std::span<const std::uint8_t> bytes) {
  // A timer left from the old image would keep repainting whatever comes next.
  StopTimer();
  FreeStreamImage(image);
  image_bytes.assign(bytes.begin(), bytes.end());
  image = LoadImageFromBytes(image_bytes, {.keep_stream = true});
  // A decoded image that reports no time frames still counts as one frame; a failed decode gives 0
  // frames and current_frame 0.
  frame_count = image ? std::max(image->time_frame_count(), 1) : 0;
  current_frame = frame_count > 0 ? 1 : 0;
  frame_delays.clear();
  if (image && image->frame_delays()) frame_delays = *image->frame_delays();
  if (image && frame_delays.empty()) frame_delays = {kDefaultDelay};
}

// Only exact zeros become 10; negative delays stay and DelayOf clamps them to 0.
void Picture::FixZeroDelays() {
  std::replace(frame_delays.begin(), frame_delays.end(), 0, kDefaultDelay);
}

void Picture::StopTimer() {
  // Does nothing before the element exists or without a host window.
  if (host_window && handle != nullptr) {
    host_window.desktop->kill_timer(host_window.window, reinterpret_cast<std::uintptr_t>(handle));
  }
}

int Picture::DelayOf(int frame) const {
  // Frames are 1-based: with delays {5, -2, 0}, frame 2 gives 0, and frame 4 gives the default 10.
  if (frame < 1 || frame > static_cast<int>(frame_delays.size())) return kDefaultDelay;
  return std::max(frame_delays[static_cast<std::size_t>(frame - 1)], 0);
}

LRESULT Picture::HandleMessage(Element* element, std::uint32_t message, WPARAM, LPARAM) {
  switch (message) {
    case os::WM_DESTROY:
      StopTimer();
      // With frame_count and playing at 0, a late WM_TIMER kills the timer instead of painting.
      current_frame = frame_count = playing = fix_zero_delays = 0;
      FreeStreamImage(image);
      frame_delays.clear();
      image_bytes.clear();
      break;
    case os::WM_TIMER:
      // An image change is being shown; the frames wait for it.
      if (image_transition != -1) break;
      // Paint rearms the timer for the next frame, so each tick arms only one more.
      if (playing == 0 || frame_count == 0) {
        StopTimer();
      } else {
        Paint(element);
      }
      break;
    case os::WM_PAINT:
    case EXM_SHOW:
      Paint(element);
      break;
    case EXM_TRANSITIONEND:
      // Ends the element animation; clearing the mark lets ticks paint frames again.
      SetAnimation(0);
      image_transition = -1;
      break;
    default:
      break;
  }
  return -1;
}

int Picture::SetPlaying(std::optional<int> value) {
  // A missing or unchanged value answers the current state without a repaint; any change restarts
  // at frame 1.
  if (!value || *value == playing) return playing;
  return RunSetter(*this, [&] {
    current_frame = frame_count > 0 ? 1 : 0;
    playing = *value;
    if (handle != nullptr) Repaint();
    return playing;
  });
}

std::vector<std::uint8_t> Picture::SetImage(std::optional<std::span<const std::uint8_t>> bytes,
                                            std::optional<int> transition_kind, int steps,
                                            int interval_ms, int repaint) {
  // Without bytes nothing changes.
  if (!bytes) return image_bytes;
  return RunSetter(*this, [&] {
    // Ticks wait only for a transition that is painted; one never started would stop the
    // animation for good.
    image_transition = transition_kind && repaint != 0 ? *transition_kind : -1;
    // The kind is set before Load replaces the image, and the animation starts only after the new
    // image is loaded.
    if (transition_kind) SetTransition(*transition_kind);
    Load(*bytes);
    if (fix_zero_delays != 0) FixZeroDelays();
    if (repaint != 0) {
      if (transition_kind) SetAnimation(steps, interval_ms);
      if (handle != nullptr) Repaint();
    }
    return image_bytes;
  });
}

Argb Picture::SetBackgroundColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, background_colour, colour);
}

void Picture::DrawImage(gfx::Graphics& graphics, const RectF& r) {
  // select_frame counts from 0 while current_frame counts from 1; still images skip it.
  if (frame_count > 1) image->select_frame(current_frame - 1);
  const RectF corner{0, 0, 0, 0};
  switch (placement) {
    case kPlaceNatural:
      DrawImageAt(graphics, image.get(), corner, false);
      break;
    case kPlaceStretched:
      DrawImageRect(graphics, image.get(), r);
      break;
    case kPlaceCentred:
      DrawImageAt(graphics, image.get(), r, true);
      break;
    case kPlaceNineGrid:
      if (IsRectEmpty(nine_grid_centre)) {
        DrawImageAt(graphics, image.get(), corner, false);
      } else {
        // Left, top, right and bottom become x, y, width and height, e.g. {8, 8, 24, 20} becomes
        // {8, 8, 16, 12}.
        const os::Rect& c = nine_grid_centre;
        DrawNineGrid(
            graphics, image.get(), r,
            RectF{static_cast<float>(c.left), static_cast<float>(c.top),
                  static_cast<float>(c.right - c.left), static_cast<float>(c.bottom - c.top)});
      }
      break;
    default:
      break;
  }
}

void Picture::Paint(Element*) {
  if (disabled != 0) {
    // A disabled picture draws nothing, yet its frame number still moves on.
    if (frame_count > 0) ++current_frame;
    return;
  }
  // A frame past the end, or any frame while stopped, returns to 1, e.g. frame 4 of 3; frame 0
  // stays 0.
  if (current_frame != 0 && (current_frame > frame_count || playing == 0)) current_frame = 1;
  ElementPaintContext context;
  if (!BeginElementPaint(this, context, std::nullopt, true)) return;
  gfx::Graphics& graphics = *context.graphics;
  const RectF r = context.rect;
  if (background_colour != 0) {
    // One pixel short on the right and bottom: a 100 by 50 area fills 99 by 49.
    graphics.fill_rectangle(CreateSolidBrush(background_colour),
                            {r.x, r.y, r.width - 1, r.height - 1});
  }
  if (image) DrawImage(graphics, r);
  if (border != 0) DrawBorder(graphics, r, border);
  if (host != nullptr && host->keyboard_focus_element == this) {
    DrawBorder(graphics, r, kBorderDashed);
  }
  EndElementPaint(this, context);
  ScheduleNextFrame();
}

void Picture::ScheduleNextFrame() {
  if (frame_count < 2) {
    // Frame 0 stays the mark of a picture without an image.
    if (frame_count > 0) ++current_frame;
    return;
  }
  StopTimer();
  // The frame just shown stays for its own delay.
  const int shown = current_frame;
  ++current_frame;
  if (current_frame > frame_count || playing == 0) current_frame = 1;
  // Hundredths times 10 gives milliseconds: a delay of 7 arms 70 ms; after frame 3 of 3 the next
  // is 1.
  SetElementTimer(host_window, this, static_cast<std::uint32_t>(DelayOf(shown)) * 10u);
}

}  // namespace directui
