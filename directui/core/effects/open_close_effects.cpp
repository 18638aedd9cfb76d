/*
 * Plays the opening and closing animations of a layered window. Each effect makes an EffectSurface
 * the size of the window, draws each frame from the source picture onto it, pushes the frame to
 * the window and handles the thread's messages between frames. After every pause the surface
 * checks that the window still exists and still has the same host record; if not, the effect
 * returns at once, skipping its final frame, the restored layering and blur, and the cleared busy
 * flag. An opening ends on the whole picture at full opacity, and a closing ends on a fully
 * transparent frame.
 */
#include "directui/core/effects/open_close_effects.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "directui/core/drawing/colour.h"
#include "directui/core/effects/effect_pause.h"
#include "directui/core/effects/wipe_frames.h"
#include "directui/core/element/compose.h"
#include "directui/core/element/pending_messages.h"
#include "directui/core/host/host_record.h"
#include "directui/core/host/host_surfaces.h"
#include "directui/core/host/window_shape.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/surface_ops.h"
#include "platform/os/window_styles.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

constexpr int kOpenSteps = 10;
// 255 / 10 = 25, so the opening frames run at alpha 0, 25, … 225, and a last frame follows at 255.
constexpr int kOpenAlphaStep = 255 / kOpenSteps;
constexpr int kCloseSteps = 15;
// 255 / 15 = 17, so closing frames fall from 238 to exactly 0 on the fifteenth.
constexpr int kCloseAlphaStep = 255 / kCloseSteps;
constexpr int kCloseZoomSteps = 20;
// The zoom's twentieth frame is still at 255 − 240 = 15; the final cleared frame hides it.
constexpr int kCloseZoomAlphaStep = 12;
constexpr std::uint32_t kCloseFadePause = 10;
constexpr std::uint32_t kCloseWipePause = 8;

// The temporary surface one effect draws its frames on, and the window and host it plays for.
// A message handled between frames may destroy the window or unbind its host; the effect then
// stops at once and touches neither again.
class EffectSurface {
 public:
  // The host record is captured here, and Intact compares against it later. The surface is made at
  // the desktop's scale.
  EffectSurface(const HostWindow& window, int width, int height)
      : window_(window), host_(GetHostRecord(window)) {
    CreateSurface(bitmap_, &graphics_, width, height, window.desktop->scale());
  }

  gfx::Bitmap& bitmap() { return bitmap_; }
  void Clear(gfx::Argb colour) { graphics_->clear(colour); }
  void ShowFrame() {
    window_.desktop->update_layered_window(window_.window, SurfaceView(bitmap_), std::nullopt, 255);
  }
  // Clearing goes through EndHostBusy rather than writing 0 to the flag. Without a host record,
  // nothing is done.
  void SetBusy(int busy) {
    if (host_ == nullptr) return;
    if (busy != 0) {
      host_->busy = busy;
    } else {
      EndHostBusy(host_);
    }
  }
  // Handles the thread's messages and pauses; false when the window or its host went meanwhile.
  bool Pause(std::uint32_t ms) {
    // Messages are handled and the window is checked both before and after the timed pause,
    // because either stage can run code that ends the window.
    ProcessPendingMessages(*window_.desktop);
    if (!Intact()) return false;
    PauseHandlingMessages(*window_.desktop, ms);
    return Intact();
  }
  bool ShowFrameAndPause(std::uint32_t ms) {
    ShowFrame();
    return Pause(ms);
  }

 private:
  bool Intact() const {
    // A live window whose host record has been replaced also counts as gone.
    return window_.desktop->is_window(window_.window) && GetHostRecord(window_) == host_;
  }

  HostWindow window_;
  HostRecord* host_;
  gfx::Bitmap bitmap_;
  std::unique_ptr<gfx::Graphics> graphics_;
};

gfx::Argb TransparentWhite() {
  return MakeArgb(0xFFFFFF, 0);
}

gfx::Argb TransparentBlack() {
  return MakeArgb(0, 0);
}

std::uint8_t Alpha(int alpha) {
  return static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
}

void BlendWhole(gfx::Bitmap& target, const gfx::Bitmap& source, int w, int h, int alpha) {
  gfx::AlphaBlendArea(target, 0, 0, source, {0, 0, w, h}, Alpha(alpha),
                      gfx::SourceAlpha::per_pixel);
}

// The whole picture scaled to the rectangle; a source smaller than the window gives what it has.
void BlendScaled(gfx::Bitmap& target, const gfx::RectF& rect, const gfx::Bitmap& source, int w,
                 int h, int alpha) {
  // For example, a 300 × 200 source for a 320 × 200 window blends only its 300 × 200 and stretches
  // that over the rectangle.
  const gfx::Rect area = gfx::Rect{0, 0, w, h}.intersect({0, 0, source.width(), source.height()});
  gfx::StretchBlendArea(target, rect, source, area, Alpha(alpha));
}

