/*
 * Tests how a text is judged to be UTF-8 and how UTF-8 bytes are turned into code page 936 text.
 * IsUtf8Text accepts a text only when it holds some non-ASCII byte and is well formed throughout.
 * A byte order mark decides on its own, and only a character cut at the very end is forgiven.
 * Utf8Check must reach the same verdict when the bytes arrive in two pieces.
 */
#include "app/keywords/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(IsUtf8Text, TheWholeTextDecides) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  // Empty and pure ASCII texts count as not UTF-8. A single bad sequence anywhere, even after good
  // ones, makes the whole text not UTF-8.
  const Case cases[] = {
      {"empty", "", false},
      {"ascii", "abc\r\n", false},
      {"utf8_keywords", "\xE8\xAF\x8D\xE4\xB8\x80\r\n\xE8\xAF\x8D\xE4\xBA\x8C\r\n", true},
      {"gbk_keywords", "\xB4\xCA\xD2\xBB\r\n\xB4\xCA\xB6\xFE\r\n", false},
      // 锂电池 in code page 936: a valid three-byte sequence first, then bytes that are not.
      {"gbk_that_starts_like_utf8", "\xEF\xAE\xB5\xE7\xB3\xD8\r\n", false},
      {"gbk_after_utf8", "\xE4\xB8\xAD\r\n\xB4\xCA\xD2\xBB", false},
      {"byte_order_mark_decides", "\xEF\xBB\xBF\xB4\xCA", true},
      {"four_byte", "a\xF0\x9F\x98\x80", true},
      {"two_byte_only", "caf\xC3\xA9 na\xC3\xAFve", true},
      {"bad_continuation", "\xC3\x41\xE4\xB8\xAD", false},
      {"continuation_first", "\x80\xE4\xB8\xAD", false},
      {"five_byte_lead", "\xF8\x88\x80\x80\x80", false},
      {"overlong_two_byte", "\xC0\xAF", false},
      {"overlong_three_byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past_the_last_code_point", "\xF4\x90\x80\x80", false},
      // The end of the file may cut the last character.
      {"three_byte_cut_short", "\xE4\xB8\xAD\xE4\xB8", true},
      {"four_byte_cut_short", "\xF0\x9F\x98", true},
      {"cut_short_before_more", "\xE4\xB8\r\n", false},
      {"late_three_byte", "keyword list\r\n\xE4\xB8\xAD", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.name;
}

TEST(Utf8Check, PiecesDecideAsTheWhole) {
  const std::string text = "\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9";
  // Every split point, 0 and the full length included, must stay valid, so a character left partly
  // read by one Feed has to be completed by the next.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Utf8Check check;
    check.Feed(std::string_view(text).substr(0, cut));
    check.Feed(std::string_view(text).substr(cut));
    EXPECT_TRUE(check.valid()) << cut;
  }
  // A character left incomplete in one piece and followed by a non-continuation byte in the next
  // is caught across the boundary.
  Utf8Check broken;
  broken.Feed("\xE4\xB8");
  broken.Feed("A");
  EXPECT_FALSE(broken.valid());
}

TEST(Utf8BytesToGbk, KeepsCharactersBeyondCodePage936) {
  EXPECT_EQ(Utf8BytesToGbk(""), "");
  EXPECT_EQ(Utf8BytesToGbk("\xE8\xAF\x8D\xE4\xB8\x80\r\n"), "\xB4\xCA\xD2\xBB\r\n");
  // A character beyond the two-byte range comes out in GB18030's four-byte form rather than as a
  // replacement.
  EXPECT_EQ(Utf8BytesToGbk("\xF0\x9F\x98\x80"), "\x94\x39\xFC\x36");
}

}  // namespace
}  // namespace app
