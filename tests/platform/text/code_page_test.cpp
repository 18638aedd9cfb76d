/*
 * Checks the code-page conversions ToUtf16 and FromUtf16. Fixed texts must convert both ways in
 * GBK, ANSI, Big5 and UTF-8. Characters that 936 lacks must take their GB18030 codes, and every
 * code point must survive a GBK round trip. Further tests fix how failures are handled: unpaired
 * surrogates become '?' or end the text, malformed bytes become U+FFFD, and an unsupported code
 * page or empty input gives an empty result.
 */
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace platform::text {
namespace {

// One parameter of CodePageRoundTrip. The lambda at the end of the instantiation turns name into
// the suffix of the generated test name, so each name must be unique and hold only letters, digits
// and underscores.
struct RoundTripCase {
  const char* name;
  int codePage;
  std::string bytes;
  std::u16string utf16;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Each case is checked in both directions, so a mapping that decodes correctly but encodes
// differently still fails.
TEST_P(CodePageRoundTrip, ConvertsBothWays) {
  const RoundTripCase& c = GetParam();
  EXPECT_EQ(ToUtf16(c.bytes, c.codePage), c.utf16);
  EXPECT_EQ(FromUtf16(c.utf16, c.codePage), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageRoundTrip,
    testing::Values(
        RoundTripCase{"ascii_936", kCodePageGbk, "abc 123", u"abc 123"},
        RoundTripCase{"chinese_936", kCodePageGbk, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        // A traditional character that code page 936 still holds (GBK extension area).
        RoundTripCase{"traditional_936", kCodePageGbk, "\x87\xF8", u"\u570B"},
        RoundTripCase{"ansi_is_936", kCodePageAnsi, "\xD6\xD0", u"\u4E2D"},
        RoundTripCase{"chinese_950", kCodePageBig5, "\xA4\xA4\xB0\xEA", u"\u4E2D\u570B"},
        RoundTripCase{"utf8_three_byte", kCodePageUtf8, "\xE4\xB8\xAD", u"\u4E2D"},
        RoundTripCase{"utf8_surrogate_pair", kCodePageUtf8, "\xF0\x9F\x98\x80", u"\U0001F600"},
        RoundTripCase{"utf8_byte_order_mark", kCodePageUtf8,
                      "\xEF\xBB\xBF"
                      "a",
                      u"\uFEFFa"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(CodePage, CharactersBeyond936KeepTheirGb18030Codes) {
  struct Case {
    std::u16string utf16;
    std::string bytes;
  };
  const Case cases[] = {
      {u"a\uD55Cb",
       "a\x83\x36\x84\x33"
       "b"},                                // a Hangul syllable
      {u"\U0001F600", "\x94\x39\xFC\x36"},  // outside the basic plane
      {u"\U00020BB7\u91CE", "\x95\x34\xB2\x35\xD2\xB0"},
      {u"\uFEFF\u4E2D", "\x84\x31\x95\x33\xD6\xD0"},  // a byte-order mark
      // 936 gives A8BC to a private-use character, GB18030 to U+1E3F; 936 wins and U+1E3F
      // takes the private-use character's four bytes.
      {u"\uE7C7", "\xA8\xBC"},
      {u"\u1E3F", "\x81\x35\xF4\x37"},
      {u"\u20AC", "\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf16(c.utf16, kCodePageGbk), c.bytes);
    EXPECT_EQ(ToUtf16(c.bytes, kCodePageGbk), c.utf16);
  }
}

TEST(CodePage, EveryCharacterComesBackFromProgramText) {
  // Runs of 4096 code points between ASCII marks, so a difference names its run.
  for (char32_t first = 0; first < 0x110000; first += 0x1000) {
    std::u16string text = u"[";
    // The first run starts from U+0001, which leaves U+0000 out of the text.
    for (char32_t c = std::max<char32_t>(first, 1); c < first + 0x1000; ++c) {
      // Surrogate code points are skipped: alone they would be unpaired units, which FromUtf16
      // replaces, so the text could not come back unchanged.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      if (c < 0x10000) {
        text += static_cast<char16_t>(c);
      } else {
        // A supplementary code point becomes a surrogate pair, and 0xD7C0 folds the usual minus
        // 0x10000 into the offset. For example, U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 |
        // 0x200 = 0xDE00.
        text += static_cast<char16_t>(0xD7C0 + (c >> 10));
        text += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      }
    }
    text += u"]";
    ASSERT_EQ(ToUtf16(FromUtf16(text, kCodePageGbk), kCodePageGbk), text)
        << "code points from U+" << std::hex << static_cast<std::uint32_t>(first);
  }
}

TEST(CodePage, OnlyAnUnpairedSurrogateIsReplacedOrEndsTheText) {
  EXPECT_EQ(FromUtf16(u"a\xD800"
                      u"b",
                      kCodePageGbk),
            "a?b");
  // With kEndText the output stops just before the unpaired low surrogate, so the character after
  // it is dropped. The Hangul syllable U+D55C is an ordinary character despite its first digit,
  // and it still converts.
  EXPECT_EQ(
      FromUtf16(u"\u4E2Dx\uD55C\xDC00\u6587", kCodePageGbk, {.unmappable = Unmappable::kEndText}),
      "\xD6\xD0x\x83\x36\x84\x33");
}

TEST(CodePage, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf16("a\xFF"
                    "b",
                    kCodePageUtf8),
            u"a\uFFFDb");
  EXPECT_EQ(ToUtf16("a\xE4\xB8", kCodePageUtf8), u"a\uFFFD");
  // A lone lead byte at the end of a 936 text.
  const std::u16string truncated = ToUtf16("a\xD6", kCodePageGbk);
  // A size of two means the lone lead byte became exactly one unit, whatever that unit's value.
  ASSERT_EQ(truncated.size(), 2u);
  EXPECT_EQ(truncated[0], u'a');
  EXPECT_NE(truncated[1], u'\0');
}

TEST(CodePage, UnpairedSurrogateIsReplacedInUtf8) {
  EXPECT_EQ(FromUtf16(u"a\xD800"
                      u"b",
                      kCodePageUtf8),
            "a\xEF\xBF\xBD"
            "b");
}

// An unsupported code page gives the same empty result as empty input, so a caller must ask
// IsSupportedCodePage to tell the two apart.
TEST(CodePage, UnsupportedCodePageAndEmptyTextGiveEmptyResults) {
  EXPECT_FALSE(IsSupportedCodePage(1252));
  EXPECT_TRUE(IsSupportedCodePage(kCodePageBig5));
  EXPECT_EQ(ToUtf16("abc", 1252), u"");
  EXPECT_EQ(FromUtf16(u"abc", 1252), "");
  EXPECT_EQ(ToUtf16("", kCodePageGbk), u"");
  EXPECT_EQ(FromUtf16(u"", kCodePageGbk), "");
}

TEST(CodePage, ZeroBytesInTheMiddleAreConverted) {
  // The explicit lengths keep the embedded zero; a string built from a plain pointer would stop at
  // it.
  EXPECT_EQ(ToUtf16(std::string("a\0b", 3), kCodePageGbk), std::u16string(u"a\0b", 3));
}

}  // namespace
}  // namespace platform::text
