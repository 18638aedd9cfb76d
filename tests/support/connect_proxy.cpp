/*
 * Runs a loopback-only tunnelling proxy for tests. The constructor binds a listening socket and
 * starts AcceptLoop, which gives each accepted client its own thread running Serve. Serve performs
 * the HTTP CONNECT or SOCKS5 handshake, which checks credentials and asks OpenUpstream for a
 * loopback connection; Relay then copies bytes both ways until either side closes or the proxy
 * stops. mutex_ guards the target list, the failure count, the open sockets and the thread list.
 * Stop writes to an eventfd that every poll watches, shuts down sockets still in a handshake, and
 * joins every thread.
 */
#include "support/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace test_support {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a send to a peer that has gone away fail with an error instead of raising
    // SIGPIPE, which would end the whole test process.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool SendText(int fd, const std::string& text) {
  return SendAll(fd, text.data(), text.size());
}

// Reads up to the end of the request head; what came after it is left in `rest`.
bool ReadHead(int fd, std::string& head, std::string& rest) {
  std::string buffer;
  char chunk[4096];
  // A head that has not ended by 64 KiB is given up on, so a client that never sends the blank
  // line cannot grow the buffer without bound.
  while (buffer.size() < 65536) {
    const std::size_t end = buffer.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = buffer.substr(0, end + 4);
      rest = buffer.substr(end + 4);
      return true;
    }
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  return false;
}

