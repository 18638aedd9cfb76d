#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "platform/os/clock.h"

namespace app {

// A rate an egress ran at without a block in an earlier run, and how long ago that was.
struct LearnedPace {
  double rate = 0;  // requests a second
  std::chrono::seconds age{};
};

// The pace of one egress against one engine when the delay is "auto": the rate it asks at,
// found by itself. An engine says nothing before it blocks, so the rate has to be felt out:
//
// - it starts at a moderate kStartRate (or near a rate learned in an earlier run) and, while
//   pages come, raises the rate by kRaisePerSecond each second (additive increase);
// - a block cuts the rate to kCut of it (multiplicative decrease) and sets a ceiling below the
//   rate that was blocked (kBelowBlocked of it, or of the ceiling when the ceiling itself was
//   blocked); a ceiling that held for a while before a probe above it was blocked stays;
// - below the ceiling the rate climbs back quickly (kRecoverPerSecond each second); at the
//   ceiling it holds for kHold (doubled with each block), then probes above it more slowly
//   than before (the raise divided by kCarefulDivisor for each block).
//
// The rate is what it reports to be learned: the highest rate that held for kProven without a
// block (or the ceiling). Pure: the caller's clock says when.
class AdaptivePace {
 public:
  using TimePoint = platform::os::Clock::TimePoint;

  AdaptivePace(TimePoint now, std::optional<LearnedPace> learned = std::nullopt);

  // How long from `now` until the next request may start: one request per 1 / rate, counted
  // from the start of the one before.
  std::chrono::milliseconds PauseBefore(TimePoint now);
  // A request starts now.
  void OnRequest(TimePoint now);
  // A page came; the rate climbs.
  void OnPage(TimePoint now);
  // A block (or a 429) came; the rate is cut.
  void OnBlock(TimePoint now);

  double rate() const { return rate_; }
  // None until a ceiling is known.
  std::optional<double> ceiling() const;
  int blocks() const { return blocks_; }
  // The rate worth keeping for the next run; none before anything held.
  std::optional<double> SafeRate() const;

  // The learned rate a run starts at: kFreshStart of it within a day, kAgedStart of it after
  // that (but not below kStartRate), forgotten after kForget.
  static std::optional<double> StartRateFrom(const LearnedPace& learned);

  static constexpr double kStartRate = 0.5;  // one request in two seconds
  static constexpr double kLeastRate = 1.0 / 60;
  static constexpr double kMostRate = 50;
  static constexpr double kRaisePerSecond = 0.1;
  static constexpr double kRecoverPerSecond = 0.5;
  static constexpr double kCut = 0.5;
  static constexpr double kBelowBlocked = 0.8;
  static constexpr double kCarefulDivisor = 8;
  static constexpr std::chrono::seconds kHold{120};
  static constexpr std::chrono::seconds kProven{30};
  static constexpr std::chrono::seconds kNoteEvery{5};
  static constexpr double kFreshStart = 0.9;
  static constexpr double kAgedStart = 0.6;
  static constexpr std::chrono::hours kFresh{24};
  static constexpr std::chrono::hours kForget{24 * 30};

 private:
  void Climb(TimePoint now);
  void NoteProven(TimePoint now);

  double rate_ = kStartRate;
  double ceiling_ = 0;  // 0: none known
  int blocks_ = 0;      // blocks so far; each makes the probes above the ceiling more careful
  TimePoint climbed_at_;
  TimePoint hold_until_{};
  std::optional<TimePoint> last_request_;
  // The rate now and then since the last block: between blocks it only rises, so a rate noted
  // kProven ago has held since.
  struct Noted {
    TimePoint at;
    double rate;
  };
  std::deque<Noted> noted_;
  double proven_ = 0;
};

}  // namespace app
