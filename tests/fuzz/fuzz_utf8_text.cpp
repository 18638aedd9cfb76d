// The keyword file's encoding decision on random bytes, against a strict UTF-8 decoder written
// here on its own: a text is called UTF-8 exactly when it decodes strictly (an end cut inside
// the last character allowed) and holds a byte of 0x80 or more, unless a byte-order mark
// decides first. Whatever is decided converts without a zero byte appearing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/keywords/utf8_text.h"

namespace {

// Python's strict decoding, one code point at a time: the lead gives the length, the code point
// must need that length, and must not be a surrogate or lie past U+10FFFF.
bool DecodesStrictly(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code_point = lead & 0x07;
    } else {
      return false;
    }
    std::size_t i = 1;
    for (; i < length && at + i < bytes.size(); ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = code_point << 6 | (next & 0x3F);
    }
    if (i < length) {
      // Cut off by the end: the bytes there must still be able to start a valid character.
      // Shift in the smallest continuations and check what the lead and the bytes so far allow.
      char32_t smallest = code_point;
      char32_t largest = code_point;
      for (; i < length; ++i) {
        smallest = smallest << 6;
        largest = largest << 6 | 0x3F;
      }
      static constexpr char32_t kFirst[] = {0, 0, 0x80, 0x800, 0x10000};
      if (largest < kFirst[length] || smallest > 0x10FFFF) return false;
      if (smallest >= 0xD800 && largest <= 0xDFFF) return false;
      return true;
    }
    static constexpr char32_t kFirst[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kFirst[length] || code_point > 0x10FFFF) return false;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool utf8 = app::IsUtf8Text(bytes);
  if (!bytes.starts_with("\xEF\xBB\xBF")) {
    bool high = false;
    for (const char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    if (utf8 != (high && DecodesStrictly(bytes))) std::abort();
  } else if (!utf8) {
    std::abort();
  }
  const auto text = app::Utf8BytesToGbk(bytes);
  if (text.find('\0') != std::string_view::npos) std::abort();
  return 0;
}
