#include "app/query/run_pacing.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using std::chrono::milliseconds;

// Cool-downs at the extremes of their jitter and at its middle: the first, doubling, then held
// at four times the first.
TEST(RunPacing, CoolDownsDoubleToFourTimesTheFirstWithinTheirJitter) {
  struct Case {
    double draw;
    std::vector<std::int64_t> cool_downs_ms;
  };
  const Case cases[] = {
      {0.0, {80'000, 160'000, 320'000, 320'000, 320'000}},
      {0.5, {100'000, 200'000, 400'000, 400'000, 400'000}},
      {0.999999, {120'000, 240'000, 480'000, 480'000, 480'000}},
  };
  for (const Case& c : cases) {
    RunPacing pacing({.cooldown_s = 100, .max_blocks = 9}, [&] { return c.draw; });
    for (std::size_t i = 0; i < c.cool_downs_ms.size(); ++i) {
      EXPECT_EQ(pacing.OnBlock(), static_cast<int>(i + 1));
      EXPECT_EQ(pacing.CoolDown().count(), c.cool_downs_ms[i]) << c.draw << " block " << i + 1;
    }
  }
}

// Settings handed to a run past their bounds (not through the file, the flags or the form,
// which refuse them) wait at most the bounds, and no deadline wraps round past the clock's end.
TEST(RunPacing, WaitsPastTheirBoundsAreTakenAtTheBounds) {
  RunPacing pacing({.cooldown_s = 12e9, .delay = {.low_s = 1e12, .high_s = 1e12}},
                   [] { return 0.5; });
  EXPECT_EQ(pacing.NextPause(), std::chrono::hours(1));
  pacing.OnBlock();
  EXPECT_EQ(pacing.CoolDown(), std::chrono::hours(24));

  using TimePoint = platform::os::Clock::TimePoint;
  const TimePoint now = std::chrono::seconds(5);
  EXPECT_EQ(DeadlineAfter(now, std::chrono::hours(24)), now + std::chrono::hours(24));
  EXPECT_EQ(DeadlineAfter(now, milliseconds::max()), TimePoint::max());
  EXPECT_EQ(DeadlineAfter(now, milliseconds(-5)), now);
}

// A page ends a row of blocks; the halt comes after the most blocks in a row.
TEST(RunPacing, HaltsAfterTheMostBlocksInARow) {
  RunPacing pacing({.max_blocks = 3}, [] { return 0.5; });
  pacing.OnBlock();
  pacing.OnBlock();
  EXPECT_FALSE(pacing.ShouldHalt());
  pacing.OnPage();
  pacing.OnBlock();
  pacing.OnBlock();
  EXPECT_FALSE(pacing.ShouldHalt());
  pacing.OnBlock();
  EXPECT_TRUE(pacing.ShouldHalt());
}

// The pause: drawn from the range, raised to 2 s by a block and doubled by each further one up
// to 30 s, halved by every 20 rows with a page until the configured delay is back.
TEST(RunPacing, APauseRisesAfterABlockAndRelaxesWithPages) {
  double draw = 0;
  RunPacing pacing({.delay = {.low_s = 0.5, .high_s = 1.5}}, [&] { return draw; });
  EXPECT_EQ(pacing.NextPause(), milliseconds(500));
  draw = 0.75;
  EXPECT_EQ(pacing.NextPause(), milliseconds(1250));
  pacing.OnBlock();
  EXPECT_EQ(pacing.NextPause(), milliseconds(2000));
  for (int block = 0; block < 5; ++block) pacing.OnBlock();
  EXPECT_EQ(pacing.NextPause(), milliseconds(30'000)) << "2, 4, 8, 16, 30, 30";
  const std::int64_t relaxed[] = {15'000, 7'500, 3'750, 1'875, 1'250};
  for (const std::int64_t expected : relaxed) {
    for (int page = 0; page < 19; ++page) pacing.OnPage();
    EXPECT_GT(pacing.NextPause().count(), expected) << "not before the 20th page";
    pacing.OnPage();
    EXPECT_EQ(pacing.NextPause().count(), expected);
  }
  EXPECT_EQ(pacing.raised_pause_s(), 0) << "below 1 s the raise is gone";
}

}  // namespace
}  // namespace app