gfx::RectF Inset(int x, int y, int w, int h) {
  // A negative inset grows the rectangle: Inset(−4, −4, 200, 100) gives {−4, −4, 208, 108}.
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w - 2 * x),
          static_cast<float>(h - 2 * y)};
}

std::uint32_t PauseOf(int ms) {
  // A negative duration gives no pause instead of a wrapped huge one.
  return static_cast<std::uint32_t>(std::max(ms, 0));
}

os::Size WindowSize(const HostWindow& window) {
  return window.desktop->window_rect(window.window).size();
}

bool IsLayered(const HostWindow& window) {
  return (window.desktop->ex_style(window.window) & os::WS_EX_LAYERED) != 0;
}

void MakeLayered(const HostWindow& window, bool layered) {
  const std::uint32_t ex_style = window.desktop->ex_style(window.window);
  window.desktop->set_ex_style(
      window.window, layered ? ex_style | os::WS_EX_LAYERED : ex_style & ~os::WS_EX_LAYERED);
}

// Step i (1 .. 10) of an opening effect, drawn on a fresh surface; answers the pause after it.
std::uint32_t DrawOpenStep(EffectSurface& surface, const gfx::Bitmap& source, int effect, int i,
                           int w, int h, int duration_ms) {
  const int alpha = kOpenAlphaStep * (i - 1);
  // The default of 200 ms gives a pause of 20 ms after each step.
  const std::uint32_t step_pause = PauseOf(duration_ms / kOpenSteps);
  switch (effect) {
    case kEffectFade:
      surface.Clear(TransparentWhite());
      BlendWhole(surface.bitmap(), source, w, h, alpha);
      return step_pause;
    case kEffectZoomCentre: {
      // A tenth of the size shrinks away in ten steps: trunc (w × 0.1 / 10), exactly.
      const int dx = w / 100;
      const int dy = h / 100;
      surface.Clear(TransparentWhite());
      BlendScaled(surface.bitmap(), Inset(dx * (kOpenSteps - i), dy * (kOpenSteps - i), w, h),
                  source, w, h, alpha);
      return PauseOf(11 - i);
    }
    default: {
      // Every number other than fade and centre zoom lands here, including kEffectZoom. For
      // example, h = 300 gives a step of 30, so the revealed part grows from 0 to 270 lines while
      // the soft edge fades beyond it.
      const int step = WipeLength(effect, w, h) / kOpenSteps;
      surface.Clear(TransparentBlack());
      WipeInFrame(source, surface.bitmap(), w, h, alpha, step * (i - 1), effect);
      return step_pause;
    }
  }
}

bool CloseFade(EffectSurface& surface, const gfx::Bitmap& source, int w, int h) {
  for (int i = 1; i <= kCloseSteps; ++i) {
    surface.Clear(TransparentWhite());
    BlendWhole(surface.bitmap(), source, w, h, 255 - kCloseAlphaStep * i);
    if (!surface.ShowFrameAndPause(kCloseFadePause)) return false;
  }
  return true;
}

// Swells by 1.5 pixels a frame while that stays within 5, then shrinks by 2 a frame towards
// the centre.
bool CloseZoom(EffectSurface& surface, const gfx::Bitmap& source, int w, int h) {
  int k = 0;
  for (int i = 1; i <= kCloseZoomSteps; ++i) {
    gfx::RectF rect;
    // The condition holds for frames 1 to 3, which grow by a total of 1.5, 3 and 4.5 pixels, half
    // on each side. From frame 4, k/2 − 5 gives insets of −4, −3, … up to 12 at frame 20. The
    // pauses run 15, 14, … and stay at 10 from frame 6 onwards.
    if (3 * i <= 10) {
      const float s = 1.5f * static_cast<float>(i);
      rect = {-s / 2, -s / 2, static_cast<float>(w) + s, static_cast<float>(h) + s};
    } else {
      k += 2;
      rect = Inset(k / 2 - 5, k / 2 - 5, w, h);
    }
    surface.Clear(TransparentWhite());
    BlendScaled(surface.bitmap(), rect, source, w, h, 255 - kCloseZoomAlphaStep * i);
    if (!surface.ShowFrameAndPause(PauseOf(std::max(16 - i, 10)))) return false;
  }
  return true;
}

bool CloseZoomCentre(EffectSurface& surface, const gfx::Bitmap& source, int w, int h) {
  // trunc (w × 0.1 / 15), exactly.
  const int dx = w / 150;
  const int dy = h / 150;
  for (int i = 1; i <= kCloseSteps; ++i) {
    surface.Clear(TransparentWhite());
    BlendScaled(surface.bitmap(), Inset(dx * (i - 1), dy * (i - 1), w, h), source, w, h,
                255 - kCloseAlphaStep * i);
    if (!surface.ShowFrameAndPause(PauseOf(13 - i > 0 ? 13 - i : 1))) return false;
  }
  return true;
}

