#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Name lookups of hosts ending in ".hang.test" wait, in whatever thread makes them, until the
// gate opens; then they find nothing. Other names are looked up as usual. A program that links
// this replaces the system's getaddrinfo with one that knows the gate.
//
// One gate per test: it opens at the latest when it is destroyed, so no lookup outlives it.
class HangingLookups {
 public:
  HangingLookups();
  ~HangingLookups();
  HangingLookups(const HangingLookups&) = delete;
  HangingLookups& operator=(const HangingLookups&) = delete;

  // Until a lookup of a hanging name has begun; false after `limit`.
  bool WaitUntilEntered(std::chrono::seconds limit = std::chrono::seconds(30));
  // Opens the gate once `done` holds, or after `limit` at the latest so that a test that fails
  // does not hang. Answers whether `done` held while the gate was still shut.
  bool OpenWhen(const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(30));
  void Open();
  bool IsOpen() const;
  // Lookups of hanging names that have begun, and that have ended, since the gate was made.
  int Entered() const;
  int Left() const;
};

}  // namespace test_support
