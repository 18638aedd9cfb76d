/*
 * Sends HTTP and HTTPS requests through libcurl and follows redirects itself, one exchange per
 * hop. A session holds the agent text and, for proxied access, a parsed proxy list. Connect checks
 * a host and port, and OpenRequest turns a verb and path into an absolute URL.
 * InternetRequest::Send leases a pooled easy and multi handle pair and, on each hop, configures
 * the easy handle, attaches cookies from the store and drives the transfer on the multi handle,
 * where a stop request or a deadline can wake it. It keeps only the last response's headers and
 * body for Read and the Take calls, and it sorts failures into a TransferFailure with a short
 * reason.
 */
#include "platform/net/internet_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/percent_encoding.h"
#include "platform/base/text_trim.h"
#include "platform/net/cookie_store.h"
#include "platform/net/curl_runtime.h"
#include "platform/net/host_characters.h"
#include "platform/net/transfer_pool.h"
#include "platform/net/trusted_authorities.h"

namespace platform::net {
namespace {

// Send stops following once hop reaches this, so one Send makes at most 21 exchanges and follows
// 20 redirects.
constexpr int kMostRedirects = 20;
// Bigger bodies fail the request instead of exhausting memory.
constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;

// Only ASCII A to Z change, so the result never depends on the locale and bytes above 0x7F pass
// through untouched.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sizes are compared first, so "Accept" never matches "Accept-Language".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Every header name comparison goes through this, so padding around a name never hides a header.
std::string_view Trim(std::string_view text) {
  return platform::TrimBlanks(text);
}

// Up to the first line break, so an agent can never add header lines of its own.
std::string FirstLine(std::string_view text) {
  // For "Agent\r\nX: y" this gives "Agent"; text without a break is kept whole.
  return std::string(text.substr(0, text.find_first_of("\r\n")));
}

// Bytes a request line cannot carry as they are go percent-encoded.
bool KeptInRequestLine(unsigned char byte) {
  // Space, control bytes, DEL and every byte of 0x80 and above fall outside this range.
  return byte > 0x20 && byte < 0x7F;
}

// The caller's header lines that can be sent: not empty, with a name before ":".
std::vector<std::string> SendableHeaderLines(std::string_view headers) {
  std::vector<std::string> lines;
  while (!headers.empty()) {
    const std::size_t end = headers.find_first_of("\r\n");
    const std::string_view line = headers.substr(0, end);
    // Only one break character is consumed per pass, so "\r\n" leaves an empty piece between CR
    // and LF, and the check below drops it.
    headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 1);
    const std::size_t colon = line.find(':');
    // A line without a colon, or with only blanks before it (": x"), is dropped.
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)).empty()) continue;
    lines.emplace_back(line);
  }
  return lines;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    // Lines come from SendableHeaderLines, so each has a colon and the name is the trimmed text
    // before it.
    return EqualsIgnoringCase(Trim(std::string_view(line).substr(0, line.find(':'))), name);
  });
}

std::string SchemeOf(std::string_view url) {
  // Any URL that does not start with "https:", whatever its scheme, counts as http.
  return StartsWithIgnoringCase(url, "https:") ? "https" : "http";
}

