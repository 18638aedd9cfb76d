#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A small HTTP proxy for tests on 127.0.0.1: it answers CONNECT with a tunnel to a loopback
// port and relays bytes both ways. Tunnels to any host but 127.0.0.1 and localhost are refused
// (403), so a test can never reach out through it; other methods get 405. Every CONNECT target
// is recorded. Stop() (or destruction) ends every tunnel and joins all threads.
class ConnectProxy {
 public:
  ConnectProxy();
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  bool Running() const { return listen_fd_ >= 0; }
  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT", as a proxy variable names it.
  std::string Url() const;
  // The "host:port" of every CONNECT received, in arrival order.
  std::vector<std::string> Targets() const;

  void Stop();

 private:
  void AcceptLoop();
  void Serve(int client);

  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::string> targets_;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  std::thread accept_thread_;
};

}  // namespace test_support
