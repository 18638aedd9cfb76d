#pragma once

#include <string>
#include <string_view>

namespace app {

// Whether a text may go to the desktop's opener as a web address: "http://" or "https://" (in
// any case) and at least one more character, with no space or control character anywhere. An
// opener handed anything else may run a file or another scheme's program.
bool IsWebAddress(std::string_view text);

// The file:// address of an absolute path; bytes other than letters, digits, "-._~" and "/"
// are percent-encoded.
std::string FileAddress(std::string_view path);

// Hands program text (code page 936) to the desktop's opener, as UTF-8; false when the opener is
// missing or could not start.
bool OpenWithDesktop(std::string_view text);

}  // namespace app
