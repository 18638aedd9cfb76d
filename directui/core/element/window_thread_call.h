#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "directui/core/element/element.h"

namespace directui {

// Carries `operation` to the thread that owns the element's host window through the element's
// message delivery and waits for it, handling messages sent to the caller meanwhile. False when
// it did not run: the element is not created or its window is gone.
bool DeliverOperation(Ex_Element& element, const std::function<void()>& operation);

// Runs an element operation on the thread that owns the element's host window and answers its
// result: directly on that thread, otherwise through the element's delivery, the caller waiting.
// When the window is gone (or the element was never created) the operation does not run and the
// answer is `empty`. This is how other threads change element state: it then never races with
// the window's own thread.
template <class Operation, class Result = std::invoke_result_t<Operation&>>
requires(!std::is_void_v<Result>) Result
    RunOnWindowThread(Ex_Element& element, Operation&& operation, Result empty = Result{}) {
  const HostWindow window = element.host_window;
  if (!window) return empty;
  if (window.desktop->is_own_window(window.window)) return operation();
  std::optional<Result> result;
  const std::function<void()> run = [&] { result.emplace(operation()); };
  if (!DeliverOperation(element, run) || !result) return empty;
  return std::move(*result);
}

// The same for an operation without a result; whether it ran.
template <class Operation>
requires std::is_void_v<std::invoke_result_t<Operation&>>
bool RunOnWindowThread(Ex_Element& element, Operation&& operation) {
  const HostWindow window = element.host_window;
  if (!window) return false;
  if (window.desktop->is_own_window(window.window)) {
    operation();
    return true;
  }
  bool ran = false;
  const std::function<void()> run = [&] {
    operation();
    ran = true;
  };
  return DeliverOperation(element, run) && ran;
}

}  // namespace directui
