// The table-driven code-page routines (the builds without ICU) against the ICU-based ones:
// every byte, pair of bytes, four-byte code and character, and random texts built from the
// bytes where decoders differ most, must give the same results.

#include "platform/text/table_code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/text/code_page.h"

namespace platform::text {
namespace {

constexpr int kCodePages[] = {kCodePageAnsi, kCodePageGbk, kCodePageBig5, kCodePageUtf8};
constexpr Unmappable kModes[] = {Unmappable::kReplace, Unmappable::kEndText};

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (unsigned value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::u16string Units(std::initializer_list<char16_t> units) {
  return std::u16string(units);
}

TEST(TableCodePage, KnowsTheSameCodePages) {
  for (int code_page : {-1, 0, 437, 936, 950, 1252, 54936, 65001, 1200}) {
    EXPECT_EQ(table::IsSupportedCodePage(code_page), IsSupportedCodePage(code_page)) << code_page;
  }
  EXPECT_EQ(table::ToUtf16("abc", 1252), u"");
  EXPECT_EQ(table::FromUtf16(u"abc", 1252), "");
  EXPECT_EQ(table::ToUtf16("", kCodePageGbk), u"");
}

TEST(TableCodePage, DecodesEveryByteAndPairOfBytesAlike) {
  for (int code_page : kCodePages) {
    for (unsigned first = 0; first < 0x100; ++first) {
      const std::string one = Bytes({first});
      ASSERT_EQ(table::ToUtf16(one, code_page), ToUtf16(one, code_page))
          << code_page << " byte " << first;
      for (unsigned second = 0; second < 0x100; ++second) {
        const std::string two = Bytes({first, second});
        ASSERT_EQ(table::ToUtf16(two, code_page), ToUtf16(two, code_page))
            << code_page << " bytes " << first << ' ' << second;
      }
    }
  }
}

TEST(TableCodePage, DecodesEveryFourByteCodeAlike) {
  // Each code alone (the walk over program text takes them one by one), several at a time.
  std::string all;
  for (unsigned b1 = 0x81; b1 <= 0xFE; ++b1) {
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2) {
      std::string codes;
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3) {
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) codes += Bytes({b1, b2, b3, b4});
      }
      ASSERT_EQ(table::ToUtf16(codes, kCodePageGbk), ToUtf16(codes, kCodePageGbk))
          << "four-byte codes from " << b1 << ' ' << b2;
    }
  }
}

TEST(TableCodePage, EncodesEveryCharacterAlike) {
  std::u16string every;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      every.push_back(static_cast<char16_t>(c));
    } else {
      every.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      every.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  for (int code_page : kCodePages) {
    ASSERT_EQ(table::FromUtf16(every, code_page), FromUtf16(every, code_page)) << code_page;
  }
  // Ending at the first character a code page lacks: each character of the basic plane alone
  // and after a plain one.
  const FromUtf16Options end_text{.unmappable = Unmappable::kEndText};
  for (int code_page : kCodePages) {
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
      const std::u16string text = Units({u'a', static_cast<char16_t>(unit), u'b'});
      ASSERT_EQ(table::FromUtf16(text, code_page, end_text), FromUtf16(text, code_page, end_text))
          << code_page << " unit " << unit;
    }
  }
  // Characters of the supplementary planes, which only 936 holds: some end a text cut there,
  // some are left out.
  for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    const std::u16string text{u'a', static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                              static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), u'b'};
    ASSERT_EQ(table::FromUtf16(text, kCodePageBig5, end_text),
              FromUtf16(text, kCodePageBig5, end_text))
        << "code point " << static_cast<std::uint32_t>(c);
  }
}

// Bytes where lead bytes, four-byte digits, UTF-8 sequence edges and single bytes meet.
constexpr unsigned char kTrickyBytes[] = {0x00, 0x1A, 0x30, 0x35, 0x39, 0x40, 0x41, 0x7E, 0x7F,
                                          0x80, 0x81, 0x82, 0x84, 0x8F, 0x90, 0x9F, 0xA0, 0xA1,
                                          0xA3, 0xB0, 0xBF, 0xC0, 0xC2, 0xC6, 0xDF, 0xE0, 0xE3,
                                          0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};

TEST(TableCodePage, DecodesRandomTextsAlike) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kTrickyBytes) - 1);
  std::uniform_int_distribution<std::size_t> length(1, 14);
  for (int round = 0; round < 40000; ++round) {
    std::string text(length(random), '\0');
    for (char& byte : text) byte = static_cast<char>(kTrickyBytes[pick(random)]);
    for (int code_page : kCodePages) {
      ASSERT_EQ(table::ToUtf16(text, code_page), ToUtf16(text, code_page))
          << code_page << " round " << round;
    }
  }
}

TEST(TableCodePage, EncodesRandomTextsAlike) {
  // Characters 936 lacks, the private-use ones GB18030 gives other codes, surrogates alone and
  // in pairs, and characters only some code pages hold.
  constexpr char16_t kTrickyUnits[] = {u'a',   0x0000, 0x00A5, 0x20AC, 0x4E2D, 0x570B, 0x9F98,
                                       0xE5E5, 0xE7C7, 0xE81E, 0xE826, 0xFE10, 0xFEFF, 0xFFFD,
                                       0xFFFF, 0xD800, 0xD83D, 0xDBFF, 0xDC00, 0xDE00, 0xDFFF};
  std::mt19937 random(1214);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kTrickyUnits) - 1);
  std::uniform_int_distribution<std::size_t> length(1, 10);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text(length(random), u'\0');
    for (char16_t& unit : text) unit = kTrickyUnits[pick(random)];
    for (int code_page : kCodePages) {
      for (Unmappable mode : kModes) {
        ASSERT_EQ(table::FromUtf16(text, code_page, {.unmappable = mode}),
                  FromUtf16(text, code_page, {.unmappable = mode}))
            << code_page << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace platform::text