// Owns a libcurl header list and frees it on destruction. It must outlive the transfer that uses
// it, because libcurl reads the list while the transfer runs.
class HeaderList {
 public:
  ~HeaderList() { curl_slist_free_all(list_); }
  void Add(const std::string& line) {
    // When the append fails, libcurl returns null and the old list stays intact, so that one line
    // is dropped rather than the whole list lost.
    if (curl_slist* grown = curl_slist_append(list_, line.c_str())) list_ = grown;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// What one exchange with a server brought back.
struct Exchange {
  // Header lines of the latest response, each ending in CR LF, including the empty line that
  // closes the block.
  std::string headers;
  std::vector<std::string> set_cookies;
  ResponseBody body;
  // Zero means no response code was received, and Perform then reports failure.
  long status = 0;
  // Absolute target that libcurl works out from a redirect response; empty when there is none.
  std::string redirect_url;
  CURLcode result = CURLE_OK;
  // Set by OnBody, so FailureOf can report the size limit rather than the write error libcurl
  // gives.
  bool too_large = false;
  bool timed_out = false;
  // Points at Perform's stop token and is valid only while that Perform runs.
  const std::stop_token* stop = nullptr;
  // Used by OnBody to read the declared length and by FailureReasonOf to read the socket error.
  CURL* easy = nullptr;
  // Filled by libcurl with detail text on failure; it starts empty so an unset buffer can be
  // detected.
  char error[CURL_ERROR_SIZE] = {};
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  // libcurl calls this once per header line, status lines and the blank line after each block
  // included.
  auto& exchange = *static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  // Every status line starts a response; only the last one's headers and body are kept.
  if (line.substr(0, 5) == "HTTP/") {
    exchange.headers.clear();
    exchange.set_cookies.clear();
    exchange.body.clear();
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  exchange.headers.append(line);
  exchange.headers += "\r\n";
  if (StartsWithIgnoringCase(line, "Set-Cookie:")) {
    // 11 is the length of "Set-Cookie:", so only the trimmed value is stored.
    exchange.set_cookies.emplace_back(Trim(line.substr(11)));
  }
  // Returning any other count makes libcurl fail the transfer.
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  // For example, with 10 bytes left under the limit, a 16-byte chunk fails the whole transfer;
  // nothing is kept partly.
  if (exchange.body.size() + size * count > kMaxBodyBytes) {
    exchange.too_large = true;
    return 0;  // fails the transfer
  }
  // Checked while the body is empty, which is also after OnHeader clears it for a newer response.
  if (exchange.body.size() == 0) {
    // A declared length is room made once; a false one costs at most this much.
    constexpr curl_off_t kMostReserved = 16 << 20;
    curl_off_t length = -1;
    // The length stays -1 when the server declares none, such as in a chunked reply, and then
    // nothing is reserved.
    curl_easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A declared 100 MiB reserves 16 MiB; append grows the body beyond that as the data arrives.
    if (length > 0)
      exchange.body.reserve(static_cast<std::size_t>(std::min(length, kMostReserved)));
  }
  exchange.body.append(data, size * count);
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& exchange = *static_cast<Exchange*>(user);
  // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK. Configure turns progress
  // calls on so that this check runs during quiet transfers.
  return exchange.stop->stop_requested() ? 1 : 0;
}

// Its views borrow from Send's locals for a single hop, and lines points at Send's own vector.
struct ExchangeRequest {
  std::string_view agent;
  const ProxyServer* proxy;  // null: direct
  std::string_view url;
  std::string_view verb;
  std::string_view version;
  std::span<const std::uint8_t> body;
  const std::vector<std::string>* lines;
  std::string cookies;  // from the store, empty when none or not wanted
};

void ApplyVerbAndBody(CURL* easy, const ExchangeRequest& request) {
  if (!request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    // libcurl does not copy this data, so the caller's body bytes must stay alive until Drive
    // returns.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    // With a body, libcurl sends a POST; any other verb only renames the method and keeps the
    // body.
    if (request.verb != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(request.verb).c_str());
    }
  } else if (request.verb == "HEAD") {
    // Tells libcurl to send HEAD and not to wait for a body that will never arrive.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.verb != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(request.verb).c_str());
  }
}

// The request's own cookie line, then the caller's lines; libcurl's default Accept, Expect and
// form Content-Type are left out unless the caller sends them.
void BuildHeaders(HeaderList& list, const ExchangeRequest& request) {
  // The store's cookies go first. A Cookie line the caller sent is still added after it, unless a
  // cross-host redirect has removed it.
  if (!request.cookies.empty()) list.Add("Cookie: " + request.cookies);
  for (const std::string& line : *request.lines) list.Add(line);
  // An entry of just "Name:" makes libcurl drop its own header of that name.
  if (!HasHeader(*request.lines, "Accept")) list.Add("Accept:");
  if (!HasHeader(*request.lines, "Expect")) list.Add("Expect:");
  if (!request.body.empty() && !HasHeader(*request.lines, "Content-Type")) {
    list.Add("Content-Type:");
  }
}

bool Configure(CURL* easy, const ExchangeRequest& request, HeaderList& list, Exchange& exchange) {
  // Clears every option the pooled handle kept from its last use. Live connections survive, so
  // keep-alive still works.
  curl_easy_reset(easy);
  const std::string url(request.url);
  const std::string agent(request.agent);
  const std::string verb(request.verb);
  // A URL libcurl refuses is the only way Configure returns false.
  if (curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK) return false;
  // Restricts the transfer to these two schemes.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SHARE, CurlRuntime::Get().Share());
  // Keeps libcurl from using signals, which a threaded process cannot share.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer ended during a name lookup leaves the lookup's thread to finish by itself: a stop
  // or the process's exit must not wait for a name server.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  OpenSocketsCloseOnExec(easy);
  // libcurl copies string options, so the local strings may end with this function.
  curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
  // An empty string turns proxying off entirely, so proxy environment variables are ignored too.
  curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy ? request.proxy->address.c_str() : "");
  if (request.proxy != nullptr && request.proxy->user) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.proxy->user->c_str());
    // A user given without a password is sent with an empty password.
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.proxy->password.value_or("").c_str());
  }
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");  // else libcurl reads no_proxy itself
  // Replies to a proxy CONNECT stay out of the OnHeader callbacks, so the kept headers are the
  // server's own.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                   request.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  // Send follows redirects hop by hop so each hop gets its own proxy, cookie and scheme checks;
  // libcurl still reports the target through CURLINFO_REDIRECT_URL.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  // Progress calls must be on, or OnProgress never runs and a stop waits for the transfer to end.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, exchange.error);
  UseTrustedAuthorities(easy);
  ApplyVerbAndBody(easy, request);
  BuildHeaders(list, request);
  // The list belongs to Perform and lives across Drive.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.get());
  return true;
}

