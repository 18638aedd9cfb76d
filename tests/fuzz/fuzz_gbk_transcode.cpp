// The direct program text ↔ UTF-8 transcoder against the way through UTF-16 on any bytes: the
// two must never differ, whatever the input is cut or broken into. And every character of
// Unicode survives the way into program text (GB18030) and back, on both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/code_page.h"
#include "platform/text/gbk_transcode.h"

namespace {

namespace text = platform::text;

// Characters from the input, three bytes each, spread over the whole code space; surrogates
// moved out of their range.
std::u16string Characters(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t at = 0; at + 3 <= size; at += 3) {
    char32_t c =
        (static_cast<char32_t>(data[at]) << 16 | data[at + 1] << 8 | data[at + 2]) % 0x110000;
    if (c == 0) c = 1;
    if (c >= 0xD800 && c <= 0xDFFF) c += 0x800;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD7C0 + (c >> 10));
      units += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (text::TranscodeUtf8ToGbk(bytes) != text::FromUtf16(text::ToUtf16(bytes, 65001), 936)) {
    std::abort();
  }
  if (text::TranscodeGbkToUtf8(bytes) != text::FromUtf16(text::ToUtf16(bytes, 936), 65001)) {
    std::abort();
  }

  const std::u16string characters = Characters(data, size);
  const std::string program = text::FromUtf16(characters, 936);
  if (text::ToUtf16(program, 936) != characters) std::abort();
  const std::string utf8 = text::FromUtf16(characters, 65001);
  if (text::TranscodeUtf8ToGbk(utf8) != program) std::abort();
  if (text::TranscodeGbkToUtf8(program) != utf8) std::abort();
  return 0;
}
