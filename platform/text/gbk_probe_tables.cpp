#include "platform/text/code_page.h"
#include "platform/text/gbk_probe.h"

namespace platform::text {

// The table-driven routines need no converters to be made.
struct GbkProbe::Converters {};

GbkProbe::GbkProbe() = default;
GbkProbe::~GbkProbe() = default;

bool GbkProbe::usable() const {
  return true;
}

std::string GbkProbe::Encoded(char16_t unit) {
  return FromUtf16(std::u16string_view(&unit, 1), kCodePageGbk);
}

// Up to three bytes hold no four-byte character, so program text decodes them as 936 does.
std::u16string GbkProbe::Decoded(std::initializer_list<unsigned char> bytes) {
  if (bytes.size() > 3) return {};
  std::string text;
  for (unsigned char byte : bytes) text.push_back(static_cast<char>(byte));
  return ToUtf16(text, kCodePageGbk);
}

}  // namespace platform::text
