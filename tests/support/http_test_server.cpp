/*
 * Runs an HTTP/1.1 server on a loopback port for tests, either plain or over TLS with throw-away
 * certificates. The constructor binds port 0, records the port it got and starts AcceptLoop on its
 * own thread. Each accepted socket gets a Serve thread, which reads requests through Connection,
 * records them, passes them to the observer and the optional limiter, chooses a ScriptedResponse
 * with Answer and writes it, possibly delayed, chunked, cut short by a reset, or never sent.
 * mutex_ guards the routes, recorded requests, open sockets, thread list and stop state, and Stop
 * shuts the sockets, wakes waiting threads and joins them all.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>

namespace test_support {
namespace {

// ReadRequest gives up on a connection after 4 MiB of head with no blank line, or when
// Content-Length is above 64 MiB; responses are written in pieces of 64 KiB.
constexpr std::size_t kMaxHeaderBytes = 4 << 20;
constexpr std::size_t kMaxBodyBytes = 64 << 20;
constexpr std::size_t kWriteChunk = 64 << 10;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Removes only spaces and tabs from both ends, which is the padding header values carry.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reason texts for common codes; any other code gets the word "Status", and a response's own
// reason text takes precedence when it is set.
const char* ReasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Case-insensitive match of "name:" at the start of a line, so "Content-Length: 5" matches but
// "Content-Length : 5" does not.
bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  const std::string wanted = Lower(name) + ":";
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return Lower(line).rfind(wanted, 0) == 0; });
}

// Builds a server TLS context from the PEM certificate and key held in memory, and returns null
// when there is no certificate or either part fails to parse or load. The context keeps its own
// references, so the parsed certificate, key and BIOs are freed on every path.
SSL_CTX* MakeServerContext(const TestCertificates& certificates) {
  if (certificates.server_certificate_pem.empty()) return nullptr;
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) return nullptr;
  BIO* cert_bio = BIO_new_mem_buf(certificates.server_certificate_pem.data(),
                                  static_cast<int>(certificates.server_certificate_pem.size()));
  BIO* key_bio = BIO_new_mem_buf(certificates.server_key_pem.data(),
                                 static_cast<int>(certificates.server_key_pem.size()));
  X509* cert = cert_bio ? PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = key_bio ? PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr) : nullptr;
  bool ok = cert != nullptr && key != nullptr && SSL_CTX_use_certificate(ctx, cert) == 1 &&
            SSL_CTX_use_PrivateKey(ctx, key) == 1;
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (!ok) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

// The value of one hex digit, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: "%XX" is a byte, "+" a space; a "%" without two hex digits stays as it is.
std::string DecodeQueryValue(std::string_view text) {
  std::string out;
  // For "a%2Bb+c" this gives "a+b c". The test i + 2 < size requires both digits to be present, so
  // a trailing "%4" is copied unchanged.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A route "path?name=value" matches the requests of that path whose parameter has that value.
bool MatchesQueryRoute(std::string_view route, const RecordedRequest& request) {
  // Only routes containing '?' can match: the part before it must equal the request's path, and
  // one parameter is then compared with its decoded value. A route with no '=', such as "/s?wd",
  // expects an empty value, and the request's other parameters are ignored.
  const std::size_t question = route.find('?');
  if (question == std::string_view::npos || route.substr(0, question) != request.Path())
    return false;
  const std::string_view parameter = route.substr(question + 1);
  const std::size_t equals = parameter.find('=');
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : parameter.substr(equals + 1);
  return request.QueryParameter(parameter.substr(0, equals)) == value;
}

}  // namespace

// A filler byte computed from its offset alone, always a lowercase letter, so a client can check
// any byte of a generated body; offset 0 gives 'a', 1 gives 'h', 26 gives 'b'.
char PatternByte(std::size_t i) {
  return static_cast<char>('a' + (i * 7 + i / 26) % 26);
}

// The same bytes that Serve sends for a body-size page, built all at once so a test can compare
// whole bodies.
std::string PatternBody(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = PatternByte(i);
  return body;
}

// The text before the first space of the request line, or the whole line when it has no space.
std::string RecordedRequest::Method() const {
  return request_line.substr(0, request_line.find(' '));
}

// The second space-separated field, so "GET /s?wd=x HTTP/1.1" gives "/s?wd=x"; with no second
// space it runs to the end of the line.
std::string RecordedRequest::Target() const {
  std::size_t start = request_line.find(' ');
  if (start == std::string::npos) return {};
  std::size_t end = request_line.find(' ', start + 1);
  return request_line.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

// The target up to, but not including, the first '?'.
std::string RecordedRequest::Path() const {
  std::string target = Target();
  return target.substr(0, target.find('?'));
}

// Returns the trimmed value of the first header whose name, trimmed and lowercased, equals the
// lowercased name asked for; lines without a colon are skipped.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const std::string& line : header_lines) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(Trim(line.substr(0, colon))) == wanted)
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
  }
  return std::nullopt;
}

// Walks the '&'-separated pairs of the query and returns the decoded value of the first pair whose
// raw name equals name. A name with no '=' gives an empty string; a target without a query, or
// without that name, gives nothing. Names are compared undecoded.
std::optional<std::string> RecordedRequest::QueryParameter(std::string_view name) const {
  const std::string target = Target();
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return std::nullopt;
  std::string_view query = std::string_view(target).substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) != name) continue;
    return equals == std::string_view::npos ? std::string()
                                            : DecodeQueryValue(pair.substr(equals + 1));
  }
  return std::nullopt;
}

// A page with a single Content-Type header; Serve adds Content-Length when the body is sent.
ScriptedResponse ScriptedResponse::Text(std::string body, int status) {
  ScriptedResponse response;
  response.status = status;
  response.header_lines = {"Content-Type: text/html"};
  response.body = std::move(body);
  return response;
}

// The response has no body, so Serve announces Content-Length: 0.
ScriptedResponse ScriptedResponse::Redirect(std::string location, int status) {
  ScriptedResponse response;
  response.status = status;
  response.header_lines = {"Location: " + std::move(location)};
  return response;
}

// A plain or TLS stream over one accepted socket.
class HttpTestServer::Connection {
 public:
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() { SSL_free(ssl_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Bytes read, 0 at the end of the stream or on an error.
  std::size_t Read(char* buffer, std::size_t size) {
    // SSL_read takes an int, so one read asks for at most 2^30 bytes; short reads are normal, and
    // Fill is called again until enough bytes are in.
    if (ssl_ != nullptr) {
      int got = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
      return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    ssize_t got = recv(fd_, buffer, size, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

  // Sends pieces of at most kWriteChunk until all the data is out. MSG_NOSIGNAL keeps a peer that
  // has gone away from raising SIGPIPE, and a failed piece returns false with the rest unsent.
  bool Write(std::string_view data) {
    while (!data.empty()) {
      std::size_t piece = std::min(data.size(), kWriteChunk);
      long sent = ssl_ != nullptr ? SSL_write(ssl_, data.data(), static_cast<int>(piece))
                                  : send(fd_, data.data(), piece, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // Reads one request; false when the peer closed or sent something unreadable.
  bool ReadRequest(RecordedRequest& request) {
    std::size_t header_end;
    // Reads until the blank line that ends the head; any bytes past it stay in pending_ for the
    // body or for the next pipelined request.
    while ((header_end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (pending_.size() > kMaxHeaderBytes || !Fill()) return false;
    }
    std::string head = pending_.substr(0, header_end);
    pending_.erase(0, header_end + 4);
    // Splits the head on CR LF: the first piece is the request line, and each later piece is one
    // header line, the last one running to the end of the head.
    std::size_t line_end = head.find("\r\n");
    request.request_line = head.substr(0, line_end);
    while (line_end != std::string::npos) {
      std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      request.header_lines.push_back(head.substr(start, line_end - start));
    }
    std::size_t length = 0;
    if (auto value = request.Header("Content-Length")) {
      // A Content-Length that is not a number reads as 0 through strtoull.
      length = std::strtoull(value->c_str(), nullptr, 10);
      if (length > kMaxBodyBytes) return false;
    }
    // A client waiting on "Expect: 100-continue" is told to go on before its body is read; without
    // this reply it might hold the body back.
    if (Lower(request.Header("Expect").value_or("")) == "100-continue" &&
        !Write("HTTP/1.1 100 Continue\r\n\r\n"))
      return false;
    while (pending_.size() < length) {
      if (!Fill()) return false;
    }
    // Only Content-Length bytes are taken, so on a kept-alive connection the next request begins
    // at the start of pending_.
    request.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return true;
  }

  // Drops the connection with a TCP reset instead of an orderly close.
  void Reset() {
    // Linger on with a zero timeout makes the later close send a reset instead of a FIN; the close
    // itself happens in Forget.
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }

 private:
  // Appends up to 16 KiB; returns false at the end of the stream or on an error, which ends
  // ReadRequest.
  bool Fill() {
    char buffer[16384];
    std::size_t got = Read(buffer, sizeof buffer);
    if (got == 0) return false;
    pending_.append(buffer, got);
    return true;
  }

  int fd_;
  SSL* ssl_;
  std::string pending_;
};

void HttpTestServer::SslContextDeleter::operator()(void* ctx) const {
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx));
}

HttpTestServer::HttpTestServer() : HttpTestServer(Options{}) {}

HttpTestServer::HttpTestServer(Options options) : options_(std::move(options)) {
  // A limiter exists only when limit options were given; LimitedCount reports 0 without one.
  if (options_.limit) limiter_ = std::make_unique<RequestLimiter>(*options_.limit);
  // A client that drops a connection must not kill the test process through SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // If no TLS context can be built, the constructor returns before opening any socket, which
  // leaves the server with no listening socket and no accept thread.
  if (options_.tls) {
    certificates_ = MakeTestCertificates(options_.certificate_flaw);
    ssl_context_.reset(MakeServerContext(certificates_));
    if (!ssl_context_) return;
  }
  // Port 0 lets the kernel pick a free loopback port, and getsockname then writes the chosen port
  // back into address for port_.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return;
  }
  // Stop writes to this eventfd to wake AcceptLoop out of poll.
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  // The thread starts last, after listen_fd_, wake_fd_ and port_ are set, because AcceptLoop reads
  // all three.
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
  // Every thread is joined before the descriptors it polls are closed.
  Stop();
  if (listen_fd_ >= 0) close(listen_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::string HttpTestServer::BaseUrl() const {
  return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void HttpTestServer::On(std::string path, ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(response);
}

void HttpTestServer::SetFallback(Handler handler) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(handler);
}

void HttpTestServer::SetRequestObserver(std::function<void(const RecordedRequest&)> on_request) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(on_request);
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t HttpTestServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

int HttpTestServer::LimitedCount() const {
  return limiter_ ? limiter_->Refused() : 0;
}

int HttpTestServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void HttpTestServer::Stop() {
  std::vector<ConnectionThread> threads;
  {
    std::lock_guard lock(mutex_);
    // Only the first call does the work, so the destructor can call Stop again after an explicit
    // Stop.
    if (stopping_) return;
    stopping_ = true;
    // shutdown, not close, ends the blocked reads of Serve threads, while each descriptor stays
    // open until its thread's Forget closes it.
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  // Wakes Serve threads that are waiting out a delay or a never-answer page.
  stop_signal_.notify_all();
  if (wake_fd_ >= 0) {
    std::uint64_t one = 1;
    // Any nonzero count makes the eventfd readable, which AcceptLoop takes as the signal to
    // return.
    [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
  }
  if (accept_thread_.joinable()) accept_thread_.join();
  {
    std::lock_guard lock(mutex_);
    // The list is taken under the lock but joined outside it, because each finishing Serve thread
    // calls Forget, which needs the lock.
    threads.swap(connection_threads_);
  }
  for (ConnectionThread& connection : threads) connection.thread.join();
}

void HttpTestServer::RefuseConnectionsFor(std::chrono::milliseconds span) {
  std::lock_guard lock(mutex_);
  // AcceptLoop reads this time on its next pass, which comes within one 200 ms poll.
  refuse_until_ = std::chrono::steady_clock::now() + span;
  // Disconnecting a listening socket takes it out of the listening state: connections are
  // refused until the accept loop listens on the port again.
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  connect(listen_fd_, &unspecified, sizeof unspecified);
}

void HttpTestServer::AcceptLoop() {
  for (;;) {
    std::optional<std::chrono::steady_clock::time_point> refuse_until;
    {
      std::lock_guard lock(mutex_);
      refuse_until = refuse_until_;
    }
    // While refusing, the loop sleeps in slices of at most one second and returns if Stop writes
    // the eventfd; with 2500 ms left it sleeps 1000, 1000, then about 501.
    if (refuse_until) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *refuse_until - std::chrono::steady_clock::now());
      pollfd wake{wake_fd_, POLLIN, 0};
      if (left.count() > 0) {
        if (poll(&wake, 1, static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1000))) > 0) {
          return;
        }
        continue;
      }
      // The port was let go with the listening state: listen on it again from a new socket.
      std::lock_guard lock(mutex_);
      // When the time is up, a new socket with SO_REUSEADDR binds the same port_, so BaseUrl stays
      // valid; if binding fails, the disconnected socket is kept and the loop goes on.
      refuse_until_.reset();
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      int one = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port_);
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 64) == 0) {
        close(listen_fd_);
        listen_fd_ = fd;
      } else if (fd >= 0) {
        close(fd);
      }
      continue;
    }
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Woken now and then to see whether connections are to be refused.
    if (poll(fds, 2, 200) <= 0) continue;
    // A readable eventfd means Stop was called.
    if (fds[1].revents != 0) return;
    // A failed accept, such as a connection that went away before it was accepted, just continues
    // the loop.
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    // TCP_NODELAY sends small writes, such as a response head, at once instead of holding them
    // back to join later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    // Checked under the lock, so no Serve thread is added after Stop has taken the thread list.
    if (stopping_) {
      close(fd);
      return;
    }
    // Finished threads are joined and dropped here, which keeps the list from growing with every
    // connection.
    std::erase_if(connection_threads_, [](ConnectionThread& connection) {
      if (!connection.done->load()) return false;
      connection.thread.join();
      return true;
    });
    open_fds_.push_back(fd);
    // Connections are numbered from 1 in accept order, and every request on a connection carries
    // its number.
    int serial = ++connections_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    connection_threads_.push_back({std::thread([this, fd, serial, done] {
                                     Serve(fd, serial);
                                     done->store(true);
                                   }),
                                   done});
  }
}

void HttpTestServer::Forget(int fd) {
  std::lock_guard lock(mutex_);
  // The descriptor is removed from open_fds_ under the lock before it is closed, so Stop never
  // shuts down a number the system may already have given to another socket.
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  close(fd);
}

// True when the whole delay passed, false once the server is stopping; milliseconds::max() waits
// only for Stop and always returns false.
bool HttpTestServer::WaitUnlessStopping(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  if (delay == std::chrono::milliseconds::max()) {
    stop_signal_.wait(lock, [this] { return stopping_; });
    return false;
  }
  return !stop_signal_.wait_for(lock, delay, [this] { return stopping_; });
}

ScriptedResponse HttpTestServer::Answer(const RecordedRequest& request) {
  Handler fallback;
  {
    std::lock_guard lock(mutex_);
    // A page that resets its first requests counts them down where it is kept.
    const auto answer = [](ScriptedResponse& response) {
      if (response.reset_first <= 0) return response;
      --response.reset_first;
      ScriptedResponse reset;
      reset.reset_at_once = true;
      return reset;
    };
    // Query routes are tried before the plain path, in map order, so "/s?wd=x" wins over "/s" for
    // a request whose wd is x.
    for (auto& [path, response] : routes_) {
      if (MatchesQueryRoute(path, request)) return answer(response);
    }
    auto route = routes_.find(request.Path());
    if (route != routes_.end()) return answer(route->second);
    // The fallback is copied, then called outside the lock, so a handler can call back into the
    // server without blocking on mutex_.
    fallback = fallback_;
  }
  if (fallback) return fallback(request);
  // With no route and no fallback, the answer is a 404 whose body is "not found".
  return ScriptedResponse::Text("not found", 404);
}

void HttpTestServer::Serve(int fd, int serial) {
  SSL* ssl = nullptr;
  if (ssl_context_) {
    ssl = SSL_new(static_cast<SSL_CTX*>(ssl_context_.get()));
    // A failed TLS handshake ends the connection before any request is recorded, and the OpenSSL
    // error queue is cleared.
    if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ERR_clear_error();
      Forget(fd);
      return;
    }
  }
  Connection connection(fd, ssl);
  sockaddr_in peer{};
  socklen_t peer_length = sizeof peer;
  char peer_text[INET_ADDRSTRLEN] = "";
  // The client address text stays empty if getpeername fails.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) == 0) {
    inet_ntop(AF_INET, &peer.sin_addr, peer_text, sizeof peer_text);
  }
  for (;;) {
    RecordedRequest request;
    request.connection = serial;
    request.client_address = peer_text;
    if (!connection.ReadRequest(request)) break;
    std::function<void(const RecordedRequest&)> observer;
    {
      std::lock_guard lock(mutex_);
      // Every request is recorded and passed to the observer before the limit is checked, so
      // refused requests still show up in Requests and in the log.
      requests_.push_back(request);
      observer = observer_;
    }
    if (observer) observer(request);

    // A refused request gets a redirect to the verification path instead of its page.
    const bool admitted = !limiter_ || limiter_->Admit(request.client_address, request.Path(),
                                                       std::chrono::steady_clock::now());
    ScriptedResponse response =
        admitted ? Answer(request)
                 : ScriptedResponse::Redirect(limiter_->Options().verification_path);
    if (response.reset_at_once) {
      connection.Reset();
      break;
    }
    // never-answer keeps the connection open without a reply until Stop.
    if (response.never_answer) {
      WaitUnlessStopping(std::chrono::milliseconds::max());
      break;
    }
    // A delay cut short by Stop closes the connection without an answer.
    if (response.delay.count() > 0 && !WaitUnlessStopping(response.delay)) break;

    // "Connection: close" or an HTTP/1.0 request line makes the server close after this response,
    // and the head then says so.
    const bool client_closes = Lower(request.Header("Connection").value_or("")) == "close" ||
                               request.request_line.ends_with("HTTP/1.0");
    const bool closes = response.close_connection || client_closes;
    // A generated body of body-size bytes takes the place of the body text.
    const std::size_t body_size =
        response.generated_body_size > 0 ? response.generated_body_size : response.body.size();
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       (response.reason.empty() ? ReasonFor(response.status) : response.reason) +
                       "\r\n";
    for (const std::string& line : response.header_lines) head += line + "\r\n";
    // Content-Length is added only when the script did not set one; a chunked body never gets one.
    if (response.chunked)
      head += "Transfer-Encoding: chunked\r\n";
    else if (!HasHeader(response.header_lines, "Content-Length"))
      head += "Content-Length: " + std::to_string(body_size) + "\r\n";
    if (closes) head += "Connection: close\r\n";
    head += "\r\n";
    if (!connection.Write(head)) break;

    // HEAD requests and 204 or 304 answers get the head only. reset-after caps the bytes sent, so
    // body-size 1000 with reset-after 10 sends 10 bytes and then resets.
    const bool head_only =
        request.Method() == "HEAD" || response.status == 204 || response.status == 304;
    const std::size_t limit =
        head_only ? 0 : std::min(body_size, response.reset_after_body_bytes.value_or(body_size));
    bool written = true;
    std::string chunk;
    // Each pass sends at most 64 KiB: pattern bytes from the running offset, or a slice of the
    // body text. In chunked mode each piece becomes its own chunk, preceded by a hex size line.
    for (std::size_t offset = 0; written && offset < limit; offset += chunk.size()) {
      std::size_t size = std::min(kWriteChunk, limit - offset);
      if (response.generated_body_size > 0) {
        chunk.resize(size);
        for (std::size_t i = 0; i < size; ++i) chunk[i] = PatternByte(offset + i);
      } else {
        chunk = response.body.substr(offset, size);
      }
      if (response.chunked) {
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", size);
        written =
            connection.Write(size_line) && connection.Write(chunk) && connection.Write("\r\n");
      } else {
        written = connection.Write(chunk);
      }
    }
    if (!written) break;
    // Once reset-after is set the connection is reset, even when the whole body fitted under the
    // limit.
    if (response.reset_after_body_bytes) {
      connection.Reset();
      break;
    }
    // The closing zero-size chunk follows a chunked body but is not sent when only the head was.
    if (response.chunked && !head_only && !connection.Write("0\r\n\r\n")) break;
    if (closes) break;
  }
  // Every exit from the loop closes and unregisters the socket here; the SSL object is freed
  // afterwards by the Connection destructor.
  Forget(fd);
}

}  // namespace test_support