// Runs the transfer on the pair's multi handle, so a stop request wakes it at once, and so does
// a move of the deadline's clock. A transfer left unfinished is taken off the handle midway,
// which closes its connection.
CURLcode Drive(const TransferPool::Lease& lease, const std::stop_token& stop,
               TransferDeadline* deadline, bool& timed_out) {
  // Wakes a curl_multi_poll that is waiting, so a stop is seen without waiting out the 1 s sleep.
  // Leaving the scope unregisters the callback.
  std::stop_callback wake(stop, [multi = lease.multi()] { curl_multi_wakeup(multi); });
  if (curl_multi_add_handle(lease.multi(), lease.easy()) != CURLM_OK) return CURLE_FAILED_INIT;
  // This stays the result when the loop ends without a DONE message: after a stop, a deadline, a
  // perform error, or when nothing is running.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (;;) {
    if (stop.stop_requested()) break;
    if (deadline != nullptr && deadline->Passed()) {
      timed_out = true;
      break;
    }
    int running = 0;
    if (curl_multi_perform(lease.multi(), &running) != CURLM_OK) break;
    int queued = 0;
    if (CURLMsg* message = curl_multi_info_read(lease.multi(), &queued);
        message != nullptr && message->msg == CURLMSG_DONE) {
      result = message->data.result;
      break;
    }
    if (running == 0) break;
    constexpr int kLongestSleepMs = 1000;
    // Without a deadline, each poll sleeps at most 1 s before stop is checked again.
    if (deadline == nullptr) {
      curl_multi_poll(lease.multi(), nullptr, 0, kLongestSleepMs, nullptr);
      continue;
    }
    const std::optional<TransferDeadline::Sleep> sleep = deadline->BeforeSleep();
    // No sleep from BeforeSleep means no time is left, and this counts as a time-out.
    if (!sleep) {
      timed_out = true;
      break;
    }
    curl_waitfd clock_moved{.fd = sleep->wake_fd, .events = CURL_WAIT_POLLIN, .revents = 0};
    // A most_ms of 250 sleeps 250 ms, 5000 sleeps 1000 ms, and -1 sleeps 1000 ms.
    const int ms = sleep->most_ms < 0 ? kLongestSleepMs : std::min(sleep->most_ms, kLongestSleepMs);
    // A negative wake_fd means no clock descriptor, so no extra descriptors are watched.
    curl_multi_poll(lease.multi(), &clock_moved, sleep->wake_fd < 0 ? 0 : 1, ms, nullptr);
    // Each BeforeSleep is paired with an AfterSleep, whatever the poll returned.
    deadline->AfterSleep();
  }
  // Reached on every path after a successful add, so the leased pair is left without a transfer
  // attached.
  curl_multi_remove_handle(lease.multi(), lease.easy());
  return result;
}

