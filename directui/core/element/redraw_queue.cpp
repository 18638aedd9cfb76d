/*
 * Runs the host's redraw queue on the record the host keeps. Areas go into the pending list, and
 * Flush composes them one by one. Without a frame interval, each Add flushes at once unless a
 * flush is running; a layered window is updated once, after the loop. With an interval,
 * ScheduleFrame either flushes now or arms a timer whose identifier is the record's address, and
 * OnTimer disarms that timer and flushes. busy marks a running flush, frame_waiting an armed
 * timer, and held the nesting depth of holds that Release unwinds.
 */
#include "directui/core/element/redraw_queue.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "directui/core/element/compose.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host_surfaces.h"
#include "platform/os/desktop.h"

namespace directui {

namespace os = platform::os;

namespace {

HostRecord* HostOf(const RedrawQueueRecord& record) {
  // Init stores the host as an integer, and the pointer is recovered from it here.
  return reinterpret_cast<HostRecord*>(record.host);
}

}  // namespace

void RedrawQueue::Init(const HostWindow& window, std::intptr_t host,
                       platform::gfx::Graphics* graphics) {
  record_.window = window;
  record_.host = host;
  record_.graphics = graphics;
}

void RedrawQueue::Clear() {
  record_.pending.clear();
  record_.before_frame.clear();
  if (record_.frame_waiting && record_.window) {
    // A timer is killed only when one was armed and the window that owns it is still there.
    record_.window.desktop->kill_timer(record_.window.window, TimerId());
  }
  record_.frame_waiting = false;
}

os::Clock::Duration RedrawQueue::FrameInterval() const {
  return record_.window ? record_.window.desktop->frame_interval() : os::Clock::Duration{};
}

void RedrawQueue::Add(const RectF& area, int mode) {
  // A positive interval sends every mode through pacing, kRedrawAtOnce included; without a window
  // the interval is zero, and the unpaced path below is used.
  if (const os::Clock::Duration interval = FrameInterval(); interval > os::Clock::Duration{}) {
    AddPaced(area, mode, interval);
    return;
  }
  if (mode == kRedrawAtOnce) {
    // Composed straight away without entering the pending list; the idle check below still flushes
    // whatever else waits.
    ComposeArea(HostOf(record_), area, record_.graphics, true);
  } else if (mode == kRedrawFirst) {
    record_.pending.PushFront(area);
  } else {
    record_.pending.PushBack(area);
  }
  // Inside a running flush the area is only queued, and the flush loop pops it in the same pass.
  if (IsIdle()) Flush();
}

void RedrawQueue::AddPaced(const RectF& area, int mode, os::Clock::Duration interval) {
  if (mode == kRedrawFirst) {
    record_.pending.PushFront(area);
  } else {
    record_.pending.PushBack(area);
  }
  ScheduleFrame(interval);
}

bool RedrawQueue::AddBeforeFrame(Element* element) {
  const os::Clock::Duration interval = FrameInterval();
  // Unpaced displays keep no before-frame list; the caller learns this from the false answer.
  if (interval <= os::Clock::Duration{} || element == nullptr) return false;
  // An element that asks twice before a frame stays listed once, so it hears EXM_BEFOREFRAME once.
  if (std::find(record_.before_frame.begin(), record_.before_frame.end(), element) ==
      record_.before_frame.end()) {
    record_.before_frame.push_back(element);
  }
  ScheduleFrame(interval);
  return true;
}

void RedrawQueue::Release() {
  // The guard keeps an unmatched Release from taking the count below zero.
  if (record_.held > 0) --record_.held;
  if (record_.held > 0 || !Paced()) return;
  // ScheduleFrame does nothing while held, so the last Release asks for the frame that was put
  // off; with nothing waiting, no frame is asked for.
  if (!record_.pending.empty() || !record_.before_frame.empty()) ScheduleFrame(FrameInterval());
}

void RedrawQueue::ScheduleFrame(os::Clock::Duration interval) {
  // A running flush takes the area; a waiting frame will; a hold asks when it ends.
  if (!IsIdle() || record_.frame_waiting || record_.held > 0) return;
  // The first frame, or one whose interval has already passed, is flushed at once.
  const os::Clock::Duration since = record_.window.desktop->clock().now() - record_.last_frame;
  if (!record_.shown_a_frame || since >= interval) {
    Flush();
    return;
  }
  // Rounding up keeps the timer from firing before the interval ends: with a 16.7 ms interval and
  // 5 ms elapsed, the timer waits 12 ms.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(interval - since);
  record_.frame_waiting = true;
  record_.window.desktop->set_timer(record_.window.window, TimerId(),
                                    static_cast<std::uint32_t>(wait.count()));
}

bool RedrawQueue::OnTimer(std::uintptr_t id) {
  // The identifier is the record's address, so each queue answers only its own timer.
  if (id != TimerId()) return false;
  // Killed so that the timer gives one frame per schedule.
  if (record_.window) record_.window.desktop->kill_timer(record_.window.window, id);
  record_.frame_waiting = false;
  // A running flush already takes the pending areas, so no second flush starts inside it.
  if (IsIdle()) Flush();
  return true;
}

void RedrawQueue::Flush() {
  // On a paced display every caller gets a paced frame, so the last-frame time and before-frame
  // list stay current.
  if (FrameInterval() > os::Clock::Duration{}) {
    FlushPaced();
    return;
  }
  HostRecord* host = HostOf(record_);
  // While busy is set, Add and ScheduleFrame only queue, and this loop takes what they queue.
  record_.busy = 1;
  // For a layered window, areas are composed without presenting, and the window is updated once
  // after the loop.
  const bool layered = host != nullptr && host->layered();
  // Composition may queue more areas; they are taken in this same pass.
  while (const std::optional<RectF> area = record_.pending.PopFront()) {
    ComposeArea(host, *area, record_.graphics, !layered);
  }
  // The layered window is updated only when the host itself is not busy and its off-screen surface
  // exists.
  if (layered && host->busy == 0 && record_.window && !host->offscreen.empty()) {
    record_.window.desktop->update_layered_window(record_.window.window,
                                                  SurfaceView(host->offscreen), std::nullopt, 255);
  }
  record_.busy = 0;
}

void RedrawQueue::FlushPaced() {
  HostRecord* host = HostOf(record_);
  record_.busy = 1;
  // The frame's time is taken at its start, so the next interval is counted from here.
  record_.last_frame = record_.window.desktop->clock().now();
  record_.shown_a_frame = true;
  // Elements that paint late paint now; what they invalidate is in this frame.
  if (host != nullptr) {
    // Swapped out first, so that elements asking again during EXM_BEFOREFRAME land in a fresh list
    // for the next frame.
    std::vector<Element*> told;
    told.swap(record_.before_frame);
    for (Element* element : told) {
      // Each pointer is checked against the host's live elements, because an element may have been
      // destroyed since it asked.
      if (Element* alive = host->Alive(element)) {
        DispatchElementMessage(alive, EXM_BEFOREFRAME, 0, 0);
      }
    }
  }
  // Every area is composed first and the frame shown once; composition may queue more areas,
  // which are taken in this same pass.
  std::vector<RectF> composed;
  while (const std::optional<RectF> area = record_.pending.PopFront()) {
    ComposeArea(host, *area, record_.graphics, false);
    // Each composed area is kept so that PresentAreas shows them all together, once.
    composed.push_back(*area);
  }
  if (!composed.empty()) PresentAreas(host, composed);
  record_.busy = 0;
  // Asked for while this frame was made, after its turn: the next frame.
  if (!record_.before_frame.empty()) ScheduleFrame(FrameInterval());
}

}  // namespace directui
