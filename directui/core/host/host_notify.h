#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "directui/core/base/call_routine.h"
#include "directui/core/element/element.h"
#include "platform/os/messages.h"
#include "platform/os/window_handle.h"

namespace directui {

// Calls one of the host's element notification routines: (window, element, wparam, lparam,
// the element's kind, 0 without an element).
inline RoutineArg NotifyElementRoutine(const Routine& routine, platform::os::Window window,
                                       const Element* element, WPARAM wparam, LPARAM lparam) {
  return CallRoutine(routine, platform::os::window_to_param(window),
                     reinterpret_cast<RoutineArg>(element), static_cast<RoutineArg>(wparam), lparam,
                     element != nullptr ? element->kind : 0);
}

// One of the host's element notifications with its arguments typed.
struct ElementNotice {
  platform::os::Window window{};
  Element* element = nullptr;  // null when no element was under the pointer
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  int kind = 0;  // the element's class code, 0 without an element
};

// A notification routine (SetClickHandler and the like) made of a function of the typed notice,
// so that no handler turns a handle back into an element itself.
template <class F>
requires std::invocable<F&, const ElementNotice&> Routine ElementNoticeRoutine(F handler) {
  return Routine([handler = std::move(handler)](RoutineArg window, RoutineArg element,
                                                RoutineArg wparam, RoutineArg lparam,
                                                RoutineArg kind) mutable -> RoutineArg {
    const ElementNotice notice{.window = platform::os::window_from_param(window),
                               .element = reinterpret_cast<Element*>(element),
                               .wparam = static_cast<WPARAM>(wparam),
                               .lparam = lparam,
                               .kind = static_cast<int>(kind)};
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const ElementNotice&>>) {
      handler(notice);
      return 0;
    } else {
      return static_cast<RoutineArg>(handler(notice));
    }
  });
}

}  // namespace directui
