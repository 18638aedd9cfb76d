/*
 * Tests the helpers that compare a count with the previous run's. ChangeText gives the signed
 * difference with thousands separators and a U+2212 minus, or "新" when only the new count exists.
 * CountedNumber yields a number for count_read digits and for zero_results, and none for the other
 * tested outcomes. FellBeyond flags a fall strictly larger than a percentage. JsonlLine, given the
 * change option, keys each engine's previous count and change by its name.
 */
#include "app/journal/count_change.h"

#include <optional>

#include <gtest/gtest.h>

#include "app/keywords/export_jsonl.h"

namespace app {
namespace {

TEST(CountChange, SaysHowACountMovedSinceThePreviousOne) {
  struct Case {
    std::optional<std::int64_t> previous, now;
    const char* text;
  };
  // For example, 2000 to 1944 gives −56, 999 to 1000 gives "+1", and an equal count or a missing
  // new count gives "".
  const Case cases[] = {
      {1000, 2234, "+1,234"},     {2000, 1944, "\u221256"}, {300, 300, ""},
      {std::nullopt, 77, "新"},   {5, std::nullopt, ""},    {std::nullopt, std::nullopt, ""},
      {0, 1234567, "+1,234,567"}, {832, 0, "\u2212832"},    {999, 1000, "+1"},
      {1, 1000001, "+1,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeText(c.previous, c.now), c.text) << c.text;
  }
}

TEST(CountChange, OnlyCountsAndTruePagesOfNothingAreNumbers) {
  // Malformed digits or an empty count_read text give no number, while zero_results counts as 0
  // even with empty text.
  EXPECT_EQ(CountedNumber(RowOutcome::count_read, "1234"), 1234);
  EXPECT_EQ(CountedNumber(RowOutcome::zero_results, "0"), 0);
  EXPECT_EQ(CountedNumber(RowOutcome::zero_results, ""), 0);
  EXPECT_EQ(CountedNumber(RowOutcome::count_read, "12a"), std::nullopt);
  EXPECT_EQ(CountedNumber(RowOutcome::count_read, ""), std::nullopt);
  EXPECT_EQ(CountedNumber(RowOutcome::no_count_marker, ""), std::nullopt);
  EXPECT_EQ(CountedNumber(RowOutcome::blocked, "5"), std::nullopt);
}

TEST(CountChange, AFallCountsWhenItIsMoreThanThePercentage) {
  EXPECT_TRUE(FellBeyond(832, 3, 50));
  // 1000 to 500 is a fall of exactly 50%, which is not more than 50. 1000 to 499 falls 50.1%.
  EXPECT_FALSE(FellBeyond(1000, 500, 50)) << "exactly half is not more than half";
  EXPECT_TRUE(FellBeyond(1000, 499, 50));
  EXPECT_FALSE(FellBeyond(1000, 1500, 50));
  EXPECT_FALSE(FellBeyond(std::nullopt, 0, 50));
  EXPECT_FALSE(FellBeyond(1000, std::nullopt, 50));
  // A count that was already 0 cannot fall.
  EXPECT_FALSE(FellBeyond(0, 0, 50));
  // 5 to 0 is a 100% fall, which is above a fractional limit just under 100, so the percentage is
  // compared as a real number.
  EXPECT_TRUE(FellBeyond(5, 0, 100 - 1e-9));
}

// With several engines each engine's previous count and change are keyed by its name.
TEST(CountChange, JsonLinesOfSeveralEnginesKeyEachChangeByEngine) {
  const ExportEngine engines[] = {{.name = "baidu", .title = "百度"},
                                  {.name = "sogou", .title = "搜狗"}};
  const ExportRow row{.id = "1",
                      .keyword = "kw",
                      .count = "120",
                      .outcome = RowOutcome::count_read,
                      .more = {{.count = "", .outcome = RowOutcome::blocked, .previous = 9}},
                      .previous = 100};
  // The second engine's entry in .more is blocked with an empty count, so its count and change are
  // null while its previous 9 is still written.
  const std::string line = JsonlLine(row, engines, {.change = true});
  EXPECT_NE(line.find(R"("counts":{"baidu":120,"sogou":null},"previous":{"baidu":100,"sogou":9},)"
                      R"("changes":{"baidu":20,"sogou":null},"statuses")"),
            std::string::npos)
      << line;
  // Without the change option, no "previous" key appears at all.
  EXPECT_EQ(JsonlLine(row, engines).find("previous"), std::string::npos);
}

}  // namespace
}  // namespace app
