// The table-driven traditional-to-simplified mapping (the builds without ICU) against the
// ICU-based one, on whole texts: the table takes each character by itself, which holds only if
// the ICU rules never look at a character's neighbours.

#include "platform/text/table_chinese_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/chinese_script.h"

namespace platform::text {
namespace {

TEST(TableChineseScript, MapsKnownCharacters) {
  EXPECT_EQ(table::TraditionalToSimplified(u"電池 鋰電池 abc"), u"电池 锂电池 abc");
  EXPECT_EQ(table::TraditionalToSimplified(u""), u"");
}

TEST(TableChineseScript, MapsRandomTextsAsIcuDoes) {
  // Chinese of every block, characters from the supplementary planes, lone surrogates, ASCII.
  std::vector<char32_t> pool;
  for (char32_t c = 0x3000; c < 0xA000; ++c) pool.push_back(c);
  for (char32_t c = 0xF900; c < 0xFB00; ++c) pool.push_back(c);
  for (char32_t c = 0x20000; c < 0x2A6E0; c += 7) pool.push_back(c);
  for (char32_t c : {U'a', U' ', U'\n', U'1', char32_t{0xD800}, char32_t{0xDC00}}) {
    pool.push_back(c);
  }
  std::mt19937 random(51);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    for (int i = 0; i < 500; ++i) {
      const char32_t c = pool[pick(random)];
      if (c < 0x10000) {
        text.push_back(static_cast<char16_t>(c));
      } else {
        text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      }
    }
    ASSERT_EQ(table::TraditionalToSimplified(text), TraditionalToSimplified(text))
        << "round " << round;
  }
}

}  // namespace
}  // namespace platform::text
