/*
 * Lets tests hold name lookups open: the program's getaddrinfo is replaced so that names ending in
 * ".hang.test" block on one process-wide gate until it is opened, then fail with EAI_NONAME. Every
 * other name is passed to the next getaddrinfo in symbol search order. A HangingLookups object
 * shuts the gate and resets the counts when made, and opens it when destroyed. Blocked lookups
 * count themselves in and out under the gate's mutex and signal its condition variable, which
 * WaitUntilEntered waits on and Open signals.
 */
#include "support/hanging_lookups.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace test_support {
namespace {

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int entered = 0;
  int left = 0;
};

Gate& TheGate() {
  static Gate* gate = new Gate();  // lookups may still run while the program exits
  return *gate;
}

bool IsHanging(const char* node) {
  return node != nullptr && std::string_view(node).ends_with(".hang.test");
}

}  // namespace

HangingLookups::HangingLookups() {
  std::lock_guard lock(TheGate().mutex);
  TheGate().open = false;
  TheGate().entered = 0;
  TheGate().left = 0;
}

HangingLookups::~HangingLookups() {
  Open();
}

bool HangingLookups::WaitUntilEntered(std::chrono::seconds limit) {
  Gate& gate = TheGate();
  std::unique_lock lock(gate.mutex);
  return gate.changed.wait_for(lock, limit, [&] { return gate.entered > 0; });
}

bool HangingLookups::OpenWhen(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  bool held = false;
  // done is polled every millisecond until it holds or the time limit passes.
  while (!(held = done()) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The result is false if something else opened the gate first, since lookups could then have
  // finished before done held.
  held = held && !IsOpen();
  Open();
  return held;
}

void HangingLookups::Open() {
  Gate& gate = TheGate();
  {
    std::lock_guard lock(gate.mutex);
    gate.open = true;
  }
  gate.changed.notify_all();
}

bool HangingLookups::IsOpen() const {
  std::lock_guard lock(TheGate().mutex);
  return TheGate().open;
}

int HangingLookups::Entered() const {
  std::lock_guard lock(TheGate().mutex);
  return TheGate().entered;
}

int HangingLookups::Left() const {
  std::lock_guard lock(TheGate().mutex);
  return TheGate().left;
}

}  // namespace test_support

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  if (!test_support::IsHanging(node)) {
    // RTLD_NEXT finds the next definition after this one in search order, which is the system's
    // getaddrinfo; it is looked up once.
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(node, service, hints, result);
  }
  test_support::Gate& gate = test_support::TheGate();
  std::unique_lock lock(gate.mutex);
  ++gate.entered;
  // The notification wakes WaitUntilEntered as soon as a lookup has begun blocking.
  gate.changed.notify_all();
  gate.changed.wait(lock, [&] { return gate.open; });
  ++gate.left;
  gate.changed.notify_all();
  return EAI_NONAME;
}
