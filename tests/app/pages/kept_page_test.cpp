// A kept page's file: what goes in comes out, and damaged or cut bytes are an error line, never a
// crash or a page made up.
#include <gtest/gtest.h>
#include <zstd.h>

#include <string>

#include "app/pages/kept_page.h"

namespace app {
namespace {

KeptPage SamplePage() {
  return KeptPage{
      .run = 12,
      .row = 345,
      .engine = "sogou",
      .asked_address = "https://www.sogou.com/web?query=%E8%AF%8D",
      .final_address = "https://www.sogou.com/web?query=%E8%AF%8D&ie=utf8",
      .redirects = {"https://www.sogou.com/web?query=%E8%AF%8D&ie=utf8"},
      .http_status = 200,
      .answered_unix_ms = 1'765'000'000'123,
      .outcome = RowOutcome::zero_results,
      .count = "0",
      .headers = "Content-Type: text/html\r\nSet-Cookie: a=b\r\n",
      // Bytes of every kind: a page may hold NULs and code page 936 text.
      .body = std::string("<html>\xb4\xca\0\xff", 10) + std::string(5000, 'x') + "</html>",
  };
}

TEST(KeptPage, WhatIsEncodedDecodesTheSameAndIsCompressed) {
  const KeptPage page = SamplePage();
  const std::string bytes = EncodeKeptPage(page);
  EXPECT_LT(bytes.size(), page.body.size() / 4) << "a page of repeated text packs small";
  const KeptPageRead read = DecodeKeptPage(bytes);
  ASSERT_TRUE(read.page) << read.error;
  EXPECT_EQ(*read.page, page);
  EXPECT_EQ(read.error, "");
}

// Every way a file can be cut short gives an error, however many bytes are left.
TEST(KeptPage, EveryCutOfAFileIsAnError) {
  const std::string bytes = EncodeKeptPage(SamplePage());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const KeptPageRead read = DecodeKeptPage(std::string_view(bytes).substr(0, size));
    EXPECT_FALSE(read.page) << size;
    EXPECT_NE(read.error, "") << size;
  }
}

std::string WithMagic(std::string_view fields) {
  std::string packed(ZSTD_compressBound(fields.size()), '\0');
  packed.resize(ZSTD_compress(packed.data(), packed.size(), fields.data(), fields.size(), 1));
  return std::string("SHLPAGE\x01", 8) + packed;
}

TEST(KeptPage, DamagedFilesAreNamedAsSuch) {
  std::string flipped = EncodeKeptPage(SamplePage());
  for (std::size_t at = 12; at < flipped.size(); at += 7) flipped[at] ^= 0x5a;
  const std::string whole = EncodeKeptPage(SamplePage());
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"", "not a kept page"},
      {"<html>a page never packed</html>", "not a kept page"},
      {std::string("SHLPAGE\x02", 8) + whole.substr(8), "not a kept page"},
      {std::string("SHLPAGE\x01", 8) + "not zstd at all", "damaged"},
      {flipped, "damaged"},
      // A whole frame whose fields stop midway, or go on past the last one.
      {WithMagic(std::string(8, '\x01')), "its fields do not add up"},
      {WithMagic(std::string(8, '\0') + std::string(8, '\0') +
                 std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)),
       "its fields do not add up"},
  };
  for (const Case& c : cases) {
    const KeptPageRead read = DecodeKeptPage(c.bytes);
    EXPECT_FALSE(read.page) << c.error;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

TEST(KeptPage, AFieldOutOfRangeIsDamage) {
  KeptPage page = SamplePage();
  page.row = 0;
  EXPECT_NE(DecodeKeptPage(EncodeKeptPage(page)).error.find("out of range"), std::string::npos);
  page = SamplePage();
  page.engine.clear();
  EXPECT_NE(DecodeKeptPage(EncodeKeptPage(page)).error.find("out of range"), std::string::npos);
}

}  // namespace
}  // namespace app
