#pragma once

#include <initializer_list>
#include <memory>
#include <string>

// What the plain code-page routines give for one character or a few bytes of code page 936,
// asked many times over while the 936 transcoder builds its tables: on ICU one converter
// answers them all, on the code-page tables the routines themselves.
namespace platform::text {

class GbkProbe {
 public:
  GbkProbe();
  ~GbkProbe();
  GbkProbe(const GbkProbe&) = delete;
  GbkProbe& operator=(const GbkProbe&) = delete;

  // False when the converters could not be made; the answers are empty then.
  bool usable() const;
  // The 936 bytes of one unit as FromUtf16 gives them (its replacement for a character 936
  // lacks included); empty when the conversion fails.
  std::string Encoded(char16_t unit);
  // What the bytes decode to as 936 text; empty when the conversion fails.
  std::u16string Decoded(std::initializer_list<unsigned char> bytes);

 private:
  struct Converters;
  std::unique_ptr<Converters> converters_;
};

}  // namespace platform::text
