#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/proxy_list.h"

namespace platform::net {

// How a session reaches servers.
enum class InternetAccess { kDirect = 1, kProxy = 3 };

// Request flags, with the bit values callers already use.
inline constexpr std::uint32_t kInternetFlagReload = 0x80000000;  // no cache exists: always true
inline constexpr std::uint32_t kInternetFlagNeedFile = 0x10;      // bodies are kept in memory
inline constexpr std::uint32_t kInternetFlagNoCookies = 0x80000;
inline constexpr std::uint32_t kInternetFlagNoAutoRedirect = 0x200000;
inline constexpr std::uint32_t kInternetFlagSecure = 0x800000;
inline constexpr std::uint32_t kInternetFlagIgnoreRedirectToHttps = 0x4000;

// Port 0 asks for the scheme's own port.
inline constexpr int kInternetDefaultPort = 0;

class CookieStore;
class InternetConnection;
class InternetRequest;

// Why a Send failed, in the terms a caller can act on.
enum class TransferFailure { kNone, kConnect, kTls, kTooLarge, kStopped, kTimedOut, kOther };

// A time limit of a transfer kept on the caller's clock (which a test may move by hand), watched
// by the transfer's own waits on the sending thread: no other thread takes part.
class TransferDeadline {
 public:
  // What the transfer's next sleep also watches.
  struct Sleep {
    int wake_fd = -1;  // readable when the clock has moved; -1: none
    int most_ms = -1;  // real milliseconds the sleep may last at most; -1: no limit
  };
  virtual ~TransferDeadline() = default;
  virtual bool Passed() const = 0;
  // Before each sleep: none when the limit has passed. Whatever moves the clock from here on
  // makes `wake_fd` readable.
  virtual std::optional<Sleep> BeforeSleep() = 0;
  virtual void AfterSleep() = 0;
};

// The root of a chain session → connection → request, each closed by its destruction. Later
// objects keep what they need of earlier ones, so the order of closing is free.
// The requests of every direct session share one cookie store (CookieStore::Process()); those
// of a proxied session share the proxy's (CookieStore::ForProxy), and prefer the kept-alive
// connections their proxy's last requests left. A session given a store of its own
// (UseCookieStore) keeps its cookies there instead.
class InternetSession {
 public:
  // `proxy` for kProxy is a proxy list (ProxyList): one address for every scheme, or
  // "http=ADDRESS" and "https=ADDRESS" entries separated by spaces or ";", a plain entry serving
  // the other schemes. It chooses the proxy of each request and of each redirect it follows; a
  // scheme it names none for is refused, not sent direct. Null when kProxy has no usable list.
  static std::unique_ptr<InternetSession> Open(std::string_view agent, InternetAccess access,
                                               std::string_view proxy = {});
  // Null for an empty host or one with characters no host name holds.
  std::unique_ptr<InternetConnection> Connect(std::string_view host, int port) const;

  const std::string& agent() const { return agent_; }
  // The proxy's address for a scheme ("http" or "https"), without credentials; empty for a
  // direct connection, and for a scheme a proxied session refuses.
  std::string ProxyFor(std::string_view scheme) const;
  // The proxy server for a scheme; null for a direct connection or a refused scheme.
  const ProxyServer* ProxyServerFor(std::string_view scheme) const;
  bool Proxied() const { return access_ == InternetAccess::kProxy; }
  // The proxy text the session was opened with; empty for a direct one.
  const std::string& ProxyText() const { return proxy_text_; }
  // The session's requests keep their cookies in `store` (null: the shared one of the proxy).
  void UseCookieStore(std::shared_ptr<CookieStore> store) { cookie_store_ = std::move(store); }
  CookieStore& Cookies() const;

 private:
  InternetSession() = default;
  std::shared_ptr<CookieStore> cookie_store_;
  std::string agent_;
  std::string proxy_text_;
  InternetAccess access_ = InternetAccess::kDirect;
  std::optional<ProxyList> proxies_;
};

class InternetConnection {
 public:
  // Null for an empty verb, a path not starting with "/" or holding line breaks, or a version
  // other than "HTTP/1.1" or "HTTP/1.0" (empty means "HTTP/1.1").
  std::unique_ptr<InternetRequest> OpenRequest(std::string_view verb, std::string_view path,
                                               std::string_view version, std::uint32_t flags) const;

