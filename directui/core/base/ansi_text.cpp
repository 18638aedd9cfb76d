/*
 * Converts between narrow code-page text and UTF-16 through the platform text layer, and cuts each
 * input at its first zero unit before converting.
 */
#include "directui/core/base/ansi_text.h"

namespace directui {
namespace {

template <class Char>
std::basic_string_view<Char> UpToFirstZero(std::basic_string_view<Char> text) {
  const auto end = text.find(Char{0});
  // With no zero the whole view is kept; "ab\0c" gives "ab".
  return end == std::basic_string_view<Char>::npos ? text : text.substr(0, end);
}

}  // namespace

std::u16string AnsiToWide(std::string_view text, int code_page) {
  return platform::text::ToUtf16(UpToFirstZero(text), code_page);
}

std::string WideToAnsi(std::u16string_view text, int code_page) {
  return platform::text::FromUtf16(UpToFirstZero(text), code_page);
}

}  // namespace directui
