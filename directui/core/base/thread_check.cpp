/*
 * Keeps one replaceable wrong-thread handler behind a mutex, with a default that prints the
 * operation name and aborts in builds without NDEBUG.
 */
#include "directui/core/base/thread_check.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace directui {

namespace {

void DefaultHandler(std::string_view operation) {
  std::fprintf(stderr, "shoulu: %.*s called from a thread that does not own the window\n",
               static_cast<int>(operation.size()), operation.data());
#ifndef NDEBUG
  std::abort();
#endif
}

std::mutex& HandlerMutex() {
  static std::mutex mu;
  return mu;
}

WrongThreadHandler& Handler() {
  static WrongThreadHandler handler = DefaultHandler;
  return handler;
}

}  // namespace

WrongThreadHandler SetWrongThreadHandler(WrongThreadHandler handler) {
  std::lock_guard lock(HandlerMutex());
  // Passing an empty handler reinstalls the default one.
  return std::exchange(Handler(), handler ? std::move(handler) : DefaultHandler);
}

void ReportWrongThread(std::string_view operation) {
  WrongThreadHandler handler;
  {
    std::lock_guard lock(HandlerMutex());
    // The handler is copied under the lock and called after it is released, so a handler may
    // itself call SetWrongThreadHandler without deadlocking.
    handler = Handler();
  }
  handler(operation);
}

}  // namespace directui