 private:
  friend class InternetSession;
  InternetConnection(InternetSession session, std::string host, int port)
      : session_(std::move(session)), host_(std::move(host)), port_(port) {}
  InternetSession session_;
  std::string host_;
  int port_;
};

// A response body as bytes or as text, whichever its taker asked for before it came, so that
// taking it hands the memory over instead of copying a page.
class ResponseBody {
 public:
  void KeepAsText(bool text) { as_text_ = text; }
  bool as_text() const { return as_text_; }
  std::size_t size() const { return as_text_ ? text_.size() : bytes_.size(); }
  const char* data() const {
    return as_text_ ? text_.data() : reinterpret_cast<const char*>(bytes_.data());
  }
  void clear();
  void reserve(std::size_t size);
  void append(const char* data, std::size_t size);
  // The bytes from `offset` on; the body is empty afterwards.
  std::vector<std::uint8_t> TakeBytes(std::size_t offset);
  std::string TakeText(std::size_t offset);

 private:
  bool as_text_ = false;
  std::vector<std::uint8_t> bytes_;
  std::string text_;
};

// One request: Send once, then Read the body in chunks and QueryRawHeaders.
class InternetRequest {
 public:
  ~InternetRequest();
  InternetRequest(const InternetRequest&) = delete;
  InternetRequest& operator=(const InternetRequest&) = delete;

  // `headers` are lines ending in CR LF, added after the request's own; empty lines and lines
  // without ":" are left out. A stop request ends the transfer at once and fails it, and so
  // does the deadline, when given, once it has passed; the connection of a transfer ended so
  // is closed, never used again. False when no response arrived (refused, reset, certificate
  // not trusted, stopped, timed out).
  bool Send(std::string_view headers, std::span<const std::uint8_t> body = {},
            std::stop_token stop = {}, TransferDeadline* deadline = nullptr);
  // Copies the next part of the body; 0 at its end (and before a successful Send).
  std::size_t Read(std::span<std::uint8_t> buffer);
  // How many body bytes the next reads can still give.
  std::size_t Available() const { return body_.size() - read_offset_; }
  // The body bytes the next reads would give, handed over whole instead of copied; reads
  // give nothing after it.
  std::vector<std::uint8_t> TakeBody();
  // The same as text: handed over without a copy when KeepBodyAsText came before Send.
  std::string TakeBodyText();
  void KeepBodyAsText() { body_.KeepAsText(true); }
  // The final response's status line and header lines, each ending in CR LF, then an empty
  // line, zero-terminated into `buffer`. nullopt, with the buffer untouched, when nothing was
  // received or the text and its zero do not fit; else the text's length.
  std::optional<std::size_t> QueryRawHeaders(std::span<char> buffer) const;

  // Asked before each redirect is followed, with the address it points to; false leaves the
  // redirect itself as the final response. Set before Send.
  void SetRedirectCheck(std::function<bool(std::string_view next_url)> check) {
    redirect_check_ = std::move(check);
  }
  // After Send: the final response's status (0 without one), the address it came from, every
  // redirect's target in order (an unfollowed last one included), and why Send failed.
  int Status() const { return status_; }
  const std::string& FinalUrl() const { return final_url_; }
  const std::vector<std::string>& Redirects() const { return redirects_; }
  TransferFailure Failure() const { return failure_; }
  // Why Send failed, in a few words ("connection refused", "reset", "timed out", "certificate",
  // "name not found", ...); empty after a successful one.
  const std::string& FailureReason() const { return failure_reason_; }

 private:
  friend class InternetConnection;
  struct Target;
  InternetRequest(const InternetSession& session, std::string verb, std::string url,
                  std::string version, std::uint32_t flags);

  InternetSession session_;
  std::string verb_;
  std::string url_;
  std::string version_;
  std::uint32_t flags_;
  bool sent_ = false;
  std::string raw_headers_;
  ResponseBody body_;
  std::size_t read_offset_ = 0;
  std::function<bool(std::string_view)> redirect_check_;
  int status_ = 0;
  std::string final_url_;
  std::vector<std::string> redirects_;
  TransferFailure failure_ = TransferFailure::kNone;
  std::string failure_reason_;
};

// Stores a cookie for `url` as a response setting "name=data" would (data may carry
// attributes). An empty name takes "name=value" from the data. False when it is refused.
bool InternetSetCookie(std::string_view url, std::string_view name, std::string_view data);
// The cookies a request to `url` would send, "a=1; b=2".
std::string InternetGetCookie(std::string_view url);

// Makes the process-wide parts (libcurl, the connection cache, the cookie store) now, so that
// an object made after this call may still use them while it is destroyed at exit.
void PrepareInternetSessions();

// Starts reading the system's trusted authorities in the background (once per process), so the
// first secure request does not spend its time on them.
void PrepareTrustedAuthorities();

// Adds an authority (PEM, one or more certificates) to the ones trusted for secure requests of
// every session. Trust is only ever added; verification is never turned off. False when the
// text holds no certificate.
bool AddTrustedAuthority(std::string_view pem);

}  // namespace platform::net
