/*
 * Rebuilds areas of a host's off-screen surface and shows them on its window. ComposeArea clips to
 * the host's shape and the area, copies the background into the area's whole pixels, then lets
 * ComposeElements walk the element tree in sibling order. ComposeElements draws each visible,
 * overlapping element either as its canvas at its alpha, as a disabled picture, or as a transition
 * frame, and then recurses into its children under a clip narrowed to the parent's bounds. While
 * the host is busy, ComposeArea only queues the area; EndHostBusy clears the flag and composes and
 * presents the queue. PresentArea and PresentAreas copy the off-screen pixels to the window: per
 * rectangle for an ordinary window, the whole surface for a layered one.
 */
#include "directui/core/element/compose.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "directui/core/base/pixel_truncation.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/scratch_surface.h"
#include "directui/core/element/transition_frames.h"
#include "platform/gfx/surface_ops.h"
#include "platform/os/pixel_view.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

// Overlap must exceed this margin on every side, so rectangles that only touch (a difference of
// exactly 0) count as apart.
constexpr float kOverlapMargin = 1e-7f;

// An empty bitmap gives an empty view, which both presenting functions check before they touch the
// desktop.
os::PixelView ViewOf(const gfx::Bitmap& bitmap) {
  if (bitmap.empty()) return {};
  return {bitmap.pixels(), bitmap.width(), bitmap.height(), bitmap.stride()};
}

// Collects what a transition drawer needs. The off-screen surface is left null without a host, and
// the scratch bitmap is left null while the shared one is empty. The clip origin comes from the
// graphics' visible clip bounds.
TransitionFrame FrameFor(HostRecord* host, const Element& element, gfx::Graphics& graphics) {
  ScratchSurface& scratch = SharedScratchSurface();
  TransitionFrame frame;
  frame.clip_bounds = graphics.visible_clip_bounds();
  frame.block = {.offscreen = host != nullptr ? &host->offscreen : nullptr,
                 .offscreen_graphics = &graphics,
                 .scratch = scratch.bitmap.empty() ? nullptr : &scratch.bitmap,
                 .scratch_graphics = scratch.graphics.get(),
                 .canvas = &element.canvas,
                 .snapshot = element.snapshot ? &*element.snapshot : nullptr,
                 .bounds = element.bounds,
                 .clip_x = frame.clip_bounds.x,
                 .clip_y = frame.clip_bounds.y};
  frame.step = element.transition_step;
  frame.steps = element.transition_steps;
  return frame;
}

void DrawDisabled(Element* element, gfx::Graphics& graphics) {
  int alpha = element->alpha;
  // The handler is asked with lparam 1. Only an answer of -1 halves the alpha, truncating: 255
  // becomes 127. Any other answer keeps the full alpha.
  if (DispatchElementMessage(element, EXM_QUERYDISABLEDALPHA, 0, 1) == -1) {
    alpha = static_cast<int>(alpha * 0.5);
  }
  DrawImageAlpha(graphics, &element->canvas, element->bounds, alpha);
}

void DrawInTransition(HostRecord* host, Element* element, gfx::Graphics& graphics) {
  TransitionFrame frame = FrameFor(host, *element, graphics);
  const LRESULT drawn = DispatchElementMessage(element, EXM_DRAWTRANSITION, 0,
                                               reinterpret_cast<LPARAM>(&frame.block));
  // Any answer below 1, including the -1 of an unhandled message, leaves the frame to the default
  // drawer with the element's transition kind and alpha.
  if (drawn < 1) DrawDefaultTransitionFrame(frame, element->transition_kind, element->alpha);
}

void ComposeChildren(HostRecord* host, Element* element, const RectF& area,
                     gfx::Graphics& graphics) {
  // The clip is put back exactly as it was, so a shaped window stays shaped for the siblings
  // composed after this element.
  const std::optional<gfx::Region> saved = graphics.clip();
  // Narrowing to the parent's bounds keeps the children inside it.
  graphics.set_clip(element->bounds, gfx::CombineMode::intersect);
  ComposeElements(host, element->first_child, area, graphics);
  if (saved) {
    graphics.set_clip(*saved, gfx::CombineMode::replace);
  } else {
    graphics.reset_clip();
  }
}

}  // namespace

// For example, an area at x 0 with width 10 and bounds at x 10 give 0 + 10 - 10 = 0 on one side,
// which is not above the margin, so they do not overlap.
bool RectsOverlap(const RectF& area, const RectF& bounds) {
  return bounds.x + bounds.width - area.x > kOverlapMargin &&
         area.x + area.width - bounds.x > kOverlapMargin &&
         area.y + area.height - bounds.y > kOverlapMargin &&
         bounds.y + bounds.height - area.y > kOverlapMargin;
}

// A zero interval or zero step count turns transitions off. The transition is over once the step
// has reached the step count.
bool InTransition(const Element& element) {
  // Without a snapshot there is no old picture to move away from: the canvas is shown.
  return element.transition_interval != 0 && element.transition_steps != 0 &&
         element.transition_step != element.transition_steps && element.snapshot.has_value();
}