// Fails when configuration fails, when the transfer fails, or when no status code came back.
bool Perform(const TransferPool::Lease& lease, const ExchangeRequest& request,
             const std::stop_token& stop, TransferDeadline* deadline, Exchange& exchange) {
  HeaderList list;
  exchange.stop = &stop;
  exchange.easy = lease.easy();
  if (!Configure(lease.easy(), request, list, exchange)) return false;
  exchange.result = Drive(lease, stop, deadline, exchange.timed_out);
  if (exchange.result != CURLE_OK) {
    if (IsVerificationFailure(exchange.result))
      ReportVerificationFailure(request.url, exchange.error[0] != '\0'
                                                 ? exchange.error
                                                 : curl_easy_strerror(exchange.result));
    return false;
  }
  curl_easy_getinfo(lease.easy(), CURLINFO_RESPONSE_CODE, &exchange.status);
  char* redirect = nullptr;
  // libcurl gives this target even though it does not follow redirects here.
  if (curl_easy_getinfo(lease.easy(), CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
      redirect != nullptr) {
    exchange.redirect_url = redirect;
  }
  // A transfer that ends cleanly with status 0 is a failure, and FailureOf classes it as kOther.
  return exchange.status != 0;
}

TransferFailure FailureOf(const Exchange& exchange, const std::stop_token& stop) {
  // Checked first because OnBody's refusal shows up as a plain write error. A stop comes before
  // the deadline, so a stopped Send reads as stopped.
  if (exchange.too_large) return TransferFailure::kTooLarge;
  if (stop.stop_requested()) return TransferFailure::kStopped;
  if (exchange.timed_out) return TransferFailure::kTimedOut;
  switch (exchange.result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    // This is libcurl's own time-out, not the deadline's, and it is grouped with connection
    // failures.
    case CURLE_OPERATION_TIMEDOUT:
      return TransferFailure::kConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return TransferFailure::kTls;
    default:
      return TransferFailure::kOther;
  }
}

// Why an exchange failed, in a few words a person reading a log or a journal knows.
std::string FailureReasonOf(const Exchange& exchange, TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kNone:
      return {};
    case TransferFailure::kStopped:
      return "stopped";
    case TransferFailure::kTimedOut:
      return "timed out";
    case TransferFailure::kTooLarge:
      return "too large";
    default:
      break;
  }
  // Stays 0 when libcurl recorded no socket error.
  long os_error = 0;
  if (exchange.easy != nullptr) curl_easy_getinfo(exchange.easy, CURLINFO_OS_ERRNO, &os_error);
  // The errno is checked before the code, so for example CURLE_COULDNT_CONNECT with ECONNRESET
  // gives "reset".
  if (os_error == ECONNRESET || os_error == EPIPE) return "reset";
  switch (exchange.result) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "name not found";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "proxy name not found";
    case CURLE_COULDNT_CONNECT:
      if (os_error == ECONNREFUSED) return "connection refused";
      if (os_error == ENETUNREACH || os_error == EHOSTUNREACH) return "unreachable";
      return "cannot connect";
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return "certificate";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
      return "tls";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return "reset";
    case CURLE_GOT_NOTHING:
      return "closed without an answer";
    case CURLE_PARTIAL_FILE:
      return "cut short";
    case CURLE_PROXY:
      return "proxy";
    default:
      return "other";
  }
}

