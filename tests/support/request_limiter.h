#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace test_support {

// How the test server limits its clients, told apart by their address, as an engine does.
struct RequestLimitOptions {
  double rate = 1;   // requests a second an address may keep making
  double burst = 1;  // requests it may make at once after a pause
  // An address that went over is sent to the verification page this long after its last
  // request over the limit; asking again meanwhile goes over again and starts the time anew.
  std::chrono::milliseconds penalty{20'000};
  std::map<std::string, double> rate_of_address{};  // a rate of its own for some addresses
  // Where a client over the limit is sent; requests for it are never limited.
  std::string verification_path = "/static/captcha/tuxing.html";
};

// A token bucket per client address and a penalty time. The clock is the caller's, so a test
// can move it by hand.
class RequestLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RequestLimiter(RequestLimitOptions options);

  // Whether a request of `path` from `address` at `now` is answered as asked; false: send it to
  // the verification page.
  bool Admit(const std::string& address, const std::string& path, Clock::time_point now);
  // Requests sent to the verification page so far.
  int Refused() const;
  const RequestLimitOptions& Options() const { return options_; }

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point filled;
    std::optional<Clock::time_point> penalised_until;
  };

  double RateOf(const std::string& address) const;

  RequestLimitOptions options_;
  mutable std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  int refused_ = 0;
};

}  // namespace test_support
