#include "platform/text/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <climits>
#include <memory>
#include <unordered_map>

#include "platform/text/gb_characters.h"
#include "platform/text/icu_converter.h"

namespace platform::text {
namespace {

using converters::Converter;

const char* ConverterName(int codePage) {
  switch (codePage) {
    case kCodePageAnsi:
    case kCodePageGbk:
      return "windows-936";
    case kCodePageBig5:
      return "windows-950";
    case kCodePageUtf8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

bool IsProgramCodePage(int codePage) {
  return codePage == kCodePageAnsi || codePage == kCodePageGbk;
}

// ICU's own substitute callback silently drops default-ignorable characters such as a byte-order
// mark; here every character the code page cannot hold leaves its replacement behind.
void SubstituteEveryUnmappable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                               UChar32, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, status);
}

// ---- GB18030 over code page 936 ----
//
// Program text is code page 936 wherever 936 has the character, and GB18030 for the rest. Where
// the two disagree (a few dozen two-byte codes 936 gives to private-use characters and GB18030
// to real ones), 936 wins and the real character takes the four-byte code GB18030 left to the
// private-use one, so every character keeps exactly one code.

struct Gb18030Swaps {
  std::unordered_map<char16_t, char16_t> real_to_private;
  std::unordered_map<char16_t, char16_t> private_to_real;
};

Converter OpenNamed(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// The one unit two bytes decode to; 0 when they do not decode to one plain unit.
char16_t DecodedUnit(UConverter* converter, const char (&pair)[2]) {
  ucnv_resetToUnicode(converter);
  UChar units[4];
  UChar* to = units;
  const char* from = pair;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &to, units + 4, &from, pair + 2, nullptr, true, &status);
  if (U_FAILURE(status) || to - units != 1 || units[0] == 0xFFFD || units[0] == 0x1A) return 0;
  return static_cast<char16_t>(units[0]);
}

const Gb18030Swaps& Swaps() {
  static const Gb18030Swaps swaps = [] {
    Gb18030Swaps made;
    const Converter gbk = OpenNamed("windows-936");
    const Converter gbk_out = OpenNamed("windows-936");
    const Converter gb18030 = OpenNamed("gb18030");
    if (!gbk || !gbk_out || !gb18030) return made;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(gbk_out.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t old_unit = DecodedUnit(gbk.get(), pair);
        const char16_t new_unit = DecodedUnit(gb18030.get(), pair);
        if (old_unit == 0 || new_unit == 0 || old_unit == new_unit) continue;
        if (converters::EncodedUnit(gbk_out.get(), new_unit)) continue;
        made.real_to_private.emplace(new_unit, old_unit);
        made.private_to_real.emplace(old_unit, new_unit);
      }
    }
    return made;
  }();
  return swaps;
}

// One per thread: converters are not shared between threads, and opening one per character
// would cost more than the conversion.
UConverter* ThreadGb18030() {
  thread_local const Converter converter = OpenNamed("gb18030");
  return converter.get();
}

// The GB18030 bytes of a character 936 has no code for; empty when there are none.
std::string Gb18030Bytes(UChar32 code_point) {
  UConverter* converter = ThreadGb18030();
  if (converter == nullptr) return {};
  if (code_point < 0x10000) {
    const auto& swaps = Swaps().real_to_private;
    const auto swapped = swaps.find(static_cast<char16_t>(code_point));
    if (swapped != swaps.end()) code_point = swapped->second;
  }
  UChar units[2];
  int32_t count = 0;
  UBool error = false;
  U16_APPEND(units, count, 2, code_point, error);
  if (error) return {};
  ucnv_resetFromUnicode(converter);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const UChar* from = units;
  char bytes[8];
  char* to = bytes;
  ucnv_fromUnicode(converter, &to, bytes + sizeof bytes, &from, units + count, nullptr, true,
                   &status);
  if (U_FAILURE(status)) return {};
  return std::string(bytes, static_cast<std::size_t>(to - bytes));
}

constexpr Unmappable kReplaceMode = Unmappable::kReplace;
constexpr Unmappable kEndTextMode = Unmappable::kEndText;

// Characters 936 lacks get their GB18030 codes; only what no encoding holds (an unpaired
// surrogate) is replaced or ends the text.
void WriteGb18030(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                  UChar32 code_point, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  if (reason == UCNV_UNASSIGNED) {
    const std::string bytes = Gb18030Bytes(code_point);
    if (!bytes.empty()) {
      *status = U_ZERO_ERROR;
      ucnv_cbFromUWriteBytes(args, bytes.data(), static_cast<int32_t>(bytes.size()), 0, status);
      return;
    }
  }
  if (*static_cast<const Unmappable*>(context) == Unmappable::kEndText) return;
  *status = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, status);
}

