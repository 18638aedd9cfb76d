/*
 * Checks UTF-8 byte by byte, carrying the pending count and next-byte range between Feed calls so
 * a sequence split across pieces is still checked whole. IsUtf8Text runs one check over a whole
 * text.
 */
#include "app/keywords/utf8_text.h"

#include "web/code_page_text.h"

namespace app {

void Utf8Check::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (!valid_) return;
    const auto byte = static_cast<unsigned char>(c);
    if (pending_ > 0) {
      // After 0xE0 the next byte must lie in 0xA0 to 0xBF; the plain 0x80 to 0xBF range then
      // applies to the bytes after it.
      if (byte < low_ || byte > high_) {
        valid_ = false;
        return;
      }
      --pending_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (byte < 0x80) continue;
    multi_byte_ = true;
    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
      pending_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      pending_ = 2;
      if (byte == 0xE0) low_ = 0xA0;
      if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      pending_ = 3;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
}

bool IsUtf8Text(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return true;
  Utf8Check check;
  check.Feed(text);
  return check.valid() && check.multi_byte();
}

std::string Utf8BytesToGbk(std::string_view bytes) {
  return web::Utf8ToGbk(bytes);
}

}  // namespace app
