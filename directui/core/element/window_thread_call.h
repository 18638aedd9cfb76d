#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "directui/core/element/element.h"

namespace directui {

// Carries `operation` to the thread that owns the element's host window through the element's
// message delivery and waits for it, handling messages sent to the caller meanwhile. False when
// it did not run: the element is not created, has been destroyed, or its window is gone. A call
// racing with the window's end returns as soon as the window is gone.
bool DeliverOperation(Element& element, const std::function<void()>& operation);

// Queues `operation` to run on the thread that owns the element's host window, after the
// messages already queued there, and returns at once (also when called on that thread). False
// when the element is not created or its window is gone. An operation still queued when the
// element is destroyed or its window goes does not run and is freed.
bool PostToWindowThread(Element& element, std::function<void()> operation);

// Whether the calling thread owns the element's window and the window is there: an operation
// then runs directly.
bool RunsHere(const Element& element);

// Runs an element operation on the thread that owns the element's host window and answers its
// result: directly on that thread, otherwise through the element's delivery, the caller waiting.
// When the window is gone (or the element is not created, or is destroyed before the operation
// gets there) the operation does not run and the answer is `empty`. This is how other threads
// change element state: it then never races with the window's own thread. Safe to call while
// the window's thread destroys the element or its window.
template <class Operation, class Result = std::invoke_result_t<Operation&>>
requires(!std::is_void_v<Result>) Result
    RunOnWindowThread(Element& element, Operation&& operation, Result empty = Result{}) {
  if (element.OnWindowThread()) return RunsHere(element) ? operation() : empty;
  std::optional<Result> result;
  const std::function<void()> run = [&] { result.emplace(operation()); };
  if (!DeliverOperation(element, run) || !result) return empty;
  return std::move(*result);
}

// The same for an operation without a result; whether it ran.
template <class Operation>
requires std::is_void_v<std::invoke_result_t<Operation&>>
bool RunOnWindowThread(Element& element, Operation&& operation) {
  if (element.OnWindowThread()) {
    if (!RunsHere(element)) return false;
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