void ComposeElements(HostRecord* host, Element* first, const RectF& area, gfx::Graphics& graphics) {
  for (Element* element = first; element != nullptr;) {
    // The next sibling is saved before any handler runs; it is used for skipped elements and, when
    // the element was destroyed, handed to host->Alive.
    Element* next = element->next_sibling;
    // A skipped element also skips its whole subtree.
    if (element->visible == 0 || !RectsOverlap(area, element->bounds)) {
      element = next;
      continue;
    }
    if (element->disabled != 0) {
      DrawDisabled(element, graphics);
    } else if (!InTransition(*element)) {
      DrawImageAlpha(graphics, &element->canvas, element->bounds, element->alpha);
    } else {
      DrawInTransition(host, element, graphics);
    }
    // The questions above run handler code, which may destroy elements: the pass goes on from
    // what is still alive (a destroyed element asked for its area again).
    if (host != nullptr && host->Gone(element)) {
      element = host->Alive(next);
      continue;
    }
    // Children are composed after their parent, so they are painted over it.
    if (element->first_child != nullptr) ComposeChildren(host, element, area, graphics);
    // The link is read again here rather than taking the saved one, since the element is alive and
    // its handlers may have relinked it.
    element = element->next_sibling;
  }
}

void ComposeArea(HostRecord* host, const RectF& area, gfx::Graphics* graphics, bool present) {
  if (host == nullptr) return;
  if (host->busy != 0) {
    // Whoever holds the busy flag may be further up this very stack: the area cannot be waited
    // for, so it is kept for the end of the busy state.
    host->deferred_areas.PushBack(area);
    return;
  }
  // A null graphics means the host's own off-screen graphics; without that or without a surface,
  // nothing is drawn.
  if (graphics == nullptr) graphics = host->offscreen_graphics.get();
  if (graphics == nullptr || host->offscreen.empty()) return;
  // The host's shape replaces whatever clip was set; the area then narrows it, so drawing stays
  // inside both.
  if (host->clip_region) graphics->set_clip(*host->clip_region, gfx::CombineMode::replace);
  graphics->set_clip(area, gfx::CombineMode::intersect);
  const gfx::Rect pixels = WholePixels(area);
  // The background is copied to the same position, wiping the old picture before the elements are
  // drawn again.
  gfx::CopyArea(host->offscreen, pixels.left, pixels.top, host->background, pixels);
  ComposeElements(host, host->first_root, area, *graphics);
  // The clip is reset so the next user of the graphics starts unclipped.
  graphics->reset_clip();
  if (present) PresentArea(host, area);
}

void EndHostBusy(HostRecord* host) {
  if (host == nullptr) return;
  host->busy = 0;
  // Composing may ask for more areas; they are taken in the same pass.
  while (const std::optional<RectF> area = host->deferred_areas.PopFront()) {
    ComposeArea(host, *area, nullptr, true);
  }
}

void PresentArea(HostRecord* host, const RectF& area) {
  if (host == nullptr || host->busy != 0 || !host->window) return;
  os::Desktop& desktop = *host->window.desktop;
  const os::PixelView pixels = ViewOf(host->offscreen);
  if (pixels.empty()) return;
  if (!host->layered()) {
    const gfx::Rect r = WholePixels(area);
    desktop.present(host->window.window, pixels, os::Rect{r.left, r.top, r.right, r.bottom});
    return;
  }
  // A layered window always gets the whole surface at full constant alpha, whatever the area.
  desktop.update_layered_window(host->window.window, pixels, std::nullopt, 255);
}

void PresentAreas(HostRecord* host, std::span<const RectF> areas) {
  if (host == nullptr || host->busy != 0 || !host->window || areas.empty()) return;
  // A layered presentation shows the whole surface anyway, so the first area is enough.
  if (host->layered()) {
    PresentArea(host, areas.front());
    return;
  }
  const os::PixelView pixels = ViewOf(host->offscreen);
  if (pixels.empty()) return;
  const auto pixel_count = [](const gfx::Rect& r) {
    // The multiplication is done in 64 bits, so a large width times a large height does not
    // overflow int.
    return static_cast<std::int64_t>(r.width()) * r.height();
  };
  // Areas inside another one need no presentation of their own.
  std::vector<gfx::Rect> rects;
  for (const RectF& area : areas) {
    const gfx::Rect r = WholePixels(area);
    if (r.empty()) continue;
    bool inside = false;
    for (gfx::Rect& kept : rects) {
      if (kept.intersect(r) == r) {
        inside = true;
        break;
      }
      if (r.intersect(kept) == kept) {
        kept = r;
        inside = true;
        break;
      }
    }
    if (!inside) rects.push_back(r);
  }
  if (rects.empty()) return;
  gfx::Rect box = rects.front();
  std::int64_t sum = 0;
  for (const gfx::Rect& r : rects) {
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
    sum += pixel_count(r);
  }
  // One presentation of the box costs less than several when it adds little to copy.
  if (rects.size() > 1 && pixel_count(box) <= sum + sum / 2) rects.assign(1, box);
  os::Desktop& desktop = *host->window.desktop;
  for (const gfx::Rect& r : rects) {
    desktop.present(host->window.window, pixels, os::Rect{r.left, r.top, r.right, r.bottom});
  }
}

}  // namespace directui
