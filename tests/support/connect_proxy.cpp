#include "support/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace test_support {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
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

// A connection to 127.0.0.1:port; -1 when refused.
int ConnectLoopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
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

void Relay(int a, int b, int wake) {
  char chunk[16384];
  for (;;) {
    pollfd fds[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[2].revents != 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = recv(fds[i].fd, chunk, sizeof chunk, 0);
      if (got <= 0 || !SendAll(fds[1 - i].fd, chunk, static_cast<std::size_t>(got))) return;
    }
  }
}

}  // namespace

ConnectProxy::ConnectProxy() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return;
  }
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
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ConnectProxy::Targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void ConnectProxy::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || listen_fd_ < 0) return;
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
  if (accept_thread_.joinable()) accept_thread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (const int fd : open_fds_) shutdown(fd, SHUT_RDWR);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
}

void ConnectProxy::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    open_fds_.push_back(client);
    threads_.emplace_back([this, client] { Serve(client); });
  }
}

void ConnectProxy::Serve(int client) {
  std::string head;
  std::string rest;
  int upstream = -1;
  if (ReadHead(client, head, rest)) {
    const std::string line = head.substr(0, head.find("\r\n"));
    if (line.starts_with("CONNECT ")) {
      const std::string target = line.substr(8, line.find(' ', 8) - 8);
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
      }
      const std::uint16_t port = LoopbackPort(target);
      if (port == 0) {
        SendText(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
      } else if ((upstream = ConnectLoopback(port)) < 0) {
        SendText(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      } else {
        std::lock_guard lock(mutex_);
        if (stopping_) {
          close(upstream);
          upstream = -1;
        } else {
          open_fds_.push_back(upstream);
        }
      }
      if (upstream >= 0 && SendText(client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
          (rest.empty() || SendText(upstream, rest))) {
        Relay(client, upstream, wake_fd_);
      }
    } else {
      SendText(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
    }
  }
  std::lock_guard lock(mutex_);
  for (const int fd : {client, upstream}) {
    if (fd < 0) continue;
    std::erase(open_fds_, fd);
    close(fd);
  }
}

}  // namespace test_support
