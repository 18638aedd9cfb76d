/*
 * Decides, per client address, whether the test server answers a request, using a token bucket and
 * a penalty window. The bucket refills at the address's own rate or the default rate, up to the
 * burst. Each refused request restarts the penalty window. Admit does the whole check under one
 * mutex, and Refused reads the count under the same mutex.
 */
#include "support/request_limiter.h"

#include <algorithm>

namespace test_support {

RequestLimiter::RequestLimiter(RequestLimitOptions options) : options_(std::move(options)) {}

// An address listed in rate_of_address uses its own rate; any other address uses the default rate.
double RequestLimiter::RateOf(const std::string& address) const {
  const auto own = options_.rate_of_address.find(address);
  return own != options_.rate_of_address.end() ? own->second : options_.rate;
}

bool RequestLimiter::Admit(const std::string& address, const std::string& path,
                           Clock::time_point now) {
  if (path == options_.verification_path) return true;
  std::lock_guard lock(mutex_);
  // The first request from an address gets a full bucket of burst tokens, stamped at that
  // request's time.
  auto [found, first] = buckets_.try_emplace(address);
  Bucket& bucket = found->second;
  if (first) {
    bucket.tokens = options_.burst;
    bucket.filled = now;
  }
  // Refilling happens only when time has moved forward. For example, with rate 2, 0.5 s after the
  // last stamp and 0 tokens, the bucket holds 1 token, capped at burst.
  if (now > bucket.filled) {
    const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
    bucket.tokens = std::min(options_.burst, bucket.tokens + seconds * RateOf(address));
    bucket.filled = now;
  }
  // A live penalty refuses even a full bucket. Refusals spend no token, so tokens keep accruing
  // while the penalty lasts.
  const bool penalised = bucket.penalised_until && now < *bucket.penalised_until;
  if (!penalised && bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return true;
  }
  // Over the limit, or asking while still penalised: the time starts again from this request.
  bucket.penalised_until = now + options_.penalty;
  ++refused_;
  return false;
}

int RequestLimiter::Refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

}  // namespace test_support
