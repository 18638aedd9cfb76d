#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which bytes go out as they are; every other byte is written as "%XX". Each caller names its own
// set: a query value, a file address, a request line and a proxy's credentials keep different ones.
using KeptByte = bool (*)(unsigned char byte);

inline void AppendPercentEncoded(std::string& out, std::string_view bytes, KeptByte kept) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
}

inline std::string PercentEncoded(std::string_view bytes, KeptByte kept) {
  std::string out;
  out.reserve(bytes.size() * 3);
  AppendPercentEncoded(out, bytes, kept);
  return out;
}

// Empty when a "%" is not followed by two hexadecimal digits.
inline std::optional<std::string> PercentDecoded(std::string_view text) {
  const auto hex_value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

}  // namespace platform
