#include "app/query/adaptive_pace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace app {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = AdaptivePace::TimePoint;

// Asks at the pace's own rhythm, every request a page, for `length`.
void PagesFor(AdaptivePace& pace, platform::os::ManualClock& clock, seconds length) {
  const TimePoint end = clock.now() + length;
  while (clock.now() < end) {
    clock.advance(pace.PauseBefore(clock.now()));
    pace.OnRequest(clock.now());
    clock.advance(milliseconds(5));
    pace.OnPage(clock.now());
  }
}

TEST(AdaptivePace, StartsModeratelyAndRaisesItsRateStepByStepWhilePagesCome) {
  platform::os::ManualClock clock;
  AdaptivePace pace(clock.now());
  EXPECT_DOUBLE_EQ(pace.rate(), AdaptivePace::kStartRate);
  EXPECT_EQ(pace.PauseBefore(clock.now()), milliseconds(0));  // nothing asked yet
  pace.OnRequest(clock.now());
  EXPECT_EQ(pace.PauseBefore(clock.now()), milliseconds(2000));
  clock.advance(milliseconds(1500));  // the request itself took part of the interval
  EXPECT_EQ(pace.PauseBefore(clock.now()), milliseconds(500));
  clock.advance(milliseconds(500));
  pace.OnPage(clock.now());

  PagesFor(pace, clock, seconds(20));
  // About kRaisePerSecond more each second: additive, however many pages came.
  EXPECT_NEAR(pace.rate(), AdaptivePace::kStartRate + 22 * AdaptivePace::kRaisePerSecond, 0.1);
  EXPECT_FALSE(pace.ceiling());
  EXPECT_EQ(pace.blocks(), 0);
}

// A block halves the rate and sets a ceiling below the rate blocked; the rate climbs back to
// the ceiling quickly, holds there, and only then probes above it, more slowly than before.
TEST(AdaptivePace, ABlockCutsSharplyThenTheCeilingIsApproachedCarefully) {
  platform::os::ManualClock clock;
  AdaptivePace pace(clock.now());
  PagesFor(pace, clock, seconds(25));
  const double blocked_at = pace.rate();
  pace.OnBlock(clock.now());
  EXPECT_DOUBLE_EQ(pace.rate(), blocked_at * AdaptivePace::kCut);
  ASSERT_TRUE(pace.ceiling());
  EXPECT_DOUBLE_EQ(*pace.ceiling(), blocked_at * AdaptivePace::kBelowBlocked);

  clock.advance(seconds(25));  // the cool-down
  PagesFor(pace, clock, seconds(5));
  EXPECT_DOUBLE_EQ(pace.rate(), *pace.ceiling());  // back at the ceiling within seconds
  PagesFor(pace, clock, AdaptivePace::kHold - seconds(35));
  EXPECT_DOUBLE_EQ(pace.rate(), *pace.ceiling());  // held

  const double held = pace.rate();
  PagesFor(pace, clock, seconds(40));
  const double raise = AdaptivePace::kRaisePerSecond / AdaptivePace::kCarefulDivisor;
  EXPECT_GT(pace.rate(), held);
  EXPECT_NEAR(pace.rate() - held, 40 * raise, 0.1);

  // The probe above the held ceiling is blocked: the ceiling stays, the next hold is longer and
  // the next probe slower still.
  const double ceiling = *pace.ceiling();
  pace.OnBlock(clock.now());
  EXPECT_DOUBLE_EQ(*pace.ceiling(), ceiling);
  clock.advance(seconds(25));
  PagesFor(pace, clock, 2 * AdaptivePace::kHold - seconds(30));
  EXPECT_DOUBLE_EQ(pace.rate(), ceiling);
  PagesFor(pace, clock, seconds(40));
  EXPECT_NEAR(pace.rate() - ceiling, 40 * raise / AdaptivePace::kCarefulDivisor, 0.02);
  // What it ran at for long without a block is what a next run starts near.
  ASSERT_TRUE(pace.SafeRate());
  EXPECT_DOUBLE_EQ(*pace.SafeRate(), ceiling);
}

// A block at or under the ceiling shows the ceiling was too high: it comes down.
TEST(AdaptivePace, ABlockAtTheCeilingLowersIt) {
  platform::os::ManualClock clock;
  AdaptivePace pace(clock.now(), LearnedPace{.rate = 4, .age = std::chrono::hours(1)});
  PagesFor(pace, clock, seconds(10));
  ASSERT_DOUBLE_EQ(pace.rate(), 4);
  pace.OnBlock(clock.now());
  EXPECT_DOUBLE_EQ(*pace.ceiling(), 4 * AdaptivePace::kBelowBlocked);
  EXPECT_DOUBLE_EQ(pace.rate(), 2);
  EXPECT_DOUBLE_EQ(*pace.SafeRate(), 4 * AdaptivePace::kBelowBlocked);
}