// A connection to 127.0.0.1:port, from `source` when given; -1 when refused.
int ConnectLoopback(std::uint16_t port, const std::optional<std::string>& source) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    // Binding only the address, with port 0, chooses which loopback address the connection leaves
    // from and lets the system pick the source port.
    if (inet_pton(AF_INET, source->c_str(), &from.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// "127.0.0.1:443" or "localhost:443" → the port; 0 for any other host.
std::uint16_t LoopbackPort(const std::string& target) {
  const std::size_t colon = target.rfind(':');
  if (colon == std::string::npos) return 0;
  const std::string host = target.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return 0;
  const long port = std::strtol(target.c_str() + colon + 1, nullptr, 10);
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

bool ReceiveExactly(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = recv(fd, bytes, size, 0);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string Base64(std::string_view text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  // Each group of up to three bytes becomes four digits, six bits each. For "a" (0x61), n is 1 and
  // group is 0x610000, giving digits 24 and 16, "YQ", then two '=' because only k <= n takes a
  // digit: "YQ==".
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, text.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(text[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      encoded += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return encoded;
}

// The value of a header line of a request head, its name in any case; empty when absent.
std::string HeaderValue(const std::string& head, std::string_view name) {
  // Lines are scanned from the one after the request line. The final blank line yields an empty
  // line that cannot match, and the loop ends when start reaches the head's last two bytes.
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos && start + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", start + 2);
    const std::string line = head.substr(start + 2, end - start - 2);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      // Only leading spaces are dropped; anything after the value stays part of it, so it must
      // match the expected text exactly.
      const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
    start = end;
  }
  return {};
}

}  // namespace

ConnectProxy::ConnectProxy(ConnectProxyOptions options) : options_(std::move(options)) {
  // On any failure below, listen_fd_ stays -1 and no thread starts, which Running() reports as
  // false.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(options_.port);
  const int reuse = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return;
  }
  // The eventfd is written once by Stop and never read, so it stays readable: every poll in
  // AcceptLoop and in every Relay sees it, including polls that start later.
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    close(fd);
    return;
  }
  port_ = ntohs(address.sin_port);
  listen_fd_ = fd;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

ConnectProxy::~ConnectProxy() {
  Stop();
  if (listen_fd_ >= 0) close(listen_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::string ConnectProxy::Url() const {
  const char* scheme = options_.kind == ConnectProxyOptions::Kind::socks5 ? "socks5" : "http";
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
}

int ConnectProxy::AuthFailures() const {
  std::lock_guard lock(mutex_);
  return auth_failures_;
}

std::vector<std::string> ConnectProxy::Targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void ConnectProxy::Stop() {
  {
    std::lock_guard lock(mutex_);
    // A second Stop, or Stop on a proxy that never started, does nothing.
    if (stopping_ || listen_fd_ < 0) return;
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
  // The accept thread is joined before threads_ is taken, so no new Serve thread can be added
  // after the swap below.
  if (accept_thread_.joinable()) accept_thread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Threads still in a handshake block in recv without watching the eventfd; shutting their
    // sockets makes those reads fail so the threads can be joined. Serve removes a socket from
    // open_fds_ under the same lock before closing it, so every number here is still open.
    for (const int fd : open_fds_) shutdown(fd, SHUT_RDWR);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
}

void ConnectProxy::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    open_fds_.push_back(client);
    threads_.emplace_back([this, client] { Serve(client); });
  }
}

int ConnectProxy::OpenUpstream(const std::string& target, bool& allowed) {
  {
    std::lock_guard lock(mutex_);
    // Every target is recorded before it is checked, so refused and unreachable targets appear in
    // Targets() as well.
    targets_.push_back(target);
  }
  const std::uint16_t asked = LoopbackPort(target);
  allowed = asked != 0;
  // The diverted port replaces the asked one only for loopback targets; any other host is still
  // refused.
  const std::uint16_t port = options_.divert_port != 0 && allowed ? options_.divert_port : asked;
  if (!allowed) return -1;
  int upstream = ConnectLoopback(port, options_.source_address);
  if (upstream < 0) return -1;
  std::lock_guard lock(mutex_);
  // Stop may have shut down open sockets already, so a connection made after that is closed here
  // rather than added to a list that is never shut down again.
  if (stopping_) {
    close(upstream);
    return -1;
  }
  open_fds_.push_back(upstream);
  return upstream;
}

int ConnectProxy::OpenHttpTunnel(int client, std::string& rest) {
  std::string head;
  // Bytes that arrived after the head are returned in rest so that Serve can forward them once the
  // tunnel is up.
  if (!ReadHead(client, head, rest)) return -1;
  const std::string line = head.substr(0, head.find("\r\n"));
  if (!line.starts_with("CONNECT ")) {
    SendText(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
    return -1;
  }
  if (options_.user) {
    const std::string expected =
        "Basic " + Base64(*options_.user + ":" + options_.password.value_or(""));
    if (HeaderValue(head, "Proxy-Authorization") != expected) {
      {
        std::lock_guard lock(mutex_);
        ++auth_failures_;
      }
      SendText(client,
               "HTTP/1.1 407 Proxy Authentication Required\r\n"
               "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
      return -1;
    }
  }
  const std::string target = line.substr(8, line.find(' ', 8) - 8);
  bool allowed = false;
  const int upstream = OpenUpstream(target, allowed);
  // Not allowed means a non-loopback target (403); allowed with no upstream means the loopback
  // connection failed (502).
  if (!allowed) {
    SendText(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  } else if (upstream < 0) {
    SendText(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
  } else if (!SendText(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
    return upstream;  // closed by the caller; nothing is relayed
  }
  return upstream;
}

int ConnectProxy::OpenSocksTunnel(int client) {
  unsigned char greeting[2];
  // The greeting is the version, which must be 5, followed by the count of method bytes read next.
  if (!ReceiveExactly(client, greeting, 2) || greeting[0] != 5) return -1;
  std::string methods(greeting[1], '\0');
  if (!ReceiveExactly(client, methods.data(), methods.size())) return -1;
  // Method 2 is user/password and method 0 is no authentication; a client that does not offer the
  // one needed gets 0xFF and counts as an authentication failure.
  const char wanted = options_.user ? 2 : 0;
  if (methods.find(wanted) == std::string::npos) {
    {
      std::lock_guard lock(mutex_);
      ++auth_failures_;
    }
    const unsigned char none[] = {5, 0xFF};
    SendAll(client, reinterpret_cast<const char*>(none), 2);
    return -1;
  }
  const unsigned char chosen[] = {5, static_cast<unsigned char>(wanted)};
  if (!SendAll(client, reinterpret_cast<const char*>(chosen), 2)) return -1;
  if (options_.user) {
    // Version 1, then the user and the password, each after its length.
    unsigned char byte = 0;
    std::string user, password;
    // The first byte read is the sub-negotiation version, which is overwritten unchecked; the
    // second is the user name's length.
    if (!ReceiveExactly(client, &byte, 1) || !ReceiveExactly(client, &byte, 1)) return -1;
    user.resize(byte);
    if (!ReceiveExactly(client, user.data(), user.size()) || !ReceiveExactly(client, &byte, 1)) {
      return -1;
    }
    password.resize(byte);
    if (!ReceiveExactly(client, password.data(), password.size())) return -1;
    const bool good = user == *options_.user && password == options_.password.value_or("");
    // A refusal is counted before it is sent: the client may ask for the count as soon as it
    // hears it.
    if (!good) {
      std::lock_guard lock(mutex_);
      ++auth_failures_;
    }
    const unsigned char answer[] = {1, static_cast<unsigned char>(good ? 0 : 1)};
    SendAll(client, reinterpret_cast<const char*>(answer), 2);
    if (!good) return -1;
  }
  unsigned char request[4];
  // The request is version, command, a reserved byte and the address type: 1 for IPv4, 3 for a
  // name with a length byte, 4 for IPv6.
  if (!ReceiveExactly(client, request, 4) || request[0] != 5) return -1;
  std::string host;
  if (request[3] == 1) {
    unsigned char ip[4];
    if (!ReceiveExactly(client, ip, 4)) return -1;
    host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
  } else if (request[3] == 3) {
    unsigned char length = 0;
    if (!ReceiveExactly(client, &length, 1)) return -1;
    host.resize(length);
    if (!ReceiveExactly(client, host.data(), host.size())) return -1;
  } else {
    unsigned char ip[16];
    if (request[3] != 4 || !ReceiveExactly(client, ip, 16)) return -1;
    host = "ipv6";  // never a loopback target here: refused below
  }
  unsigned char port[2];
  if (!ReceiveExactly(client, port, 2)) return -1;
  // The port is big-endian: bytes 0x01 0xBB give 1 * 256 + 187 = 443.
  const std::string target = host + ":" + std::to_string(port[0] * 256 + port[1]);
  bool allowed = false;
  // Only command 1, CONNECT, opens a tunnel; any other command is answered with code 2 and its
  // target is not recorded.
  const int upstream = request[1] == 1 ? OpenUpstream(target, allowed) : -1;
  // Succeeded, not allowed by the rules, or connection refused; bound to 0.0.0.0:0.
  const unsigned char reply[] = {
      5, static_cast<unsigned char>(upstream >= 0 ? 0 : allowed ? 5 : 2), 0, 1, 0, 0, 0, 0, 0, 0};
  SendAll(client, reinterpret_cast<const char*>(reply), sizeof reply);
  return upstream;
}

void ConnectProxy::Relay(int client, int upstream) {
  char chunk[16384];
  for (;;) {
    // The eventfd is watched here too, so a Stop ends every relay even when neither side is
    // sending.
    pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[2].revents != 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = recv(fds[i].fd, chunk, sizeof chunk, 0);
      // An end or an error on either side ends both directions of the tunnel.
      if (got <= 0) return;
      // The delay is added only to pieces going from the client to the upstream.
      if (i == 0 && options_.latency.count() > 0) std::this_thread::sleep_for(options_.latency);
      if (!SendAll(fds[1 - i].fd, chunk, static_cast<std::size_t>(got))) return;
    }
  }
}

void ConnectProxy::Serve(int client) {
  std::string rest;
  const int upstream = options_.kind == ConnectProxyOptions::Kind::socks5
                           ? OpenSocksTunnel(client)
                           : OpenHttpTunnel(client, rest);
  // The request may follow the CONNECT at once; it is passed on once the tunnel is up.
  if (upstream >= 0 && (rest.empty() || SendText(upstream, rest))) Relay(client, upstream);
  std::lock_guard lock(mutex_);
  // Each socket is removed from open_fds_ before it is closed, both under the lock, so Stop never
  // shuts down a number that has been closed and reused.
  for (const int fd : {client, upstream}) {
    if (fd < 0) continue;
    std::erase(open_fds_, fd);
    close(fd);
  }
}

}  // namespace test_support
