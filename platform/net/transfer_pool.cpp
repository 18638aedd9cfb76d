#include "platform/net/transfer_pool.h"

#include "platform/net/curl_runtime.h"

#include <algorithm>
#include <iterator>

namespace platform::net {
namespace {

// One per egress of a run of many proxies, with room to spare.
constexpr std::size_t kMostIdlePairs = 72;

}  // namespace

TransferPair::~TransferPair() {
  if (easy != nullptr) curl_easy_cleanup(easy);
  if (multi != nullptr) curl_multi_cleanup(multi);
}

TransferPool& TransferPool::Process() {
  static TransferPool pool;
  return pool;
}

// The runtime is made first, so it outlives the pool and the pool's handles are closed before
// libcurl is.
TransferPool::TransferPool() {
  CurlRuntime::Get();
}

std::unique_ptr<TransferPool::Lease> TransferPool::Take(std::string_view route) {
  if (!CurlRuntime::Get().Ready()) return nullptr;
  {
    std::lock_guard lock(mutex_);
    // Only a pair of the same route: another route's pair holds that route's kept-alive
    // connection, which its own next request would then have to open again.
    auto same = std::find_if(idle_.rbegin(), idle_.rend(),
                             [&](const auto& pair) { return pair->route == route; });
    if (same != idle_.rend()) {
      auto taken = std::prev(same.base());
      auto pair = std::move(*taken);
      idle_.erase(taken);
      return std::make_unique<Lease>(*this, std::move(pair));
    }
  }
  auto pair = std::make_unique<TransferPair>();
  pair->route = route;
  pair->multi = curl_multi_init();
  pair->easy = curl_easy_init();
  if (pair->multi == nullptr || pair->easy == nullptr) return nullptr;
  return std::make_unique<Lease>(*this, std::move(pair));
}

void TransferPool::Return(std::unique_ptr<TransferPair> pair) {
  std::unique_ptr<TransferPair> closed;  // closed after the lock is let go
  std::lock_guard lock(mutex_);
  // The least recently used pair goes first, with its connections.
  if (idle_.size() >= kMostIdlePairs) {
    closed = std::move(idle_.front());
    idle_.erase(idle_.begin());
  }
  idle_.push_back(std::move(pair));
}

}  // namespace platform::net
