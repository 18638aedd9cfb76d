#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "directui/core/element/element.h"
#include "directui/core/element/window_thread_call.h"

namespace directui {

// Runs a control's setter on the thread that owns the element's window, so a value given from
// another thread never races with a paint. Before the element is created there is no such
// thread and the setter runs where it is called.
template <class Operation>
auto RunSetter(Element& element, Operation&& operation) {
  using Result = std::invoke_result_t<Operation&>;
  if (!element.host_window) return operation();
  if constexpr (std::is_void_v<Result>) {
    RunOnWindowThread(element, std::forward<Operation>(operation));
  } else {
    return RunOnWindowThread(element, std::forward<Operation>(operation), Result{});
  }
}

// Stores a new value and repaints the element; the value it holds already changes nothing.
template <class T>
T StoreAndRepaint(Element& element, T& field, std::optional<T> value) {
  if (!value) return field;
  return RunSetter(element, [&] {
    if (*value != field) {
      field = *value;
      if (element.handle != nullptr) element.Repaint();
    }
    return field;
  });
}

}  // namespace directui