// A learned rate starts a run near it while it is fresh, lower once it is a day old, and not
// at all once it is a month old; nothing learned or a bad rate: the moderate start.
TEST(AdaptivePace, ALearnedRateStartsTheRunNearItAndAges) {
  struct Case {
    double learned;
    std::chrono::hours age;
    double start;
    std::optional<double> ceiling;
  };
  const Case cases[] = {
      {5, std::chrono::hours(0), 4.5, 5},
      {5, std::chrono::hours(23), 4.5, 5},
      {5, std::chrono::hours(24), 3, 4},
      {5, std::chrono::hours(24 * 29), 3, 4},
      {5, std::chrono::hours(24 * 30), AdaptivePace::kStartRate, std::nullopt},
      {0.2, std::chrono::hours(48), 0.2, 0.16},  // old but slow: not raised to the start rate
      {0, std::chrono::hours(0), AdaptivePace::kStartRate, std::nullopt},
      {-1, std::chrono::hours(0), AdaptivePace::kStartRate, std::nullopt},
      {1e9, std::chrono::hours(0), AdaptivePace::kMostRate * 0.9, AdaptivePace::kMostRate},
  };
  for (const Case& c : cases) {
    platform::os::ManualClock clock;
    AdaptivePace pace(clock.now(), LearnedPace{.rate = c.learned, .age = c.age});
    EXPECT_DOUBLE_EQ(pace.rate(), c.start) << c.learned << " " << c.age.count();
    EXPECT_EQ(pace.ceiling().has_value(), c.ceiling.has_value()) << c.learned;
    EXPECT_NEAR(pace.ceiling().value_or(0), c.ceiling.value_or(0), 1e-9) << c.learned;
  }
}

// An engine that allows `rate` requests a second with a burst of `burst`, and blocks a request
// over that (a cool-down follows, after which its bucket is full again).
class TokenBucket {
 public:
  TokenBucket(double rate, double burst, TimePoint now)
      : rate_(rate), burst_(burst), tokens_(burst), at_(now) {}
  bool Admit(TimePoint now) {
    tokens_ = std::min(burst_, tokens_ + rate_ * std::chrono::duration<double>(now - at_).count());
    at_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double rate_, burst_, tokens_;
  TimePoint at_;
};

// The whole rule against engines of several limits: most of the limit over the whole run, cool
// -downs included, with few blocks.
TEST(AdaptivePace, FindsMostOfAnEnginesLimitWithFewBlocks) {
  struct Case {
    double rate;
    double burst;
    int requests;
    double least_share;
    int most_blocks;
  };
  const Case cases[] = {
      {5, 5, 2000, 0.8, 3},
      {2, 5, 1000, 0.75, 3},
      {0.5, 3, 400, 0.7, 4},
      {20, 20, 8000, 0.7, 4},  // the climb to a high limit takes its time
  };
  const auto cool_down = seconds(25);
  for (const Case& c : cases) {
    platform::os::ManualClock clock;
    const TimePoint start = clock.now();
    AdaptivePace pace(clock.now());
    TokenBucket engine(c.rate, c.burst, clock.now());
    int blocks = 0;
    for (int done = 0; done < c.requests;) {
      clock.advance(pace.PauseBefore(clock.now()));
      pace.OnRequest(clock.now());
      clock.advance(milliseconds(5));
      if (engine.Admit(clock.now())) {
        pace.OnPage(clock.now());
        ++done;
      } else {
        ++blocks;
        pace.OnBlock(clock.now());
        clock.advance(cool_down);
      }
    }
    const double share =
        c.requests / std::chrono::duration<double>(clock.now() - start).count() / c.rate;
    EXPECT_GE(share, c.least_share) << "limit " << c.rate;
    EXPECT_LE(share, 1.0) << "limit " << c.rate;
    EXPECT_LE(blocks, c.most_blocks) << "limit " << c.rate;
    // What it learned lies under the limit, near it.
    ASSERT_TRUE(pace.SafeRate()) << "limit " << c.rate;
    EXPECT_LE(*pace.SafeRate(), c.rate) << "limit " << c.rate;
    EXPECT_GE(*pace.SafeRate(), 0.85 * c.rate) << "limit " << c.rate;
  }
}

}  // namespace
}  // namespace app