bool CloseWipe(EffectSurface& surface, const HostWindow& window, const gfx::Bitmap& source,
               int effect, int blur, int frame_style, int w, int h) {
  // For example, w = 400 gives a step of 26, so the last frame removes 390 lines. The remaining 10
  // lines are drawn at alpha 0.
  const int step = WipeLength(effect, w, h) / kCloseSteps;
  for (int i = 1; i <= kCloseSteps; ++i) {
    surface.Clear(TransparentWhite());
    WipeOutFrame(window, source, surface.bitmap(), w, h, 255 - kCloseAlphaStep * i, step * i,
                 effect, blur, frame_style);
    // Pause rather than ShowFrameAndPause, because WipeOutFrame pushes its frame to the window
    // itself.
    if (!surface.Pause(kCloseWipePause)) return false;
  }
  return true;
}

bool PlayCloseFrames(EffectSurface& surface, const HostWindow& window, const gfx::Bitmap& source,
                     int effect, int blur, int frame_style, int w, int h) {
  switch (effect) {
    case kEffectFade:
      return CloseFade(surface, source, w, h);
    case kEffectZoom:
      return CloseZoom(surface, source, w, h);
    case kEffectZoomCentre:
      return CloseZoomCentre(surface, source, w, h);
    default:
      // Every number other than the three above plays as a wipe.
      return CloseWipe(surface, window, source, effect, blur, frame_style, w, h);
  }
}

}  // namespace

void PlayOpenEffect(const HostWindow& window, const gfx::Bitmap& source, int window_alpha,
                    int effect, int blur, int frame_style, int duration_ms) {
  if (!window || !window.desktop->is_window(window.window)) return;
  const os::Size size = WindowSize(window);
  const int w = size.width;
  const int h = size.height;
  // Only a window that is made layered here gets its rounded shape and has its layering removed at
  // the end.
  const bool was_layered = IsLayered(window);
  if (!was_layered) {
    MakeLayered(window, true);
    SetWindowShape(window, w, h, 6, 5, frame_style);
  }
  EffectSurface surface(window, w, h);
  surface.SetBusy(1);
  // A blank frame goes up before the window is shown, so the window first appears fully
  // transparent.
  surface.Clear(TransparentWhite());
  surface.ShowFrame();
  window.desktop->show_window(window.window, os::SW_SHOWNORMAL);
  // The blur is emptied during the frames and set back to the shape inset by 6 and 5 once the
  // whole picture is up.
  if (blur != 0) SetBlurBehind(window, 0, 0, 0, 0, 0, 0, window_alpha);
  for (int i = 1; i <= kOpenSteps; ++i) {
    const std::uint32_t pause = DrawOpenStep(surface, source, effect, i, w, h, duration_ms);
    if (!surface.ShowFrameAndPause(pause)) return;
  }
  surface.Clear(TransparentWhite());
  BlendWhole(surface.bitmap(), source, w, h, 255);
  surface.ShowFrame();
  if (blur != 0) SetBlurBehind(window, 6, 6, w - 5, h - 5, 6, frame_style, window_alpha);
  // A window that was already layered keeps the last frame as its layered picture.
  if (!was_layered) MakeLayered(window, false);
  surface.SetBusy(0);
}

void PlayCloseEffect(const HostWindow& window, const gfx::Bitmap& source, int window_alpha,
                     int effect, int blur, int frame_style) {
  if (effect == kEffectNone || !window || !window.desktop->is_window(window.window)) return;
  const os::Size size = WindowSize(window);
  const int w = size.width;
  const int h = size.height;
  EffectSurface surface(window, w, h);
  surface.Clear(TransparentWhite());
  // The window is made layered only after the frame is drawn and before it is shown. The first
  // frame is the whole picture, so the effect starts from what the window already showed.
  BlendWhole(surface.bitmap(), source, w, h, 255);
  // The window stays layered: it ends fully transparent until it is hidden.
  if (!IsLayered(window)) MakeLayered(window, true);
  surface.ShowFrame();
  surface.SetBusy(1);
  // The wipes move the blur along with the picture; the others drop it for the effect.
  const bool wipe = effect != kEffectFade && effect != kEffectZoom && effect != kEffectZoomCentre;
  if (blur != 0 && !wipe) SetBlurBehind(window, 0, 0, 0, 0, 0, 0, window_alpha);
  // If the window or host is gone, nothing more may touch it, so the transparent frame and the
  // busy flag are left as they are.
  if (!PlayCloseFrames(surface, window, source, effect, blur, frame_style, w, h)) return;
  surface.Clear(TransparentWhite());
  surface.ShowFrame();
  surface.SetBusy(0);
}

}  // namespace directui
