#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Code page numbers as the program names them. 0 stands for the system's ANSI code page, which
// for this program is always 936. Both are taken as GB18030: byte for byte code page 936 for
// every character 936 has, GB18030's codes (mostly four bytes) for every other character.
inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageBig5 = 950;
inline constexpr int kCodePageUtf8 = 65001;

bool IsSupportedCodePage(int codePage);

// The longest text the routines convert (their converters count in int32_t); a longer one gives
// the empty result.
inline constexpr std::size_t kLongestConvertedText = 0x7FFFFFFF / 4;

// What becomes of a character the target code page cannot hold.
enum class Unmappable {
  // The code page's default replacement ("?" for 936 and 950, U+FFFD for UTF-8); for 936 only
  // an unpaired surrogate is replaced.
  kReplace,
  kEndText,  // the text ends before it, as a zero default character would end it
};

struct FromUtf16Options {
  Unmappable unmappable = Unmappable::kReplace;
};

// Bytes of the given code page to UTF-16. Malformed bytes become U+FFFD; an unsupported code
// page gives the empty text.
std::u16string ToUtf16(std::string_view bytes, int codePage);

// UTF-16 to bytes of the given code page. Unpaired surrogates count as unmappable; an unsupported
// code page gives the empty text.
std::string FromUtf16(std::u16string_view text, int codePage, FromUtf16Options options = {});

}  // namespace platform::text
