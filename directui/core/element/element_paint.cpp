/*
 * Brackets an element's painting on its window's thread. BeginElementPaint fills an
 * ElementPaintContext with the element's canvas and the host's off-screen surfaces and clears the
 * rectangle to transparent. For a pushed paint of an element with transitions, it also finishes
 * any running transition and keeps the old picture. EndElementPaint then either asks the host
 * window to recompose the element's bounds at once or starts a transition timer whose ticks
 * AnimationTimerProc handles. Both use the timer id handle + 1, so a new paint can stop the old
 * transition.
 */
#include "directui/core/element/element_paint.h"

#include "directui/core/base/pixel_truncation.h"
#include "directui/core/base/thread_check.h"
#include "directui/core/element/compose.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

bool HasTransitions(const Element& element) {
  // Both the step count and the interval must be non-zero; if either is zero, the paint is pushed
  // at once.
  return element.transition_steps != 0 && element.transition_interval != 0;
}

// The old picture a transition moves away from. A transition still running is finished
// first, so the snapshot is what the window shows at its end.
void TakeSnapshot(Element& element, const RectF& rect) {
  HostRecord& host = *element.host;
  // Stopping the timer and jumping to the last step makes ComposeArea draw the transition's end
  // state, which is what gets cloned.
  element.host_window.desktop->kill_timer(element.host_window.window, element.HandleParam() + 1);
  element.transition_step = element.transition_steps;
  ComposeArea(&host, element.bounds, host.offscreen_graphics.get(), true);
  gfx::Bitmap copy = element.canvas.clone_area(WholePixels(rect));
  // An empty clone leaves no snapshot, since BeginElementPaint has already reset it.
  if (!copy.empty()) element.snapshot = std::move(copy);
}

}  // namespace

bool BeginElementPaint(Element* element, ElementPaintContext& context, std::optional<RectF> rect,
                       bool update) {
  if (element == nullptr) return false;
  // The canvas and the host's surfaces belong to the window's thread: paint in a handler.
  if (!element->OnWindowThread()) {
    ReportWrongThread("BeginElementPaint");
    return false;
  }
  if (!element->host_window || element->host == nullptr) return false;
  const RectF area = rect.value_or(RectF{0, 0, element->bounds.width, element->bounds.height});
  HostRecord* host = element->host;
  context = {.window = element->host_window,
             .graphics = element->canvas_graphics.get(),
             .rect = area,
             .update = update,
             .host = host,
             .offscreen = &host->offscreen,
             .offscreen_graphics = host->offscreen_graphics.get(),
             .canvas = &element->canvas};
  if (update) {
    // Reset on every pushed paint, even when no snapshot follows, so an old picture never serves a
    // later transition.
    element->snapshot.reset();
    if (host->busy == 0 && HasTransitions(*element)) TakeSnapshot(*element, area);
  }
  // A paint that is not pushed still starts from a clear rectangle.
  if (gfx::Graphics* graphics = element->canvas_graphics.get()) {
    graphics->set_clip(area, gfx::CombineMode::replace);
    graphics->clear(0);
    graphics->reset_clip();
  }
  element->OnPaintBegin(context);
  return true;
}

void EndElementPaint(Element* element, ElementPaintContext& context) {
  if (element == nullptr) return;
  if (!element->OnWindowThread()) {
    ReportWrongThread("EndElementPaint");
    return;
  }
  element->OnPaintEnd(context);
  if (!context.update || element->update_flag == 0 || element->visible == 0) return;
  if (!element->host_window) return;
  platform::os::Desktop& desktop = *element->host_window.desktop;
  if (!HasTransitions(*element)) {
    // Mode 0 passes a pointer to the live bounds, which the host reads before send_message
    // returns, so no copy is made.
    desktop.send_message(element->host_window.window, EXM_INVALIDATE, 0,
                         reinterpret_cast<LPARAM>(&element->bounds));
    return;
  }
  // Step 0 starts the transition from the snapshot; each tick of the handle + 1 timer advances it
  // by one.
  element->transition_step = 0;
  DispatchElementMessage(element, EXM_TRANSITIONSTART, 0, 0);
  desktop.set_timer(
      element->host_window.window, element->HandleParam() + 1,
      static_cast<std::uint32_t>(element->transition_interval),
      [element](platform::os::Window window, std::uint32_t message, std::uintptr_t id,
                std::uint32_t time) { element->AnimationTimerProc(window, message, id, time); });
}

}  // namespace directui