bool IsRedirect(long status) {
  // 300, 304 and other 3xx codes are not followed.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::unique_ptr<InternetSession> InternetSession::Open(std::string_view agent,
                                                       InternetAccess access,
                                                       std::string_view proxy) {
  std::unique_ptr<InternetSession> session(new InternetSession());
  // Cutting the agent at its first line break stops it from adding header lines.
  session->agent_ = FirstLine(agent);
  session->access_ = access;
  // Any proxy text given for other access kinds is ignored.
  if (access != InternetAccess::kProxy) return session;
  session->proxies_ = ProxyList::Parse(proxy);
  // Proxied access with an unparsable list gives no session at all.
  if (!session->proxies_) return nullptr;
  session->proxy_text_ = proxy;
  return session;
}

CookieStore& InternetSession::Cookies() const {
  // A session without its own store uses the one CookieStore::ForProxy returns for proxy_text_,
  // which Open sets only for proxied sessions.
  return cookie_store_ ? *cookie_store_ : CookieStore::ForProxy(proxy_text_);
}

const ProxyServer* InternetSession::ProxyServerFor(std::string_view scheme) const {
  // Null means direct for direct sessions; for a proxied session, Send takes null from For as a
  // refusal.
  if (access_ != InternetAccess::kProxy || !proxies_) return nullptr;
  return proxies_->For(scheme);
}

std::string InternetSession::ProxyFor(std::string_view scheme) const {
  const ProxyServer* server = ProxyServerFor(scheme);
  return server != nullptr ? server->address : std::string();
}

std::unique_ptr<InternetConnection> InternetSession::Connect(std::string_view host,
                                                             int port) const {
  // Only a non-empty host made entirely of host characters is accepted.
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) return nullptr;
  if (port < 0 || port > 65535) return nullptr;
  std::string lower(host);
  // The host is lowercased once here, so every URL built from it carries a lowercase host.
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return std::unique_ptr<InternetConnection>(new InternetConnection(*this, std::move(lower), port));
}