// Appends what `bytes` decode to; false when the converter fails.
bool AppendUtf16(UConverter* converter, std::string_view bytes, std::u16string& result) {
  if (bytes.empty()) return true;
  // One byte never gives more than one UTF-16 unit in these code pages; the loop only grows the
  // buffer should a converter flush more at the end.
  const std::size_t start = result.size();
  std::size_t capacity = bytes.size() + 2;
  for (;;) {
    ucnv_resetToUnicode(converter);
    result.resize(start + capacity);
    UChar* const begin = reinterpret_cast<UChar*>(result.data() + start);
    UChar* target = begin;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, begin + capacity, &source, bytes.data() + bytes.size(),
                   nullptr, true, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity *= 2;
      continue;
    }
    if (U_FAILURE(status)) {
      result.resize(start);
      return false;
    }
    result.resize(start + static_cast<std::size_t>(target - begin));
    return true;
  }
}

bool AppendFourByteCharacter(std::string_view bytes, std::u16string& result) {
  UConverter* converter = ThreadGb18030();
  if (converter == nullptr) return false;
  const std::size_t start = result.size();
  if (!AppendUtf16(converter, bytes, result)) return false;
  if (result.size() == start + 1) {
    const auto& swaps = Swaps().private_to_real;
    const auto real = swaps.find(result.back());
    if (real != swaps.end()) result.back() = real->second;
  }
  return true;
}

// Runs of 936 text go to its converter whole; four-byte characters one by one to GB18030's.
std::u16string ProgramTextToUtf16(UConverter* gbk, std::string_view bytes) {
  std::u16string result;
  result.reserve(bytes.size() + 2);
  std::size_t run = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (!IsFourByteCharacterAt(bytes, at)) {
      at += CharacterLength(bytes, at);
      continue;
    }
    if (!AppendUtf16(gbk, bytes.substr(run, at - run), result) ||
        !AppendFourByteCharacter(bytes.substr(at, 4), result)) {
      return {};
    }
    at += 4;
    run = at;
  }
  if (!AppendUtf16(gbk, bytes.substr(run), result)) return {};
  return result;
}

}  // namespace

namespace converters {

// A fresh converter per call keeps the routines reentrant; ICU shares the tables underneath.
std::optional<std::string> EncodedUnit(UConverter* converter, char16_t unit) {
  ucnv_resetFromUnicode(converter);
  const UChar source[] = {unit};
  const UChar* from = source;
  char bytes[8];
  char* to = bytes;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &to, bytes + sizeof bytes, &from, source + 1, nullptr, true, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return std::string(bytes, static_cast<std::size_t>(to - bytes));
}

Converter OpenConverter(int codePage) {
  const char* name = ConverterName(codePage);
  if (name == nullptr) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

Converter OpenFromUtf16Converter(int codePage, Unmappable unmappable) {
  Converter converter = OpenConverter(codePage);
  if (!converter) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  if (IsProgramCodePage(codePage)) {
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFromUCallBack(converter.get(), WriteGb18030,
                          unmappable == Unmappable::kEndText ? &kEndTextMode : &kReplaceMode,
                          nullptr, nullptr, &status);
  } else if (unmappable == Unmappable::kEndText) {
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
  } else {
    if (codePage != kCodePageUtf8) ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFromUCallBack(converter.get(), SubstituteEveryUnmappable, nullptr, nullptr, nullptr,
                          &status);
  }
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace converters

using converters::Converter;
using converters::FitsIcuLength;
using converters::OpenConverter;

bool IsSupportedCodePage(int codePage) {
  return ConverterName(codePage) != nullptr;
}

std::u16string ToUtf16(std::string_view bytes, int codePage) {
  Converter converter = OpenConverter(codePage);
  if (!converter || bytes.empty() || !FitsIcuLength(bytes.size())) return {};
  if (IsProgramCodePage(codePage)) return ProgramTextToUtf16(converter.get(), bytes);
  std::u16string result;
  if (!AppendUtf16(converter.get(), bytes, result)) return {};
  return result;
}

std::string FromUtf16(std::u16string_view text, int codePage, FromUtf16Options options) {
  Converter converter = converters::OpenFromUtf16Converter(codePage, options.unmappable);
  if (!converter || text.empty() || !FitsIcuLength(text.size())) return {};
  UErrorCode status = U_ZERO_ERROR;
  // A unit of the basic plane may take GB18030's four bytes, more than the 936 converter knows.
  const std::size_t per_unit = IsProgramCodePage(codePage)
                                   ? 4
                                   : static_cast<std::size_t>(ucnv_getMaxCharSize(converter.get()));
  std::string result(text.size() * per_unit + 8, '\0');
  char* target = result.data();
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  ucnv_fromUnicode(converter.get(), &target, result.data() + result.size(), &source,
                   source + text.size(), nullptr, true, &status);
  // With kEndText the conversion stops at the first character the code page cannot hold; what
  // was written before it is the text.
  const bool stoppedAtUnmappable = status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND;
  if (U_FAILURE(status) && !(options.unmappable == Unmappable::kEndText && stoppedAtUnmappable)) {
    return {};
  }
  result.resize(static_cast<std::size_t>(target - result.data()));
  return result;
}

}  // namespace platform::text
