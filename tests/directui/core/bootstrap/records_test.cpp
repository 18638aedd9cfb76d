/*
 * Checks three low-level helpers: reading a four-float rectangle out of raw memory, copying a byte
 * buffer into a target under an optional count, and allocating and releasing zero-filled raw
 * blocks. Each test calls the helper directly and compares whole values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "directui/core/base/raw_memory.h"
#include "directui/core/base/rect_f.h"

namespace directui {
namespace {

TEST(RectFTest, ReadRectFCopiesSixteenBytesAndOwnsTheCopy) {
  std::array<float, 5> memory = {1.5f, -2.0f, 30.25f, 40.0f, 99.0f};
  RectF copy = ReadRectF(memory.data());
  // Changing the source after the read shows the result holds its own values; the fifth float, 99,
  // must not appear in it either.
  memory[0] = 7.0f;
  EXPECT_EQ(copy, (RectF{1.5f, -2.0f, 30.25f, 40.0f}));
  EXPECT_EQ(ReadRectF(nullptr), RectF{});
  EXPECT_EQ(MakeRectF(-3, 4, 383, 343), (RectF{-3.0f, 4.0f, 383.0f, 343.0f}));
}

TEST(RawMemoryTest, CopyBytesToHonoursOnlyACountInsideTheBuffer) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
  struct Case {
    const char* name;
    std::optional<std::size_t> count;
    std::vector<std::uint8_t> expected;
  };
  // The target starts as five 0xEE bytes, so an 0xEE left in place marks a byte the copy did not
  // touch; a count of 0 or one past the four-byte source copies all four.
  const Case cases[] = {
      {"no count", std::nullopt, {1, 2, 3, 4, 0xEE}},
      {"count 0 copies all", 0, {1, 2, 3, 4, 0xEE}},
      {"count inside", 2, {1, 2, 0xEE, 0xEE, 0xEE}},
      {"count equal to the length", 4, {1, 2, 3, 4, 0xEE}},
      {"count beyond the length", 9, {1, 2, 3, 4, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> target(5, 0xEE);
    CopyBytesTo(target.data(), bytes, c.count);
    EXPECT_EQ(target, c.expected);
  }
  CopyBytesTo(nullptr, bytes);  // nothing happens
}

TEST(RawMemoryTest, RawBlocksAreZeroFilledAndFreedEmpty) {
  RawBlock block = RawAlloc(340);
  ASSERT_FALSE(block.empty());
  ASSERT_EQ(block.size(), 340u);
  for (std::uint8_t b : block.bytes()) ASSERT_EQ(b, 0);
  std::memset(block.data(), 0xAB, block.size());
  RawFree(block);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(block.size(), 0u);
  // A zero-byte request gives an empty block.
  EXPECT_TRUE(RawAlloc(0).empty());
}

}  // namespace
}  // namespace directui
