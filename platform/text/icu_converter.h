#pragma once

#include <unicode/ucnv.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/code_page.h"

// ICU converters as the code-page routines set them up; for this folder's own use.
namespace platform::text::converters {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null for a code page the program does not know.
Converter OpenConverter(int codePage);

// A converter from UTF-16 that treats what the code page cannot hold as `unmappable` says.
Converter OpenFromUtf16Converter(int codePage, Unmappable unmappable);

// The bytes `converter` writes for one UTF-16 unit, from a fresh start; none when it stops on it
// (a converter set to stop on what it cannot hold).
std::optional<std::string> EncodedUnit(UConverter* converter, char16_t unit);

// ICU counts in int32_t; longer texts give the empty result.
inline bool FitsIcuLength(std::size_t length) {
  return length <= kLongestConvertedText;
}

}  // namespace platform::text::converters
