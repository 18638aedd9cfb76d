#include "directui/core/element/redraw_queue.h"

#include <optional>

#include "directui/core/element/compose.h"
#include "directui/core/host/host_surfaces.h"

namespace directui {

namespace {

HostRecord* HostOf(const RedrawQueueRecord& record) {
  return reinterpret_cast<HostRecord*>(record.host);
}

}  // namespace

void Ex_RedrawQueue::Init(const HostWindow& window, std::intptr_t host,
                          platform::gfx::Graphics* graphics) {
  record_.window = window;
  record_.host = host;
  record_.graphics = graphics;
}

void Ex_RedrawQueue::Clear() {
  record_.pending.clear();
}

void Ex_RedrawQueue::Add(const RectF& area, int mode) {
  if (mode == kRedrawAtOnce) {
    ComposeArea(HostOf(record_), area, record_.graphics, true);
  } else if (mode == kRedrawFirst) {
    record_.pending.PushFront(area);
  } else {
    record_.pending.PushBack(area);
  }
  if (IsIdle()) Flush();
}

void Ex_RedrawQueue::Flush() {
  HostRecord* host = HostOf(record_);
  record_.busy = 1;
  const bool layered = host != nullptr && host->layered();
  // Composition may queue more areas; they are taken in this same pass.
  while (const std::optional<RectF> area = record_.pending.PopFront()) {
    ComposeArea(host, *area, record_.graphics, !layered);
  }
  if (layered && host->busy == 0 && record_.window && !host->offscreen.empty()) {
    record_.window.desktop->update_layered_window(record_.window.window,
                                                  SurfaceView(host->offscreen), std::nullopt, 255);
  }
  record_.busy = 0;
}

}  // namespace directui
