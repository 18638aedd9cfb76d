#pragma once

#include <functional>
#include <string_view>

namespace directui {

// Told the name of an element operation that was called from a thread that does not own the
// element's window and cannot be carried over to that thread; the operation is refused.
using WrongThreadHandler = std::function<void(std::string_view operation)>;

// Replaces the handler and answers the one before. The default one writes the name to standard
// error and, in a build with assertions, stops the program there. Tests install their own.
WrongThreadHandler SetWrongThreadHandler(WrongThreadHandler handler);

// Reports the refused call to the handler; safe from any thread.
void ReportWrongThread(std::string_view operation);

}  // namespace directui
