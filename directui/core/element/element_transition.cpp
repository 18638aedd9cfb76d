/*
 * Advances an element's transition one timer tick at a time, and sets plain element timers keyed
 * by the element's address.
 */
#include "directui/core/element/compose.h"
#include "directui/core/element/element.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"

namespace directui {

void Element::AnimationTimerProc(platform::os::Window, std::uint32_t, std::uintptr_t timer_id,
                                 std::uint32_t) {
  if (host == nullptr || !host_window) return;
  transition_step += 1;
  ComposeArea(host, bounds, host->offscreen_graphics.get(), true);
  // With transition_steps 4, ticks 1 to 3 only recompose; the fourth also ends the transition.
  if (transition_step < transition_steps) return;
  host_window.desktop->kill_timer(host_window.window, timer_id);
  snapshot.reset();
  transition_step = 0;
  DispatchElementMessage(this, EXM_TRANSITIONEND, 0, 0);
}

void SetElementTimer(const HostWindow& window, Element* element, std::uint32_t interval_ms) {
  if (!window || element == nullptr) return;
  // The element's address is the timer id, so an element has at most one such timer per window.
  window.desktop->set_timer(window.window, reinterpret_cast<std::uintptr_t>(element), interval_ms);
}

}  // namespace directui
