#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct ConnectProxyOptions {
  // How clients ask for a tunnel: an HTTP CONNECT, or a SOCKS5 CONNECT command.
  enum class Kind { http_connect, socks5 } kind = Kind::http_connect;
  // Credentials a client must give: Basic Proxy-Authorization (else 407) or the SOCKS5
  // user/password method (else the method is refused). None: no credentials asked.
  std::optional<std::string> user{};
  std::optional<std::string> password{};
  // Held back before each piece the client sends is passed on: a far-away proxy.
  std::chrono::milliseconds latency{0};
  // Every tunnel goes to this loopback port whatever it asked for: an egress that the engine
  // treats differently (a stand-in engine of its own behind it).
  std::uint16_t divert_port = 0;
  // The loopback port to listen on; 0: any free one. A port that refused connections until now
  // (the network of a run coming back) is such a port.
  std::uint16_t port = 0;
  // The loopback address its tunnels leave from ("127.0.0.2"), so that the server tells this
  // egress from the others; none: the system's choice, 127.0.0.1.
  std::optional<std::string> source_address{};
};

// A small proxy for tests on 127.0.0.1: it answers CONNECT (HTTP or SOCKS5) with a tunnel to a
// loopback port and relays bytes both ways. Tunnels to any host but 127.0.0.1 and localhost
// are refused (403, or SOCKS5 "not allowed"), so a test can never reach out through it; other
// HTTP methods get 405. Every CONNECT target is recorded. Stop() (or destruction) ends every
// tunnel and joins all threads.
class ConnectProxy {
 public:
  explicit ConnectProxy(ConnectProxyOptions options = {});
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  bool Running() const { return listen_fd_ >= 0; }
  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT" ("socks5://…" for SOCKS5), as a proxy variable names it.
  std::string Url() const;
  // The "host:port" of every CONNECT received with good credentials, in arrival order.
  std::vector<std::string> Targets() const;
  // Tunnels refused for missing or wrong credentials.
  int AuthFailures() const;

  void Stop();

 private:
  void AcceptLoop();
  void Serve(int client);
  // The tunnel's upstream for an HTTP CONNECT or a SOCKS5 request; -1 when refused (and said).
  int OpenHttpTunnel(int client, std::string& rest);
  int OpenSocksTunnel(int client);
  int OpenUpstream(const std::string& target, bool& allowed);
  void Relay(int client, int upstream);

  ConnectProxyOptions options_;
  int auth_failures_ = 0;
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
