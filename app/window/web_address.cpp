#include "app/window/web_address.h"

#include "platform/base/percent_encoding.h"
#include "platform/shell/open_address.h"
#include "platform/text/code_page.h"

namespace app {
namespace {

// Only the text's ASCII capitals are lowered, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsSpaceOrControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // 0x00 to 0x20 covers the control bytes and space, and 0x7F is DEL. Bytes from 0x80 up pass, so
  // multi-byte text is accepted.
  return byte <= 0x20 || byte == 0x7F;
}

bool KeptInFileAddress(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

bool IsWebAddress(std::string_view text) {
  std::size_t scheme = 0;
  if (StartsWithNoCase(text, "http://")) {
    scheme = 7;
  } else if (StartsWithNoCase(text, "https://")) {
    scheme = 8;
  } else {
    return false;
  }
  if (text.size() == scheme) return false;
  for (char c : text) {
    if (IsSpaceOrControl(c)) return false;
  }
  return true;
}

std::string FileAddress(std::string_view path) {
  std::string address = "file://";
  platform::AppendPercentEncoded(address, path, KeptInFileAddress);
  return address;
}

bool OpenWithDesktop(std::string_view text) {
  namespace text_ns = platform::text;
  const std::string utf8 =
      text_ns::FromUtf16(text_ns::ToUtf16(text, text_ns::kCodePageGbk), text_ns::kCodePageUtf8);
  return platform::shell::OpenAddress(utf8);
}

}  // namespace app
