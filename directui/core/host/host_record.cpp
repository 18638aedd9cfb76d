/*
 * Holds HostRecord's out-of-line members: a no-op tooltip hook, the liveness check against the
 * shared live-element set, clearing the references to an element being destroyed, and the record
 * lookup from a window.
 */
#include "directui/core/host/host_record.h"

#include "directui/core/element/element.h"
#include "directui/core/host/window_host_lookup.h"

namespace directui {

HostRecord::HostRecord() = default;
HostRecord::~HostRecord() = default;

void HostRecord::SetElementToolTip(Element*, const std::string*) {}

// Membership in live_elements decides the answer. The const_cast only gives back a handle the host
// itself created.
Element* HostRecord::Alive(const Element* element) const {
  if (element == nullptr || !live_elements->Contains(element)) return nullptr;
  return const_cast<Element*>(element);
}

// A pressed element also resets pressed_state, so no later release is matched to the destroyed
// element.
void HostRecord::ForgetElement(const Element* element) {
  if (pressed_element == element) {
    pressed_element = nullptr;
    pressed_state = 0;
  }
  if (focused_element == element) focused_element = nullptr;
  if (hovered_element == element) hovered_element = nullptr;
  if (keyboard_focus_element == element) keyboard_focus_element = nullptr;
  std::erase_if(hotkeys, [element](const HotkeyEntry& entry) { return entry.element == element; });
  live_elements->Remove(element);
}

// An empty window binding yields null without a property lookup.
HostRecord* GetHostRecord(const HostWindow& window) {
  if (!window) return nullptr;
  return GetWindowHostObject<HostRecord>(*window.desktop, window.window);
}

}  // namespace directui
