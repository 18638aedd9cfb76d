// Keyboard input: window-wide shortcuts, keys for the focused element, Tab and Shift+Tab over
// the root elements, Enter and Space clicking, and mnemonics.
#include <algorithm>
#include <cctype>

#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_notify.h"
#include "platform/os/virtual_keys.h"

namespace directui {

namespace os = platform::os;

namespace {

bool TakesTabFocus(const Element& element) {
  return element.visible != 0 && element.focusable != 0 && element.kind != kKindCaptionButtons &&
         element.disabled == 0;
}

bool Clickable(const Element* element) {
  return element != nullptr && element->visible != 0 && element->disabled == 0;
}

Element* RootOf(Element* element) {
  while (element->parent != nullptr) element = element->parent;
  return element;
}

bool SameLetter(std::uint32_t a, std::uint32_t b) {
  const auto fold = [](std::uint32_t c) {
    return std::tolower(static_cast<unsigned char>(c & 0xFF));
  };
  return fold(a) == fold(b);
}

}  // namespace

void Host::HandleKeyDown(std::uint32_t, WPARAM key, LPARAM lparam) {
  if (RunShortcut(key)) return;
  Element* focused = focused_element;
  if (DispatchElementMessage(focused, os::WM_KEYDOWN, key, lparam) != -1 && focused != nullptr) {
    return;
  }
  if (key == os::VK_TAB) {
    MoveFocusWithTab(desktop().input_modifiers().shift);
  } else if (key == os::VK_RETURN || key == os::VK_SPACE) {
    ClickFocusedElement();
  }
}

void Host::MoveFocusWithTab(bool backwards) {
  if (!tab_order.empty()) {
    MoveFocusInTabOrder(backwards);
    return;
  }
  Element* start = focused_element != nullptr ? focused_element : first_root;
  if (start == nullptr) return;
  // A focused child cycles from its root: the search only ever visits root elements, so it
  // must end where it began among them.
  Element* origin = RootOf(start);
  const auto next = [this, backwards](Element* element) {
    if (backwards) {
      return element->previous_sibling != nullptr ? element->previous_sibling : last_root;
    }
    return element->next_sibling != nullptr ? element->next_sibling : first_root;
  };
  // With nothing focused the first root element (the last, going back) is a candidate too.
  if (focused_element == nullptr && backwards) origin = last_root;
  Element* candidate = focused_element != nullptr ? next(origin) : origin;
  Element* target = nullptr;
  while (true) {
    if (TakesTabFocus(*candidate)) {
      target = candidate;
      break;
    }
    candidate = next(candidate);
    if (candidate == origin) break;
  }
  if (target != nullptr && target != focused_element) SetFocusElement(target, true);
}

void Host::MoveFocusInTabOrder(bool backwards) {
  const auto count = static_cast<std::ptrdiff_t>(tab_order.size());
  const auto at = std::find(tab_order.begin(), tab_order.end(), focused_element);
  // From outside the order the first stop (the last, going back) is a candidate too.
  std::ptrdiff_t index = at != tab_order.end() ? at - tab_order.begin() : (backwards ? 0 : -1);
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    index = (index + (backwards ? count - 1 : 1)) % count;
    Element* candidate = tab_order[static_cast<std::size_t>(index)];
    if (candidate == focused_element) return;
    if (TakesTabFocus(*candidate)) {
      SetFocusElement(candidate, true);
      return;
    }
  }
}

void Host::SetTabOrder(std::span<Element* const> elements) {
  tab_order.clear();
  for (Element* element : elements) {
    if (Alive(element) != nullptr) tab_order.push_back(element);
  }
}

void Host::ClickFocusedElement() {
  Element* focused = focused_element;
  if (!Clickable(focused)) return;
  ClickByKeyboard(focused, 0, 0);
}

void Host::ClickByKeyboard(Element* element, WPARAM wparam, LPARAM lparam) {
  DispatchElementMessage(element, EXM_CLICK, 0, 0);
  if (!Gone(element)) NotifyElementRoutine(click_routine, handle(), element, wparam, lparam);
}

bool Host::RunShortcut(WPARAM key) {
  // The modifiers of this very key: their release may already be queued behind it.
  const os::Modifiers modifiers = desktop().input_modifiers();
  // Ctrl+Alt is AltGr on many layouts: it types characters, it is no shortcut.
  if (modifiers.alt) return false;
  const KeyChord held{
      .key = static_cast<unsigned>(key), .control = modifiers.control, .shift = modifiers.shift};
  const auto entry = std::find_if(shortcuts.begin(), shortcuts.end(),
                                  [&held](const ShortcutEntry& e) { return e.chord == held; });
  if (entry == shortcuts.end()) return false;
  // Copies: the click or the action may rebind the shortcuts or destroy the element.
  Element* element = entry->element;
  const Routine action = entry->action;
  if (element == nullptr) {
    CallRoutine(action, os::window_to_param(handle()), static_cast<RoutineArg>(key));
    return true;
  }
  // A disabled element's shortcut is taken and does nothing, as a click on it would.
  if (Clickable(Alive(element))) ClickByKeyboard(element, 0, 0);
  return true;
}

int Host::SetShortcut(KeyChord chord, Element* element) {
  if (Alive(element) == nullptr) element = nullptr;
  return StoreShortcut({.chord = chord, .element = element});
}

int Host::SetShortcut(KeyChord chord, Routine action) {
  return StoreShortcut({.chord = chord, .action = std::move(action)});
}

int Host::StoreShortcut(ShortcutEntry entry) {
  std::erase_if(shortcuts, [&entry](const ShortcutEntry& e) { return e.chord == entry.chord; });
  if (entry.chord.key == 0 || (entry.element == nullptr && !entry.action)) return 0;
  shortcuts.push_back(std::move(entry));
  return 1;
}

LRESULT Host::HandleMnemonic(std::uint32_t, WPARAM character, LPARAM lparam) {
  DispatchElementMessage(focused_element, os::WM_SYSCHAR, character, lparam);
  for (const HotkeyEntry& entry : hotkeys) {
    if (!SameLetter(entry.character, static_cast<std::uint32_t>(character))) continue;
    if (!Clickable(Alive(entry.element))) continue;
    // The click may change the list; the entry is not touched afterwards.
    ClickByKeyboard(entry.element, character, lparam);
    return 1;
  }
  return 0;
}

}  // namespace directui
