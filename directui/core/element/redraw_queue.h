#pragma once

#include <cstdint>

#include "directui/core/base/rect_f.h"
#include "directui/core/host/host_record.h"
#include "platform/gfx/graphics.h"

namespace directui {

// How QueueRedraw takes an area.
inline constexpr int kRedrawAppend = 0;
inline constexpr int kRedrawAtOnce = 1;  // composed and presented at once, not queued
inline constexpr int kRedrawFirst = 2;

// The host's queue of invalidated areas, working on the record the host keeps. Areas are
// composed one by one; a layered window is updated once per flush, not once per area.
//
// On a display that shows a new picture only so often (its frame interval), areas are
// composed and shown at most once per interval: an area that comes sooner after the last frame
// waits, with every other that comes meanwhile, for one frame at the end of the interval.
// Every mode is paced then, so a picture is never more than one interval late and never lost.
class RedrawQueue {
 public:
  explicit RedrawQueue(RedrawQueueRecord& record) : record_(record) {}

  void Init(const HostWindow& window, std::intptr_t host, platform::gfx::Graphics* graphics);
  // Forgets the waiting areas and a waiting frame.
  void Clear();
  // Queues the area (or composes it at once for kRedrawAtOnce), then flushes unless a flush
  // is already running; areas added during a flush are taken by that flush. An area equal to
  // one that waits already is not queued again.
  void Add(const RectF& area, int mode);
  // On a paced display: the element gets EXM_BEFOREFRAME before the next frame is composed,
  // which comes as an area added now would. Whether the display is paced.
  bool AddBeforeFrame(Element* element);
  bool Paced() const { return FrameInterval() > platform::os::Clock::Duration{}; }
  bool IsIdle() const { return record_.busy == 0; }
  // On a paced display, no frame is shown while held: changes made in one step (another
  // thread's writes applied together) show in one frame. The last Release asks for the frame
  // that what waits needs, at once when it is due. Holds nest.
  void Hold() { ++record_.held; }
  void Release();
  void Flush();
  // The host's timer with this identifier is the waiting frame's: it is shown. False for any
  // other timer.
  bool OnTimer(std::uintptr_t id);

 private:
  std::uintptr_t TimerId() const { return reinterpret_cast<std::uintptr_t>(&record_); }
  platform::os::Clock::Duration FrameInterval() const;
  void AddPaced(const RectF& area, int mode, platform::os::Clock::Duration interval);
  void ScheduleFrame(platform::os::Clock::Duration interval);
  void FlushPaced();

  RedrawQueueRecord& record_;
};

}  // namespace directui
