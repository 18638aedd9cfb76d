// Writes the code-page tables of platform/text/code_page_tables.h as a C++ source file, asking
// the ICU-based routines what they give for every byte, pair of bytes and character, so the
// builds without ICU convert byte for byte as the others do.
//   shoulu_code_page_tables OUTPUT.cpp

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/text/chinese_script.h"
#include "platform/text/code_page.h"
#include "platform/text/code_page_tables.h"

namespace {

namespace text = platform::text;
namespace tables = platform::text::tables;

constexpr bool IsLead(unsigned byte) {
  return byte >= tables::kFirstLead && byte <= tables::kLastLead;
}

std::u16string Decode(std::initializer_list<unsigned> bytes, int code_page) {
  std::string text;
  for (unsigned byte : bytes) text.push_back(static_cast<char>(byte));
  return text::ToUtf16(text, code_page);
}

// Fails loudly when the routines do something the tables cannot say.
struct Problem {
  std::string what;
};

std::vector<char16_t> Singles(int code_page) {
  std::vector<char16_t> units;
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    const std::u16string decoded = Decode({byte}, code_page);
    if (decoded.size() != 1) throw Problem{"byte " + std::to_string(byte) + " gives no one unit"};
    units.push_back(decoded[0]);
  }
  return units;
}

std::vector<char16_t> Pairs(int code_page, const std::vector<char16_t>& singles) {
  std::vector<char16_t> units;
  for (unsigned lead = tables::kFirstLead; lead <= tables::kLastLead; ++lead) {
    for (unsigned second = 0; second < 0x100; ++second) {
      const std::u16string decoded = Decode({lead, second}, code_page);
      if (decoded.size() == 1 && decoded[0] != 0) {
        units.push_back(decoded[0]);
      } else if (decoded.size() == 2 && decoded[0] == singles[lead] &&
                 decoded[1] == singles[second] && !IsLead(second)) {
        units.push_back(0);
      } else {
        throw Problem{"bytes " + std::to_string(lead) + " " + std::to_string(second) +
                      " decode in a way the tables cannot hold"};
      }
    }
  }
  return units;
}

std::vector<char16_t> FourByteBmp() {
  std::vector<char16_t> units;
  for (unsigned index = 0; index < tables::kFourByteBmpCodes; ++index) {
    const unsigned b4 = 0x30 + index % 10;
    const unsigned b3 = 0x81 + index / 10 % 126;
    const unsigned b2 = 0x30 + index / 1260 % 10;
    const unsigned b1 = 0x81 + index / 12600;
    const std::u16string decoded = Decode({b1, b2, b3, b4}, text::kCodePageGbk);
    if (decoded.size() != 1) {
      throw Problem{"four-byte code " + std::to_string(index) + " gives no one unit"};
    }
    units.push_back(decoded[0]);
  }
  return units;
}

// Whether a character the code page lacks is left out of a text cut at the first such
// character, rather than ending it there.
bool LeftOut(char16_t unit, int code_page) {
  const std::u16string text{u'a', unit, u'b'};
  const std::string bytes =
      text::FromUtf16(text, code_page, {.unmappable = text::Unmappable::kEndText});
  if (bytes == "ab") return true;
  if (bytes == "a") return false;
  throw Problem{"character " + std::to_string(unit) + " ends a text in no known way"};
}

std::vector<std::uint32_t> Encoding(int code_page) {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      codes.push_back(tables::kNoCode);
      continue;
    }
    const std::string bytes =
        text::FromUtf16(std::u16string(1, static_cast<char16_t>(unit)), code_page,
                        {.unmappable = text::Unmappable::kEndText});
    std::uint32_t code = 0;
    for (char byte : bytes) code = code << 8 | static_cast<unsigned char>(byte);
    const bool fits = (bytes.size() == 1 && code < 0x100) ||
                      (bytes.size() == 2 && IsLead(code >> 8)) ||
                      (bytes.size() == 4 && IsLead(code >> 24));
    if (bytes.empty()) {
      code = LeftOut(static_cast<char16_t>(unit), code_page) ? tables::kNoCodeLeftOut
                                                             : tables::kNoCode;
    } else if (!fits)
      throw Problem{"character " + std::to_string(unit) + " has bytes of no known form"};
    codes.push_back(code);
  }
  return codes;
}

// The mapping takes every character by itself (the test of the tables holds it to whole texts);
// what it changes, as pairs of code points.
std::vector<char32_t> SimplifiedPairs() {
  std::vector<char32_t> pairs;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string one;
    if (c < 0x10000) {
      one.push_back(static_cast<char16_t>(c));
    } else {
      one.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      one.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    const std::u16string mapped = text::TraditionalToSimplified(one);
    if (mapped == one) continue;
    char32_t to = 0;
    if (mapped.size() == 1 && (mapped[0] < 0xD800 || mapped[0] > 0xDFFF)) {
      to = mapped[0];
    } else if (mapped.size() == 2 && mapped[0] >= 0xD800 && mapped[0] <= 0xDBFF &&
               mapped[1] >= 0xDC00 && mapped[1] <= 0xDFFF) {
      to = 0x10000 + ((static_cast<char32_t>(mapped[0]) - 0xD800) << 10) + (mapped[1] - 0xDC00);
    } else {
      throw Problem{"character " + std::to_string(c) + " maps to more than one"};
    }
    pairs.push_back(c);
    pairs.push_back(to);
  }
  return pairs;
}

template <typename T>
void Write(std::ostream& out, const char* type, const char* name, const std::vector<T>& values) {
  out << "const " << type << ' ' << name << '[' << values.size() << "] = {\n";
  char number[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(number, sizeof number, "0x%X,", static_cast<unsigned>(values[i]));
    out << number << ((i % 16 == 15) ? '\n' : ' ');
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: shoulu_code_page_tables OUTPUT.cpp\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) {
    std::cerr << "shoulu_code_page_tables: cannot write " << argv[1] << '\n';
    return 1;
  }
  try {
    out << "// Written by tools/code_page_tables from the ICU-based routines; do not edit.\n"
           "#include \"platform/text/code_page_tables.h\"\n\n"
           "namespace platform::text::tables {\n\n";
    const auto gbk_singles = Singles(text::kCodePageGbk);
    const auto big5_singles = Singles(text::kCodePageBig5);
    Write(out, "char16_t", "kGbkSingle", gbk_singles);
    Write(out, "char16_t", "kBig5Single", big5_singles);
    Write(out, "char16_t", "kGbkPairs", Pairs(text::kCodePageGbk, gbk_singles));
    Write(out, "char16_t", "kBig5Pairs", Pairs(text::kCodePageBig5, big5_singles));
    Write(out, "char16_t", "kGbkFourByteBmp", FourByteBmp());
    Write(out, "std::uint32_t", "kGbkEncode", Encoding(text::kCodePageGbk));
    Write(out, "std::uint32_t", "kBig5Encode", Encoding(text::kCodePageBig5));
    const std::vector<char32_t> simplified = SimplifiedPairs();
    Write(out, "char32_t", "kSimplifiedOf", simplified);
    out << "const std::size_t kSimplifiedOfCount = " << simplified.size() / 2 << ";\n";
    out << "\n}  // namespace platform::text::tables\n";
  } catch (const Problem& problem) {
    std::cerr << "shoulu_code_page_tables: " << problem.what << '\n';
    return 1;
  }
  out.close();
  if (!out) {
    std::cerr << "shoulu_code_page_tables: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
