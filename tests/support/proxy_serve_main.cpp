// Local proxies in front of the local test server, for shell-driven tests and benchmarks:
//
//   shoulu_test_proxy_serve [--socks5] [--user U --password P] [--latency-ms N] [--count K]
//                           [--own-addresses]
//
// Starts K proxies (default 1) on 127.0.0.1, each tunnelling to loopback ports only, prints
// their ports one a line on stdout. With --own-addresses the i-th proxy (from 0) leaves from
// 127.0.0.(i+2), so a server that limits each client address sees each proxy as an egress of
// its own; then serves until stdin ends or SIGTERM/SIGINT. At the end
// it prints, on stderr, one line per proxy: "PORT tunnels N auth-failures M".
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "support/connect_proxy.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void RequestStop(int) {
  stop_requested = 1;
}

int Usage() {
  std::cerr << "usage: shoulu_test_proxy_serve [--socks5] [--user U --password P] "
               "[--latency-ms N] [--count K] [--own-addresses]\n";
  return 2;
}

void WaitForStop() {
  while (!stop_requested) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 200) > 0) {
      char buffer[256];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  test_support::ConnectProxyOptions options;
  int count = 1;
  bool own_addresses = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--socks5") {
      options.kind = test_support::ConnectProxyOptions::Kind::socks5;
    } else if (arg == "--user" && has_value) {
      options.user = argv[++i];
    } else if (arg == "--password" && has_value) {
      options.password = argv[++i];
    } else if (arg == "--latency-ms" && has_value) {
      options.latency = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (arg == "--own-addresses") {
      own_addresses = true;
    } else if (arg == "--count" && has_value) {
      count = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  // 127.0.0.2 to 127.0.0.254 with --own-addresses.
  if (count < 1 || count > (own_addresses ? 253 : 1024)) return Usage();
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  std::vector<std::unique_ptr<test_support::ConnectProxy>> proxies;
  for (int i = 0; i < count; ++i) {
    if (own_addresses) options.source_address = "127.0.0." + std::to_string(i + 2);
    proxies.push_back(std::make_unique<test_support::ConnectProxy>(options));
    if (!proxies.back()->Running()) {
      std::cerr << "cannot start a proxy\n";
      return 1;
    }
    std::cout << proxies.back()->Port() << "\n";
  }
  std::cout << std::flush;
  WaitForStop();
  for (const auto& proxy : proxies) {
    proxy->Stop();
    std::cerr << proxy->Port() << " tunnels " << proxy->Targets().size() << " auth-failures "
              << proxy->AuthFailures() << "\n";
  }
  return 0;
}
