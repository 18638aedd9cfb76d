#include "app/query/adaptive_pace.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using Seconds = std::chrono::duration<double>;

double SecondsOf(platform::os::Clock::Duration length) {
  return std::chrono::duration_cast<Seconds>(length).count();
}

}  // namespace

std::optional<double> AdaptivePace::StartRateFrom(const LearnedPace& learned) {
  if (!(learned.rate > 0) || learned.age >= kForget) return std::nullopt;
  const double rate = std::min(learned.rate, kMostRate);
  if (learned.age < kFresh) return std::max(kLeastRate, rate * kFreshStart);
  return std::max(std::min(kStartRate, rate), rate * kAgedStart);
}

AdaptivePace::AdaptivePace(TimePoint now, std::optional<LearnedPace> learned) : climbed_at_(now) {
  if (learned) {
    if (const std::optional<double> start = StartRateFrom(*learned)) {
      const double rate = std::min(learned->rate, kMostRate);
      const bool fresh = learned->age < kFresh;
      rate_ = *start;
      // A fresh rate held last time: go straight back to it, then probe above it carefully. An
      // old one: the engine may have changed its mind meanwhile, so the ceiling is lower.
      ceiling_ = fresh ? rate : rate * kBelowBlocked;
      blocks_ = 1;
      hold_until_ = now + kHold;
    }
  }
}

std::optional<double> AdaptivePace::ceiling() const {
  if (ceiling_ > 0) return ceiling_;
  return std::nullopt;
}

std::optional<double> AdaptivePace::SafeRate() const {
  if (proven_ > 0) return ceiling_ > 0 ? std::min(proven_, ceiling_) : proven_;
  if (ceiling_ > 0) return ceiling_;
  return std::nullopt;
}

std::chrono::milliseconds AdaptivePace::PauseBefore(TimePoint now) {
  if (!last_request_) return std::chrono::milliseconds(0);
  const TimePoint due = *last_request_ + std::chrono::duration_cast<platform::os::Clock::Duration>(
                                             Seconds(1 / rate_));
  if (due <= now) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

void AdaptivePace::OnRequest(TimePoint now) {
  last_request_ = now;
}

void AdaptivePace::NoteProven(TimePoint now) {
  while (!noted_.empty() && now - noted_.front().at >= kProven) {
    proven_ = std::max(proven_, noted_.front().rate);
    noted_.pop_front();
  }
  if (noted_.empty() || now - noted_.back().at >= kNoteEvery) {
    noted_.push_back(Noted{.at = now, .rate = rate_});
  }
}

void AdaptivePace::Climb(TimePoint now) {
  // A long gap (a cool-down, an outage) is no time the rate was tried at.
  const double most_gap = std::max(2.0, 2 / rate_);
  const double elapsed = std::clamp(SecondsOf(now - climbed_at_), 0.0, most_gap);
  climbed_at_ = now;
  if (ceiling_ == 0) {
    rate_ += kRaisePerSecond * elapsed;
  } else if (rate_ < ceiling_) {
    rate_ = std::min(ceiling_, rate_ + kRecoverPerSecond * elapsed);
  } else if (now >= hold_until_) {
    rate_ += kRaisePerSecond / std::pow(kCarefulDivisor, blocks_) * elapsed;
  }
  rate_ = std::min(rate_, kMostRate);
}

void AdaptivePace::OnPage(TimePoint now) {
  NoteProven(now);
  Climb(now);
}

void AdaptivePace::OnBlock(TimePoint now) {
  ++blocks_;
  // A probe above a ceiling that held was too much; a block at or under the ceiling shows the
  // ceiling itself was too high.
  if (ceiling_ == 0 || rate_ <= ceiling_) ceiling_ = std::max(kLeastRate, rate_ * kBelowBlocked);
  proven_ = std::min(proven_, ceiling_);
  rate_ = std::max(kLeastRate, rate_ * kCut);
  const int doublings = std::min(blocks_ - 1, 6);
  hold_until_ = now + kHold * (1 << doublings);
  climbed_at_ = now;
  noted_.clear();
}

}  // namespace app
