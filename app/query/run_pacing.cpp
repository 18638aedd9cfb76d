/*
 * Implements RunPacing: the pause before each request, the cool-down after a block and the halt
 * test. With a fixed delay the pause is drawn from the delay range and raised after blocks until
 * pages relax it. With "auto", an AdaptivePace gives the pause, and its safe rate is written to
 * the PaceMemory at most every kKeepInterval, and unconditionally on destruction. DeadlineAfter
 * clamps waits to the clock's end.
 */
#include "app/query/run_pacing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace app {
namespace {

// Seconds from 0 to `most`; what is not a number is none.
double Bounded(double seconds, double most) {
  // A NaN or negative value fails the comparison and gives 0; Bounded(90000, 86400) gives 86400.
  return seconds >= 0 ? std::min(seconds, most) : 0;
}

}  // namespace

RunPacing::RunPacing(const QuerySettings& settings, std::function<double()> uniform,
                     AutoPaceOptions automatic)
    : cooldown_s_(Bounded(settings.cooldown_s, kMostCooldownS)),
      max_blocks_(settings.max_blocks),
      delay_{.low_s = Bounded(settings.delay.low_s, kMostDelayS),
             .high_s = Bounded(settings.delay.high_s, kMostDelayS)},
      uniform_(std::move(uniform)),
      auto_(std::move(automatic)) {
  if (!uniform_) {
    // The engine sits behind a shared_ptr, so every copy of this function draws from one sequence.
    uniform_ = [engine = std::make_shared<std::mt19937_64>(std::random_device{}())] {
      return std::uniform_real_distribution<double>(0, 1)(*engine);
    };
  }
  if (settings.delay.automatic) {
    std::optional<LearnedPace> learned;
    if (auto_.memory) learned = auto_.memory->Recall(auto_.engine, auto_.egress);
    adaptive_.emplace(Now(), learned);
  }
}

RunPacing::~RunPacing() {
  // Keeps the learned rate even if kKeepInterval has not passed since the last keep.
  Keep(true);
}

platform::os::Clock::TimePoint RunPacing::Now() const {
  return auto_.clock != nullptr ? auto_.clock->now() : platform::os::Clock::TimePoint{};
}

void RunPacing::Keep(bool now_or_never) {
  if (!adaptive_ || !auto_.memory) return;
  const std::optional<double> rate = adaptive_->SafeRate();
  // Nothing is written when no safe rate is known yet or it equals the last one kept.
  if (!rate || rate == kept_rate_) return;
  const auto now = Now();
  if (!now_or_never && kept_at_ && now - *kept_at_ < kKeepInterval) return;
  kept_at_ = now;
  kept_rate_ = rate;
  auto_.memory->Keep(auto_.engine, auto_.egress, *rate);
}

void RunPacing::OnRequest() {
  if (adaptive_) adaptive_->OnRequest(Now());
}

std::optional<int> RunPacing::PaceToShow() {
  if (!adaptive_) return std::nullopt;
  // The rate is per second: 0.7 gives 42 rows a minute.
  const int per_minute = static_cast<int>(std::lround(adaptive_->rate() * 60));
  const auto now = Now();
  // A cut is news at once; a climb is shown now and then.
  const bool cut = shown_per_minute_ && per_minute < *shown_per_minute_;
  // Before anything is shown, shown_per_minute_ is empty, so the first pace always passes.
  if (per_minute == shown_per_minute_ || (!cut && shown_at_ && now - *shown_at_ < kShowInterval)) {
    return std::nullopt;
  }
  shown_per_minute_ = per_minute;
  shown_at_ = now;
  return per_minute;
}

RunPacing::Duration RunPacing::Seconds(double s) {
  // Rounds to whole milliseconds and treats negatives as 0: 1.2345 s gives 1235 ms.
  return Duration(static_cast<std::int64_t>(std::llround(std::max(0.0, s) * 1000)));
}

RunPacing::Duration RunPacing::NextPause() {
  if (adaptive_) return adaptive_->PauseBefore(Now());
  double pause = delay_.low_s;
  // Low 2 s, high 5 s and a draw of 0.5 give 3.5 s, then the raise applies as a floor.
  if (delay_.high_s > delay_.low_s) pause += (delay_.high_s - delay_.low_s) * uniform_();
  return Seconds(std::max(pause, raised_s_));
}

int RunPacing::OnBlock(std::optional<std::chrono::seconds> retry_after) {
  ++blocks_in_row_;
  retry_after_ = retry_after;
  pages_since_change_ = 0;
  if (adaptive_) {
    adaptive_->OnBlock(Now());
    Keep(false);
    return blocks_in_row_;
  }
  // Successive blocks raise the pause 2, 4, 8, 16, then 30 s.
  raised_s_ = raised_s_ == 0 ? kFirstRaisedPauseS : std::min(kMostRaisedPauseS, raised_s_ * 2);
  return blocks_in_row_;
}

RunPacing::Duration RunPacing::CoolDown() {
  // Blocks in a row 1, 2, 3 give factors 1, 2, 4, and 4 after that; the jitter lies between 0.8
  // and 1.2.
  const double factor =
      std::min(kMostCoolDownFactor, std::pow(2.0, std::max(0, blocks_in_row_ - 1)));
  const double jitter = 1 + kJitter * (2 * uniform_() - 1);
  const Duration cool_down = Seconds(cooldown_s_ * factor * jitter);
  if (retry_after_) return std::max<Duration>(cool_down, *retry_after_);
  return cool_down;
}

void RunPacing::OnPage() {
  blocks_in_row_ = 0;
  if (adaptive_) {
    adaptive_->OnPage(Now());
    Keep(false);
  }
  // A block resets the counter, so the relaxing takes 20 pages with no block between.
  if (raised_s_ == 0 || ++pages_since_change_ < kPagesToRelax) return;
  pages_since_change_ = 0;
  raised_s_ /= 2;
  // Halving goes 2, 1, 0.5, and then drops to 0.
  if (raised_s_ < 1) raised_s_ = 0;
}

platform::os::Clock::TimePoint DeadlineAfter(platform::os::Clock::TimePoint now,
                                             std::chrono::milliseconds length) {
  using TimePoint = platform::os::Clock::TimePoint;
  if (length <= std::chrono::milliseconds(0)) return now;
  // Measuring from at least zero keeps the subtraction from overflowing for a negative now.
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
      TimePoint::max() - std::max(now, TimePoint::zero()));
  return length >= room ? TimePoint::max() : now + length;
}

}  // namespace app
