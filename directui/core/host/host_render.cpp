/*
 * Renders the host's background and recomposes its elements. SetBackground takes the picture (its
 * own or one lent by another host's window), draws a skin or a framed background, calls the paint
 * routine, and adds frame lines and the window shape. It then copies the result into the
 * background bitmap, clips the elements inside the frame and composes them under busy. It finishes
 * by presenting or by starting a timer-driven fade. Resizing rebuilds the surfaces and renders
 * again; WM_PAINT copies straight from the off-screen surface.
 */
#include <algorithm>

#include "directui/core/drawing/average_colour.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/drop_shadow.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/nine_grid.h"
#include "directui/core/drawing/round_rect.h"
#include "directui/core/element/compose.h"
#include "directui/core/element/compose_all.h"
#include "directui/core/element/redraw_queue.h"
#include "directui/core/element/scratch_surface.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_surfaces.h"
#include "directui/core/host/window_host_lookup.h"
#include "directui/core/host/window_shape.h"
#include "platform/gfx/surface_ops.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

gfx::Rect Whole(const gfx::Bitmap& bitmap) {
  return {0, 0, bitmap.width(), bitmap.height()};
}

bool IsRectEmpty(const os::Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

// A lent picture wins over the host's own.
const gfx::Image* Host::BackgroundPicture() const {
  return lent_image_ != nullptr ? lent_image_ : background_image.get();
}

// Returns 0 without an off-screen surface and 1 after rendering. prerender_off is passed negated
// to ComposeAllElements.
int Host::SetBackground(std::optional<std::span<const std::uint8_t>> image_bytes,
                        std::optional<std::int64_t> colour, int mode, bool prerender_off) {
  if (!offscreen_graphics || offscreen.empty()) return 0;
  const int w = size.width;
  const int h = size.height;
  gfx::Graphics& graphics = *offscreen_graphics;
  busy = 1;
  TakeBackgroundPicture(image_bytes, colour);
  if (mode == kBackgroundFadeIn) {
    // What the window shows now: the fade blends the new picture over it.
    fade = offscreen.clone();
  }
  graphics.clear(0);
  if (frame_style == 1) {
    DrawSkin();
  } else {
    DrawFramedBackground(w, h);
  }
  // The paint routine draws after the fill and before the frame lines, so the lines stay on top of
  // anything it paints.
  CallRoutine(paint_routine, os::window_to_param(handle()), reinterpret_cast<RoutineArg>(&graphics),
              w, h);
  if (frame_style != 1) {
    DrawFrameLines(w, h);
    graphics.reset_clip();
    ShapeWindow(w, h);
  }
  // Taken before any element is composed, so area recompositions restart from a picture that has
  // no elements in it.
  gfx::CopyArea(background, 0, 0, offscreen, Whole(offscreen));
  if (frame_style != 1) {
    const int corner = frame_style == 0 ? 0 : 3;
    // Inset one pixel beyond the fill's clip so elements cannot paint over the frame lines or the
    // shadow.
    clip_region = gfx::Region::round_rect(7, 7, w - 6, h - 6, corner, corner);
    graphics.set_clip(*clip_region, gfx::CombineMode::replace);
  }
  RedrawQueue(redraw_queue).Init(window, self_handle, &graphics);
  // Runs while busy, so the caption moves ask for no redraw; the composition that follows draws
  // them.
  LayoutCaption();
  ComposeAllElements(first_root, graphics, !prerender_off);
  if (frame_style != 1) graphics.reset_clip();
  // What moved or repainted during the render (a prerender or paint routine) comes last.
  EndHostBusy(this);
  if (blur_behind != 0 && layered()) {
    SetBlurBehind(window, 6, 6, w - 5, h - 5, 6, frame_style, window_alpha);
  }
  if (mode == kBackgroundPresent) {
    PresentArea(this, MakeRectF(0, 0, w, h));
  } else if (mode == kBackgroundFadeIn) {
    StartFadeIn();
  }
  return 1;
}

// A window that names itself as the source is ignored, and its own picture is used.
void Host::TakeBackgroundPicture(std::optional<std::span<const std::uint8_t>> image_bytes,
                                 std::optional<std::int64_t> colour) {
  if (skin_source_window && desktop().is_window(skin_source_window)) {
    if (Host* lender = GetHost({window.desktop, skin_source_window});
        lender != nullptr && lender != this) {
      // The picture stays the lender's.
      lent_image_ = lender->BackgroundPicture();
      background_colour = lender->background_colour;
      return;
    }
  }
  lent_image_ = nullptr;
  if (image_bytes) {
    background_image = LoadImageFromBytes(*image_bytes);
    // A new picture sets the colour to its average; a given colour other than -1 overrides that,
    // and -1 keeps it.
    background_colour = AverageImageColour(background_image.get());
  }
  if (colour && *colour != -1) background_colour = static_cast<std::uint32_t>(*colour);
}

void Host::DrawSkin() {
  const gfx::Image* image = BackgroundPicture();
  if (image == nullptr) return;
  gfx::Graphics& graphics = *offscreen_graphics;
  const os::Rect& c = nine_grid_centre;
  // A zero (empty) centre draws the picture once at its natural size from the origin instead of as
  // a nine-grid.
  if (IsRectEmpty(c)) {
    DrawImageAt(graphics, image, RectF{0, 0, 0, 0}, false);
    return;
  }
  DrawNineGrid(graphics, image, MakeRectF(0, 0, size.width, size.height),
               MakeRectF(c.left, c.top, c.right - c.left, c.bottom - c.top), 255);
}

void Host::DrawFramedBackground(int w, int h) {
  gfx::Graphics& graphics = *offscreen_graphics;
  const int corner = frame_style == 0 ? 0 : 4;
  graphics.set_clip(gfx::Region::round_rect(6, 6, w - 5, h - 5, corner, corner),
                    gfx::CombineMode::replace);
  const gfx::Image* image = BackgroundPicture();
  if (image == nullptr) {
    // Without a picture, a layered window's colour is filled at window_alpha directly.
    graphics.clear(MakeArgb(background_colour, layered() ? window_alpha : 255));
    return;
  }
  graphics.clear(MakeArgb(background_colour, 255));
  const int iw = GetImageWidth(image);
  const int ih = GetImageHeight(image);
  if (image_mode == 1) {
    DrawImageRect(graphics, image, MakeRectF(5, 5, w - 10, h - 10));
  } else if (image_mode == 2) {
    // Example: 400 by 300 with a 100 by 50 picture places it at (150, 125).
    RectF r = MakeRectF((w - iw) / 2, (h - ih) / 2, iw, ih);
    DrawImageAt(graphics, image, r, true);
    if (edge_blend != 0) {
      InflateRectF(-1, -1, 1, 1, r);
      EdgeFade(graphics, r, background_colour,
               {.top = true, .left = true, .bottom = true, .right = true});
    }
  } else if (image_mode == 0) {
    DrawImageRect(graphics, image, MakeRectF(5, 5, iw, ih));
    if (edge_blend != 0) {
      EdgeFade(graphics, MakeRectF(0, 0, iw, ih), background_colour,
               {.bottom = true, .right = true});
    }
  }
  if (layered()) {
    // The picture and colour take the window's alpha as a whole.
    const gfx::Bitmap opaque = offscreen.clone();
    graphics.clear(0);
    DrawImageAlpha(graphics, &opaque, MakeRectF(0, 0, w, h), window_alpha);
  }
}

void Host::DrawFrameLines(int w, int h) {
  gfx::Graphics& graphics = *offscreen_graphics;
  const Argb outer = MakeArgb(0x606060, 204);
  const Argb inner = MakeArgb(0xFFFFFF, 102);
  const RectF outer_rect = MakeRectF(6, 6, w - 12, h - 12);
  const RectF inner_rect = MakeRectF(7, 7, w - 14, h - 14);
  if (frame_style == 0) {
    DrawBorder(graphics, outer_rect, outer);
    DrawBorder(graphics, inner_rect, inner);
    return;
  }
  DrawRoundRect(graphics, outer_rect, 7, outer, gfx::DashStyle::solid, 1);
  DrawRoundRect(graphics, inner_rect, 6, inner, gfx::DashStyle::solid, 1);
}

// A plain window gets a shaped region. A layered one gets a drawn shadow only with CF_SHADOW, and
// a colour of -1 becomes 0, which is black.
void Host::ShapeWindow(int w, int h) {
  if (!layered()) {
    SetWindowShape(window, w, h, 6, 5, frame_style);
  } else if ((caption_flags & CF_SHADOW) != 0) {
    const auto colour = static_cast<std::uint32_t>(shadow_colour == -1 ? 0 : shadow_colour);
    DrawDropShadow(*offscreen_graphics, MakeRectF(5, 5, w - 10, h - 10), frame_style, colour);
  }
}

void Host::StartFadeIn() {
  busy = 1;
  fade_alpha = 0;
  // The same identifier restarts a running fade rather than adding a second timer.
  desktop().set_timer(
      handle(), static_cast<std::uintptr_t>(self_handle), kFadeInterval,
      [this](os::Window, std::uint32_t, std::uintptr_t, std::uint32_t) { FadeInTimerProc(); });
}

// Each tick raises fade_alpha by kFadeStep, capped at 255, and blends the off-screen picture onto
// fade. At 255 it stops the timer, drops fade and ends busy.
void Host::FadeInTimerProc() {
  if (offscreen.empty()) return;
  // When no earlier picture was captured, the fade starts from the current surface.
  if (fade.empty()) fade = offscreen.clone();
  // A layered window shows the previous step while this one is blended.
  if (layered()) desktop().update_layered_window(handle(), SurfaceView(fade), std::nullopt, 255);
  fade_alpha = std::min(255, fade_alpha + kFadeStep);
  gfx::AlphaBlendArea(fade, 0, 0, offscreen, Whole(offscreen),
                      static_cast<std::uint8_t>(fade_alpha), gfx::SourceAlpha::ignored);
  if (!layered()) desktop().present(handle(), SurfaceView(fade));
  if (fade_alpha < 255) return;
  desktop().kill_timer(handle(), static_cast<std::uintptr_t>(self_handle));
  fade = {};
  if (layered())
    desktop().update_layered_window(handle(), SurfaceView(offscreen), std::nullopt, 255);
  EndHostBusy(this);
}

// A minimize, or a size message that leaves the size unchanged, does nothing. Otherwise the size
// routine runs before the surfaces are rebuilt and the background is rendered and presented,
// keeping the current picture and colour.
void Host::HandleSize(WPARAM size_type, LPARAM) {
  if (size_type == os::SIZE_MINIMIZED) return;
  const os::Rect bounds = desktop().window_rect(handle());
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  if (w == size.width && h == size.height) return;
  size = {w, h};
  CallRoutine(size_routine, os::window_to_param(handle()), w, h);
  CreateSurfaces();
  EnsureScratchSurface(w, h);
  SetBackground(std::nullopt, background_colour, kBackgroundPresent, true);
}

// begin_paint and end_paint are always paired, so the area is validated even when nothing is
// drawn.
void Host::PaintFromSurface() {
  const os::Rect area = desktop().begin_paint(handle());
  if (!offscreen.empty() && area.right > area.left && area.bottom > area.top) {
    desktop().present(handle(), SurfaceView(offscreen), area);
  }
  desktop().end_paint(handle());
}

}  // namespace directui
