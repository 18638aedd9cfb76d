#pragma once

#include <cstddef>
#include <string_view>

// How program text (GB18030, byte-identical to code page 936 wherever 936 has the character)
// falls into characters. One place for the walk, so a lead byte is never taken differently in
// two parts of the program.
namespace platform::text {

// Starts a character of two or four bytes.
constexpr bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// Second and fourth bytes of a four-byte character; no two-byte character has one as its second.
constexpr bool IsFourByteDigit(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x39;
}

constexpr bool IsFourByteCharacterAt(std::string_view text, std::size_t at) {
  return at + 3 < text.size() && IsLeadByte(static_cast<unsigned char>(text[at])) &&
         IsFourByteDigit(static_cast<unsigned char>(text[at + 1])) &&
         IsLeadByte(static_cast<unsigned char>(text[at + 2])) &&
         IsFourByteDigit(static_cast<unsigned char>(text[at + 3]));
}

// Bytes of the character at `at`: four for a four-byte character, two for a lead byte with a
// byte after it, one for anything else (a lead byte at the very end among them).
constexpr std::size_t CharacterLength(std::string_view text, std::size_t at) {
  if (IsFourByteCharacterAt(text, at)) return 4;
  return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

}  // namespace platform::text
