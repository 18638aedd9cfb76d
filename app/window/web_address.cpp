#include "app/window/web_address.h"

#include <array>

#include "platform/shell/open_address.h"
#include "platform/text/code_page.h"

namespace app {
namespace {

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
  return byte <= 0x20 || byte == 0x7F;
}

bool KeptInFileAddress(char c) {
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
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string address = "file://";
  for (char c : path) {
    if (KeptInFileAddress(c)) {
      address += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    address += '%';
    address += kHex[byte >> 4];
    address += kHex[byte & 0xF];
  }
  return address;
}

bool OpenWithDesktop(std::string_view text) {
  namespace text_ns = platform::text;
  const std::string utf8 =
      text_ns::FromUtf16(text_ns::ToUtf16(text, text_ns::kCodePageGbk), text_ns::kCodePageUtf8);
  return platform::shell::OpenAddress(utf8);
}

}  // namespace app
