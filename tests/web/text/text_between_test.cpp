/*
 * Table tests for FindText, TextBetween and TextBefore. Every FindText case is compared with
 * std::string_view::find, including empty parts, offsets at and past the end, and embedded zero
 * bytes. A long page full of the marker's first byte checks that the real marker is still found
 * only where it was appended. TextBetween and TextBefore take a one-based start position and give
 * an empty string when a marker is missing. TextBefore also takes an optional case-insensitive
 * flag.
 */
#include "web/text_between.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace web {
namespace {

struct FindCase {
  std::string text, part;
  std::size_t from;
};

// Case {"abc", "", 3} gives 3, while {"abc", "", 4} gives npos, just as string_view::find does.
TEST(FindText, AnswersAsStringViewFindDoes) {
  const FindCase cases[] = {
      {"abcabc", "bc", 0},
      {"abcabc", "bc", 2},
      {"abcabc", "bc", 5},
      {"abcabc", "abcabc", 0},
      {"abcabc", "abcabcd", 0},
      {"abc", "", 0},
      {"abc", "", 3},
      {"abc", "", 4},
      {"abc", "c", 3},
      {"", "", 0},
      {"", "a", 0},
      {"aaab", "aab", 0},
      {std::string("x\0y\0z", 5), std::string("\0z", 2), 0},
      {"\xB0\xD9\xB6\xC8", "\xB6\xC8", 1},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(c.text, c.part, c.from), std::string_view(c.text).find(c.part, c.from))
        << c.text << " for " << c.part << " from " << c.from;
  }
}

// The filler is repeated 7-byte units up to at least 100000 bytes. Each unit holds two 0xE7 bytes
// that start a partial match but never a full one.
TEST(FindText, FindsAMarkerPastAPageFullOfItsFirstBytes) {
  // Every character of the filler starts with the marker's first byte (0xE7).
  std::string page;
  while (page.size() < 100'000) page += "\xE7\x9B\xB8\xE7\xBD\x91 ";
  const std::string marker = "\xE7\x99\xBE\xE5\xBA\xA6\xE5\xAE\x89\xE5\x85\xA8";  // 百度安全
  EXPECT_EQ(FindText(page, marker), std::string_view::npos);
  // at is the page size before the marker is appended, so it is where the marker must be found.
  const std::size_t at = page.size();
  page += marker + "</p>";
  EXPECT_EQ(FindText(page, marker), at);
  // Starting one byte past the only match finds nothing.
  EXPECT_EQ(FindText(page, marker, at + 1), std::string_view::npos);
}

struct BetweenCase {
  std::string text, startMarker, endMarker;
  std::optional<int> startPosition;
  std::string expected;
};

// The position is one-based, and a missing position counts as 1; for "[one][two]", position 6 is
// index 5, the second "[".
TEST(TextBetween, CutsBetweenTheFirstMarkersAtOrAfterThePosition) {
  const BetweenCase cases[] = {
      {"a[b]c", "[", "]", {}, "b"},
      {"a[]c", "[", "]", {}, ""},
      {"a[bc", "[", "]", {}, ""},
      {"", "[", "]", {}, ""},
      {"abc", "[", "]", {}, ""},
      {"x]a[b]c", "[", "]", {}, "b"},  // the end marker is searched after the start
      {"[one][two]", "[", "]", {}, "one"},
      {"[one][two]", "[", "]", 2, "two"},  // position 2 skips the first "["
      {"[one][two]", "[", "]", 6, "two"},  // position 6 is the second "[" itself
      {"[one][two]", "[", "]", 0, "one"},  // below 1 counts as 1
      {"[one][two]", "[", "]", -5, "one"},
      {"[one]", "[", "]", 99, ""},  // beyond the end
      {"title[\xB1\xEA\xCC\xE2]rest", "title[", "]", {}, "\xB1\xEA\xCC\xE2"},
      {"<b>12,300</b>", "<b>", "</b>", {}, "12,300"},
      {"abab", "ab", "ab", {}, ""},  // end marker right after the start marker
      {"aXbXc", "X", "X", {}, "b"},
  };
  for (const BetweenCase& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, c.startPosition), c.expected)
        << c.text << " from " << c.startMarker << " to " << c.endMarker;
  }
}

// The lowercase "a[" does not match "A[", so no start marker is found and the result is empty.
TEST(TextBetween, IsCaseSensitive) {
  EXPECT_EQ(TextBetween("A[b]c", "a[", "]"), "");
}

struct BeforeCase {
  std::string text, marker;
  std::optional<int> startPosition;
  // A missing ignoreCase behaves as false, as the "; httponly" cases show.
  std::optional<bool> ignoreCase;
  std::string expected;
};

// In "a=b=c" from position 3, the search starts at index 2 and finds "=" at 3, but the text is cut
// from index 0, giving "a=b". A position past the end gives an empty string.
TEST(TextBefore, GivesTheTextFromTheFirstByteUpToTheMatch) {
  const BeforeCase cases[] = {
      {"key=value", "=", {}, {}, "key"},
      {"key=value", ";", {}, {}, ""},
      {"=value", "=", {}, {}, ""},
      {"a=b=c", "=", 3, {}, "a=b"},  // the search starts at 3, the cut at 1
      {"Path; HttpOnly", "; httponly", {}, true, "Path"},
      {"Path; HttpOnly", "; httponly", {}, false, ""},
      {"Path; HttpOnly", "; httponly", {}, std::nullopt, ""},
      {"abc", "c", 10, true, ""},
  };
  for (const BeforeCase& c : cases) {
    EXPECT_EQ(TextBefore(c.text, c.marker, c.startPosition, c.ignoreCase), c.expected)
        << c.text << " before " << c.marker;
  }
}

}  // namespace
}  // namespace web
