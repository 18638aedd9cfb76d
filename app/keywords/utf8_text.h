#pragma once

#include <string>
#include <string_view>

namespace app {

// Strict UTF-8 over a text given in pieces: shortest forms only, no surrogates, nothing past
// U+10FFFF. A sequence cut off by the end of the text is no fault: the text may end there.
class Utf8Check {
 public:
  void Feed(std::string_view bytes);
  bool valid() const { return valid_; }
  // Whether a byte of 0x80 or more came up.
  bool multi_byte() const { return multi_byte_; }

 private:
  bool valid_ = true;
  bool multi_byte_ = false;
  int pending_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;  // the range of the next continuation byte
};

// Whether a keyword file's text is UTF-8 rather than program text (code page 936 / GB18030):
// a UTF-8 byte-order mark decides at once; otherwise the whole text must be strict UTF-8 and
// hold at least one multi-byte sequence.
bool IsUtf8Text(std::string_view text);

// UTF-8 bytes to program text; malformed bytes become U+FFFD's code.
std::string Utf8BytesToGbk(std::string_view bytes);

}  // namespace app
