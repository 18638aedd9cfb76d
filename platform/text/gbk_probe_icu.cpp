/*
 * Answers GbkProbe's questions through two ICU converters for code page 936, opened once for each
 * probe: a decoder, and an encoder set to replace what 936 lacks. Encoded hands one unit to
 * EncodedUnit; Decoded resets the decoder and converts at most four bytes in one flushing call, so
 * each answer starts afresh.
 */
#include <unicode/ucnv.h>

#include "platform/text/gbk_probe.h"
#include "platform/text/icu_converter.h"

namespace platform::text {

struct GbkProbe::Converters {
  converters::Converter decoder = converters::OpenConverter(kCodePageGbk);
  converters::Converter encoder =
      converters::OpenFromUtf16Converter(kCodePageGbk, Unmappable::kReplace);
};

GbkProbe::GbkProbe() : converters_(std::make_unique<Converters>()) {}
GbkProbe::~GbkProbe() = default;

bool GbkProbe::usable() const {
  return converters_->decoder && converters_->encoder;
}

std::string GbkProbe::Encoded(char16_t unit) {
  UConverter* converter = converters_->encoder.get();
  if (converter == nullptr) return {};
  return converters::EncodedUnit(converter, unit).value_or(std::string());
}

std::u16string GbkProbe::Decoded(std::initializer_list<unsigned char> bytes) {
  UConverter* converter = converters_->decoder.get();
  // The source buffer holds four bytes, so a longer list gives the empty answer.
  if (converter == nullptr || bytes.size() > 4) return {};
  // Without the reset, bytes left pending from an earlier call would join this one's.
  ucnv_resetToUnicode(converter);
  char source[4];
  std::size_t count = 0;
  for (unsigned char byte : bytes) source[count++] = static_cast<char>(byte);
  const char* from = source;
  UChar units[8];
  UChar* to = units;
  UErrorCode status = U_ZERO_ERROR;
  // Flushing marks the end of input, so a lead byte left at the end is settled now instead of
  // waiting for more bytes.
  ucnv_toUnicode(converter, &to, units + 8, &from, source + count, nullptr, true, &status);
  if (U_FAILURE(status)) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(units),
                        static_cast<std::size_t>(to - units));
}

}  // namespace platform::text