std::unique_ptr<InternetRequest> InternetConnection::OpenRequest(std::string_view verb,
                                                                 std::string_view path,
                                                                 std::string_view version,
                                                                 std::uint32_t flags) const {
  // Letters, digits, '-' and '_' only, which keeps spaces and line breaks out of the request line.
  const bool token_verb = !verb.empty() && std::all_of(verb.begin(), verb.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
  if (!token_verb) return nullptr;
  // The path must be absolute and single-line; other bytes are percent-encoded below.
  if (path.empty() || path.front() != '/' || path.find_first_of("\r\n") != std::string_view::npos) {
    return nullptr;
  }
  if (version.empty()) version = "HTTP/1.1";
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return nullptr;
  const bool secure = (flags & kInternetFlagSecure) != 0;
  const int port = port_ == kInternetDefaultPort ? (secure ? 443 : 80) : port_;
  std::string url = secure ? "https://" : "http://";
  url += host_ + ":" + std::to_string(port) + platform::PercentEncoded(path, KeptInRequestLine);
  return std::unique_ptr<InternetRequest>(new InternetRequest(
      session_, std::string(verb), std::move(url), std::string(version), flags));
}

InternetRequest::InternetRequest(const InternetSession& session, std::string verb, std::string url,
                                 std::string version, std::uint32_t flags)
    : session_(session),
      verb_(std::move(verb)),
      url_(std::move(url)),
      version_(std::move(version)),
      flags_(flags) {}

InternetRequest::~InternetRequest() = default;

bool InternetRequest::Send(std::string_view headers, std::span<const std::uint8_t> body,
                           std::stop_token stop, TransferDeadline* deadline) {
  // Everything is reset first, so a failed Send leaves no response behind. failure_ starts as
  // kOther, so early returns report "other".
  sent_ = false;
  raw_headers_.clear();
  body_.clear();
  // clear keeps the text mode, so the body's mode carries over from one Send to the next.
  const bool body_as_text = body_.as_text();
  read_offset_ = 0;
  status_ = 0;
  final_url_.clear();
  redirects_.clear();
  failure_ = TransferFailure::kOther;
  failure_reason_ = "other";
  // The lease is keyed by proxy text and held for every hop of this Send; without one the Send
  // fails.
  auto lease = TransferPool::Process().Take(session_.ProxyText());
  if (!lease) return false;
  const bool use_store = (flags_ & kInternetFlagNoCookies) == 0;
  CookieStore& store = session_.Cookies();
  // A copy of the header lines, so redirects can drop lines without touching the caller's text.
  std::vector<std::string> lines = SendableHeaderLines(headers);
  std::string url = url_;
  std::string verb = verb_;
  std::span<const std::uint8_t> payload = body;
  // Declared outside the loop so the last hop's results are still there after it.
  Exchange exchange;
  for (int hop = 0;; ++hop) {
    const std::optional<CookieOrigin> origin = CookieOriginOf(url);
    // A URL with no cookie origin fails the Send, redirect targets included.
    if (!origin) return false;
    const std::string scheme = SchemeOf(url);
    const ProxyServer* proxy = session_.ProxyServerFor(scheme);
    // A proxied session sends every hop, redirects included, through its proxy or not at all.
    if (session_.Proxied() && proxy == nullptr) return false;
    const ExchangeRequest request{
        .agent = session_.agent(),
        .proxy = proxy,
        .url = url,
        .verb = verb,
        .version = version_,
        .body = payload,
        .lines = &lines,
        .cookies = use_store ? store.CookiesFor(*origin) : std::string(),
    };
    exchange = Exchange{};
    // Each hop starts from an empty exchange, so the text mode is set again.
    exchange.body.KeepAsText(body_as_text);
    if (!Perform(*lease, request, stop, deadline, exchange)) {
      failure_ = FailureOf(exchange, stop);
      failure_reason_ = FailureReasonOf(exchange, failure_);
      return false;
    }
    // Only a hop that got an answer becomes the final URL.
    final_url_ = url;
    if (use_store) {
      // Cookies from every response, redirects included, are stored before the next hop is made.
      for (const std::string& set_cookie : exchange.set_cookies) store.Receive(*origin, set_cookie);
    }
    if ((flags_ & kInternetFlagNoAutoRedirect) != 0 || !IsRedirect(exchange.status) ||
        exchange.redirect_url.empty() || hop == kMostRedirects) {
      break;
    }
    // Recorded before the checks below, so a redirect that is then refused still appears here.
    redirects_.push_back(exchange.redirect_url);
    // Stopping here is still a success: the redirect response itself becomes the result.
    if (redirect_check_ && !redirect_check_(exchange.redirect_url)) break;
    const std::string next_scheme = SchemeOf(exchange.redirect_url);
    // A secure request never falls back to plain text; plain to secure only when allowed.
    if (scheme == "https" && next_scheme == "http") break;
    if (scheme == "http" && next_scheme == "https" &&
        (flags_ & kInternetFlagIgnoreRedirectToHttps) == 0) {
      break;
    }
    // 303 always turns into GET. 301 and 302 do so only after POST, and 307 and 308 keep the verb
    // and body; a POST answered by 302 becomes a GET without a body.
    if (exchange.status == 303 ||
        ((exchange.status == 301 || exchange.status == 302) && verb == "POST")) {
      verb = "GET";
      payload = {};
      // The body is left behind, and so are the lines describing it.
      std::erase_if(lines, [](const std::string& line) {
        const std::string_view name = Trim(std::string_view(line).substr(0, line.find(':')));
        return EqualsIgnoringCase(name, "Content-Length") ||
               EqualsIgnoringCase(name, "Content-Type");
      });
    }
    const std::optional<CookieOrigin> next = CookieOriginOf(exchange.redirect_url);
    // The next hop's URL is the redirect target. If it has no origin, the next hop fails at its
    // own origin check.
    if (next && next->host != origin->host) {
      // The caller's credentials were meant for the first host, not for whoever it points to.
      std::erase_if(lines, [](const std::string& line) {
        const std::string_view name = Trim(std::string_view(line).substr(0, line.find(':')));
        return EqualsIgnoringCase(name, "Cookie") || EqualsIgnoringCase(name, "Authorization");
      });
    }
    url = exchange.redirect_url;
  }
  // Only the last exchange's headers, body and status are kept.
  raw_headers_ = std::move(exchange.headers);
  body_ = std::move(exchange.body);
  status_ = static_cast<int>(exchange.status);
  failure_ = TransferFailure::kNone;
  failure_reason_.clear();
  sent_ = true;
  return true;
}

void ResponseBody::clear() {
  // The text or bytes mode is kept; only the contents go.
  bytes_.clear();
  text_.clear();
}

void ResponseBody::reserve(std::size_t size) {
  if (as_text_) {
    text_.reserve(size);
  } else {
    bytes_.reserve(size);
  }
}

void ResponseBody::append(const char* data, std::size_t size) {
  if (as_text_) {
    text_.append(data, size);
  } else {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
  }
}

// offset counts bytes already read and must not exceed the size. With 10 bytes and offset 4, 6
// bytes are returned, and the body is left empty.
std::vector<std::uint8_t> ResponseBody::TakeBytes(std::size_t offset) {
  std::vector<std::uint8_t> bytes;
  if (as_text_) {
    bytes.assign(text_.begin() + static_cast<std::ptrdiff_t>(offset), text_.end());
  } else {
    bytes = std::move(bytes_);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  clear();
  return bytes;
}

// Works like TakeBytes, but returns the bytes as a string.
std::string ResponseBody::TakeText(std::size_t offset) {
  std::string text;
  if (as_text_) {
    text = std::move(text_);
    text.erase(0, offset);
  } else {
    text.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.end());
  }
  clear();
  return text;
}

std::size_t InternetRequest::Read(std::span<std::uint8_t> buffer) {
  // With an 8-byte buffer, a 20-byte body and offset 16, this copies 4 bytes; at the end it
  // returns 0.
  const std::size_t count = std::min(buffer.size(), body_.size() - read_offset_);
  if (count > 0) std::memcpy(buffer.data(), body_.data() + read_offset_, count);
  read_offset_ += count;
  return count;
}

std::vector<std::uint8_t> InternetRequest::TakeBody() {
  std::vector<std::uint8_t> body = body_.TakeBytes(read_offset_);
  // The body is empty now, so reads start again from zero.
  read_offset_ = 0;
  return body;
}

std::string InternetRequest::TakeBodyText() {
  std::string body = body_.TakeText(read_offset_);
  read_offset_ = 0;
  return body;
}

std::optional<std::size_t> InternetRequest::QueryRawHeaders(std::span<char> buffer) const {
  // Room for a terminating zero is needed: 10 header bytes need 11. The returned length leaves the
  // terminator out.
  if (!sent_ || raw_headers_.size() + 1 > buffer.size()) return std::nullopt;
  std::memcpy(buffer.data(), raw_headers_.data(), raw_headers_.size());
  buffer[raw_headers_.size()] = '\0';
  return raw_headers_.size();
}

void PrepareInternetSessions() {
  // Each process-wide accessor is called once, so their setup happens here rather than inside the
  // first Send.
  TransferPool::Process();
  CookieStore::Process();
}

bool InternetSetCookie(std::string_view url, std::string_view name, std::string_view data) {
  const std::optional<CookieOrigin> origin = CookieOriginOf(url);
  if (!origin) return false;
  // With an empty name, data is taken as a whole Set-Cookie value. Otherwise name "id" with data
  // "7; Path=/" is stored as "id=7; Path=/".
  if (name.empty()) return CookieStore::Process().Receive(*origin, data);
  std::string set_cookie(name);
  set_cookie += '=';
  set_cookie.append(data);
  return CookieStore::Process().Receive(*origin, set_cookie);
}

std::string InternetGetCookie(std::string_view url) {
  const std::optional<CookieOrigin> origin = CookieOriginOf(url);
  // Empty when the URL has no origin; otherwise the process store's cookies for it.
  if (!origin) return {};
  return CookieStore::Process().CookiesFor(*origin);
}

}  // namespace platform::net
