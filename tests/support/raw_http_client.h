#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A deliberately dumb client, so that the server is tested against bytes, not another stack.
class RawClient {
 public:
  // `source`: the loopback address to connect from ("127.0.0.2"); none: 127.0.0.1.
  explicit RawClient(std::uint16_t port, const char* source = nullptr) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // Binding to another loopback address before connecting makes the server see that client
    // address.
    if (source != nullptr) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, source, &from.sin_addr);
      bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // The SSL object is freed before its context, and the socket is closed last.
  ~RawClient() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (ctx_ != nullptr) SSL_CTX_free(ctx_);
    close(fd_);
  }

  // Handshake trusting only `authority_pem`; the verification result, X509_V_OK on success.
  long StartTls(const std::string& authority_pem, const char* host) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    BIO* bio = BIO_new_mem_buf(authority_pem.data(), static_cast<int>(authority_pem.size()));
    X509* authority = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx_), authority);
    X509_free(authority);
    ssl_ = SSL_new(ctx_);
    // An IP literal is checked against the certificate's IP entries, and any other host against
    // its names.
    if (std::string(host) == "127.0.0.1")
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host);
    else
      X509_VERIFY_PARAM_set1_host(SSL_get0_param(ssl_), host, 0);
    // With no verification during the handshake, a bad certificate does not abort the connection.
    // Its reason is read afterwards from SSL_get_verify_result, and -1 means only that the
    // handshake itself failed.
    SSL_set_verify(ssl_, SSL_VERIFY_NONE, nullptr);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) return -1;
    return SSL_get_verify_result(ssl_);
  }

  bool Send(const std::string& data) {
    if (ssl_ != nullptr) return SSL_write(ssl_, data.data(), static_cast<int>(data.size())) > 0;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, and a short
    // write counts as failure.
    return send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }

  // Reads until `size` bytes are pending or the stream ends; false on a reset or an error.
  bool ReadUntil(std::size_t size) {
    while (pending_.size() < size) {
      char buffer[65536];
      long got = ssl_ != nullptr ? SSL_read(ssl_, buffer, sizeof buffer)
                                 : recv(fd_, buffer, sizeof buffer, 0);
      // End of stream returns true even when fewer than `size` bytes arrived, so callers check
      // pending themselves.
      if (got == 0) return true;
      if (got < 0) {
        // Under TLS every failed read is treated as a reset, since errno need not hold ECONNRESET
        // there.
        reset_ = errno == ECONNRESET || ssl_ != nullptr;
        return false;
      }
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // One response: the head (status line and header lines) and the body by Content-Length,
  // chunked coding or end of stream.
  struct Response {
    std::string status_line;
    std::vector<std::string> header_lines;
    std::string body;
  };
  Response ReadResponse() {
    Response response;
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
      std::size_t before = pending_.size();
      // No progress means the stream ended before a full head, and an empty Response is returned.
      if (!ReadUntil(before + 1) || pending_.size() == before) return response;
    }
    std::string head = pending_.substr(0, end);
    pending_.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    response.status_line = head.substr(0, line_end);
    while (line_end != std::string::npos) {
      std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      // For the last line find gives npos, and substr then takes the rest of the head.
      response.header_lines.push_back(head.substr(start, line_end - start));
    }
    std::string length, coding;
    for (const std::string& line : response.header_lines) {
      // The match is exact and case-sensitive, with one space after the colon. That is the form
      // the server writes.
      if (line.rfind("Content-Length: ", 0) == 0) length = line.substr(16);
      if (line.rfind("Transfer-Encoding: ", 0) == 0) coding = line.substr(19);
    }
    if (coding == "chunked") {
      for (;;) {
        std::size_t size_end;
        while ((size_end = pending_.find("\r\n")) == std::string::npos)
          if (!ReadUntil(pending_.size() + 1)) return response;
        std::size_t size = std::stoul(pending_.substr(0, size_end), nullptr, 16);
        // Each chunk needs its hex size line, CRLF, the data and a CRLF. For "5\r\nhello\r\n",
        // size_end is 1, so 1 + 2 + 5 + 2 = 10 bytes must be pending.
        if (!ReadUntil(size_end + 2 + size + 2)) return response;
        response.body += pending_.substr(size_end + 2, size);
        pending_.erase(0, size_end + 2 + size + 2);
        if (size == 0) return response;
      }
    }
    // Without Content-Length the size is npos: reading runs to end of stream and the whole buffer
    // becomes the body.
    std::size_t size = length.empty() ? std::string::npos : std::stoul(length);
    ReadUntil(size);
    response.body = pending_.substr(0, size);
    pending_.erase(0, std::min(size, pending_.size()));
    return response;
  }

  bool connected() const { return connected_; }
  bool reset() const { return reset_; }
  const std::string& pending() const { return pending_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool reset_ = false;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string pending_;
};

}  // namespace test_support
