/*
 * Keeps an element's user handlers as an ordered list of code and routine pairs, searched from the
 * front.
 */
#include "directui/core/element/event_table.h"

#include <utility>

#include "directui/core/element/element_messages.h"

namespace directui {

void EventTable::Bind(std::uint32_t code, Routine handler) {
  for (EventBinding& binding : bindings_) {
    if (binding.code == code) {
      // A rebound code keeps the position where it was first bound.
      binding.handler = std::move(handler);
      return;
    }
  }
  bindings_.push_back({code, std::move(handler)});
}

namespace {

bool Fires(std::uint32_t code, std::uint32_t message, platform::os::WPARAM wparam) {
  if (code == platform::os::WM_LBUTTONDBLCLK) {
    return message == platform::os::WM_LBUTTONDOWN &&
           static_cast<std::uintptr_t>(wparam) == DOUBLECLICK_MARK;
  }
  return code == message;
}

}  // namespace

const Routine* EventTable::Find(std::uint32_t message, platform::os::WPARAM wparam) const {
  for (const EventBinding& binding : bindings_) {
    // The result points into the vector, so a Bind that appends can move it;
    // DispatchElementMessage copies the routine before calling it.
    if (Fires(binding.code, message, wparam)) return &binding.handler;
  }
  return nullptr;
}

}  // namespace directui
