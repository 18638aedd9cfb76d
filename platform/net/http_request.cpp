/*
 * Sends one HTTP request at a time through the object's own libcurl easy handle, driven on its own
 * multi handle. Open checks the verb and address and clears earlier headers and response; the Set
 * calls store timeouts, proxy, credentials, options and headers under mutex_. Send passes the body
 * to Perform, which resets the easy handle, configures it from the stored settings and runs it in
 * Drive until it finishes, a phase limit runs out or Abort wakes it. A per-Send Transfer gathers
 * the status line, headers and body through callbacks, and they reach the response fields only
 * when the transfer succeeds.
 */
#include "platform/net/http_request.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/net/curl_runtime.h"
#include "platform/net/trusted_authorities.h"

namespace platform::net {
namespace {

using Clock = std::chrono::steady_clock;

// Bigger bodies end the request as failed instead of exhausting memory.
constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;
// Passed as CURLOPT_MAXREDIRS, so it only matters when follow_redirects_ is set.
constexpr long kMaxRedirects = 10;
// Zero means no limit; Limit maps every non-positive millisecond value here, so 0 and -1 both turn
// a phase limit off.
constexpr int kNoLimit = 0;

// Digits, ASCII letters and the listed punctuation; OR-ing 0x20 folds upper case onto lower, e.g.
// 'G' (0x47) becomes 'g' (0x67). The '\0' test is needed because strchr would otherwise match the
// string's terminator.
bool IsTokenChar(char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// An empty verb or header name is refused.
bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// CR, LF or NUL would end a header line early and start another; the explicit length 3 keeps the
// NUL in the set, which a plain literal would cut off.
bool IsSafeValue(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive equality, used for header names and the "https:" prefix.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

long long Limit(int ms) {
  return ms <= 0 ? kNoLimit : ms;
}

// libcurl's own connect limit covers resolving and connecting together: their sum, computed
// wide enough not to overflow.
long long ConnectLimit(const Timeouts& timeouts) {
  // For example, resolve 2000 and connect 3000 give 5000; if either is zero or negative, libcurl
  // gets no connect limit at all.
  const long long resolve = Limit(timeouts.resolve_ms), connect = Limit(timeouts.connect_ms);
  return resolve == kNoLimit || connect == kNoLimit ? kNoLimit : resolve + connect;
}

// An http or https address with a host, as libcurl reads it.
bool IsUsableUrl(const std::string& url) {
  // Usable only when parsing succeeds, the scheme is http or https and the host is non-empty; any
  // failing step leaves usable false.
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool usable = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
      usable = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) &&
               host[0] != '\0';
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return usable;
}

// Lets Slist free the whole header list with curl_slist_free_all.
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

}  // namespace

// The object's own libcurl handles; the multi handle keeps its connections alive between Sends.
struct HttpRequest::Handles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // Frees whichever handles were made, so a half-built Handles from Create is released too.
  ~Handles() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }
};

// What one Send collects while libcurl runs.
struct HttpRequest::Transfer {
  Slist headers;
  std::string status_line;
  std::string header_lines;
  std::vector<std::uint8_t> body;
  // Set when the body would pass kMaxBodyBytes; Perform then fails the Send even if libcurl's
  // result is read.
  bool too_big = false;
  // resolved and connected choose which phase limit Drive applies.
  bool resolved = false;
  bool connected = false;
  Clock::time_point resolved_at;
  // Moved forward by each header, body piece, connection and upload progress; the send and receive
  // limits count silence from here.
  Clock::time_point last_activity;
  // Compared with upload_size in Drive: below it the send limit applies, at or above it the
  // receive limit.
  curl_off_t uploaded = 0;
  curl_off_t upload_size = 0;
  CURLcode result = CURLE_OK;
  char error[CURL_ERROR_SIZE] = {};

  // Each call carries one header line. A line starting "HTTP/" begins a new response (after a
  // redirect or an interim reply), so the status line is replaced and earlier headers dropped; the
  // blank end line is skipped, and other lines end in CRLF, so "X: 1\n" is stored as "X: 1\r\n".
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    transfer.last_activity = Clock::now();
    if (line.starts_with("HTTP/")) {  // a new response: only the final one is kept
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      transfer.status_line = line;
      transfer.header_lines.clear();
    } else if (line != "\r\n" && line != "\n") {
      transfer.header_lines.append(line);
      if (!transfer.header_lines.ends_with("\r\n")) {
        if (transfer.header_lines.ends_with("\n")) transfer.header_lines.pop_back();
        transfer.header_lines += "\r\n";
      }
    }
    // Taking the whole count tells libcurl the line was accepted; a smaller return would fail the
    // transfer.
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    transfer.last_activity = Clock::now();
    // Returning 0, less than offered, makes libcurl stop with a write error. For example, with 10
    // bytes left under the limit, a 20-byte piece is refused whole.
    if (transfer.body.size() + size * count > kMaxBodyBytes) {
      transfer.too_big = true;
      return 0;
    }
    transfer.body.insert(transfer.body.end(), data, data + size * count);
    return size * count;
  }

  // Called once the name is resolved, to open the socket: the connect limit starts here.
  static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto& transfer = *static_cast<Transfer*>(self);
    // Only the first socket of a Send stamps resolved_at, so later sockets in the same Send do not
    // restart the connect limit.
    if (!transfer.resolved) {
      transfer.resolved = true;
      transfer.resolved_at = Clock::now();
    }
    // SOCK_CLOEXEC keeps the connection from being inherited by programs the process starts.
    int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
  }

  // Runs once the connection is made, before the request goes out; marking connected switches
  // Drive from the connect limit to the send and receive limits.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(self);
    transfer.connected = true;
    transfer.last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
  }
};

// Null when the process runtime is not ready or either handle cannot be made; the Handles
// destructor frees whatever was made.
std::unique_ptr<HttpRequest> HttpRequest::Create() {
  if (!CurlRuntime::Get().Ready()) return nullptr;
  auto handles = std::make_unique<Handles>();
  handles->easy = curl_easy_init();
  handles->multi = curl_multi_init();
  if (handles->easy == nullptr || handles->multi == nullptr) return nullptr;
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(handles)));
}

HttpRequest::HttpRequest(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

// Holding abort_mutex_ keeps a concurrent Abort from waking the multi handle while it is freed.
HttpRequest::~HttpRequest() {
  std::lock_guard lock(abort_mutex_);
  handles_.reset();
}

// State is reset before validation, so a refused Open leaves the object unopened, with no headers,
// no response and no abort flag. Asynchronous use is refused.
bool HttpRequest::Open(std::string_view verb, std::string_view url, bool asynchronous) {
  std::lock_guard lock(mutex_);
  opened_ = false;
  headers_.clear();
  ClearResponse();
  aborted_ = false;
  std::string address(url);
  if (asynchronous || !IsToken(verb) || !IsSafeValue(address) || !IsUsableUrl(address))
    return false;
  verb_ = verb;
  url_ = std::move(address);
  opened_ = true;
  return true;
}

bool HttpRequest::SetTimeouts(int resolve_ms, int connect_ms, int send_ms, int receive_ms) {
  std::lock_guard lock(mutex_);
  // -1 is accepted and, like 0, means no limit; anything lower is refused and leaves all four
  // limits unchanged.
  if (std::min({resolve_ms, connect_ms, send_ms, receive_ms}) < -1) return false;
  timeouts_ = {resolve_ms, connect_ms, send_ms, receive_ms};
  return true;
}

Timeouts HttpRequest::GetTimeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

bool HttpRequest::SetProxy(ProxySetting setting, std::string_view server, std::string_view bypass) {
  std::lock_guard lock(mutex_);
  // The bypass is checked before anything changes; for a named proxy, an unparsable server sets
  // proxy_refused_, and later Sends then fail in ApplyProxyAndCredentials.
  if (!IsSafeValue(bypass)) return false;
  proxy_setting_ = setting;
  proxy_server_ = setting == ProxySetting::kNamed ? std::string(server) : std::string();
  proxy_list_.reset();
  proxy_refused_ = false;
  if (setting == ProxySetting::kNamed) {
    proxy_list_ = ProxyList::Parse(server);
    proxy_refused_ = !proxy_list_;
  }
  // Bypass lists separate hosts by ";"; libcurl wants ",".
  proxy_bypass_ = bypass;
  // For example "a.example;b.example" becomes "a.example,b.example".
  std::replace(proxy_bypass_.begin(), proxy_bypass_.end(), ';', ',');
  return !proxy_refused_;
}

bool HttpRequest::SetCredentials(std::string_view user, std::string_view password, int target) {
  std::lock_guard lock(mutex_);
  // Any target other than the two enum values is refused. Open does not clear stored credentials,
  // so they apply to later requests too.
  if (target == static_cast<int>(CredentialTarget::kServer)) {
    server_user_ = user;
    server_password_ = password;
    server_credentials_ = true;
  } else if (target == static_cast<int>(CredentialTarget::kProxy)) {
    proxy_user_ = user;
    proxy_password_ = password;
    proxy_credentials_ = true;
  } else {
    return false;
  }
  return true;
}

bool HttpRequest::SetOption(int index, std::int64_t value) {
  std::lock_guard lock(mutex_);
  if (index == kOptionIgnoreCertificateErrors) {
    // Kept as a raw bit mask that ApplyCertificateChecks reads.
    ignored_certificate_errors_ = value;
    return true;
  }
  if (index == kOptionEnableRedirects) {
    follow_redirects_ = value != 0;
    return true;
  }
  return false;
}

std::optional<std::int64_t> HttpRequest::GetOption(int index) const {
  std::lock_guard lock(mutex_);
  if (index == kOptionIgnoreCertificateErrors) return ignored_certificate_errors_;
  if (index == kOptionEnableRedirects) return follow_redirects_ ? 1 : 0;
  return std::nullopt;
}

bool HttpRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  // Headers need an open request. A name already set, in any case, has its value replaced in
  // place, keeping its first position and spelling.
  if (!opened_ || !IsToken(name) || !IsSafeValue(value)) return false;
  auto same = std::find_if(headers_.begin(), headers_.end(),
                           [&](const auto& header) { return SameName(header.first, name); });
  if (same != headers_.end())
    same->second = value;
  else
    headers_.emplace_back(name, value);
  return true;
}

bool HttpRequest::Send(std::string_view text) {
  std::lock_guard lock(mutex_);
  return Perform(text);
}

bool HttpRequest::Send(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // The bytes are viewed as characters, not copied; Perform uses them only within this call.
  return Perform(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Waking curl_multi_poll lets Drive see aborted_ at once instead of after up to a second. The flag
// stays set until the next Open, so later Sends fail immediately.
void HttpRequest::Abort() {
  std::lock_guard lock(abort_mutex_);
  aborted_ = true;
  curl_multi_wakeup(handles_->multi);
}

std::vector<std::uint8_t> HttpRequest::ResponseBody() const {
  std::lock_guard lock(mutex_);
  return response_body_;
}

std::string HttpRequest::GetAllResponseHeaders() const {
  std::lock_guard lock(mutex_);
  return response_headers_;
}

int HttpRequest::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::string HttpRequest::StatusText() const {
  std::lock_guard lock(mutex_);
  // "HTTP/1.1 200 OK": everything after the second space.
  std::size_t code = status_line_.find(' ');
  if (code == std::string::npos) return {};
  // For example "HTTP/1.1 404 Not Found" gives "Not Found"; "HTTP/2 200", with one space, gives an
  // empty string.
  std::size_t text = status_line_.find(' ', code + 1);
  return text == std::string::npos ? std::string() : status_line_.substr(text + 1);
}

void HttpRequest::ClearResponse() {
  status_ = 0;
  status_line_.clear();
  response_headers_.clear();
  response_body_.clear();
}

// Every failing path leaves the response cleared; the collected status, headers and body are moved
// in only on success.
bool HttpRequest::Perform(std::string_view body) {
  ClearResponse();
  if (!opened_ || aborted_) return false;
  Transfer transfer;
  if (!ConfigureTransfer(transfer, body)) return false;
  CURL* easy = handles_->easy;
  if (curl_multi_add_handle(handles_->multi, easy) != CURLM_OK) return false;
  bool done = Drive(transfer);
  // Removed whatever the outcome, so the easy handle can be added again on the next Send.
  curl_multi_remove_handle(handles_->multi, easy);
  if (!done && IsVerificationFailure(transfer.result))
    ReportVerificationFailure(
        url_, transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(transfer.result));
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // A status of zero or less means no response line was received.
  if (!done || transfer.too_big || status <= 0) return false;
  status_ = static_cast<int>(status);
  status_line_ = std::move(transfer.status_line);
  response_headers_ = std::move(transfer.header_lines);
  response_body_ = std::move(transfer.body);
  return true;
}

bool HttpRequest::ConfigureTransfer(Transfer& transfer, std::string_view body) {
  CURL* easy = handles_->easy;
  // Resetting clears the previous Send's settings; callback data pointers then point at this
  // Send's local Transfer.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_SHARE, CurlRuntime::Get().Share());
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // Both the first request and any redirect are restricted to http and https.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // Keeps libcurl from using signals, which matters since requests may run on any thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer ended during a name lookup leaves the lookup's thread to finish by itself: a stop
  // or the process's exit must not wait for a name server.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow_redirects_ ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, Transfer::OnConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, Transfer::OnOpenSocket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
  ApplyVerbAndBody(transfer, body);
  if (!BuildHeaderList(transfer)) return false;
  if (!ApplyProxyAndCredentials()) return false;
  ApplyCertificateChecks();
  // libcurl's own limit backs the phase limits up inside a stuck resolver.
  if (const long long limit = ConnectLimit(timeouts_); limit != kNoLimit)
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit));
  return true;
}

// POST keeps libcurl's own redirect rules (a 302 turns it into a GET).
void HttpRequest::ApplyVerbAndBody(Transfer& transfer, std::string_view body) {
  CURL* easy = handles_->easy;
  // HEAD sends no body; GET without a body stays a GET. Any other verb, and GET with a body, sends
  // the body as POST fields under a custom verb; libcurl does not copy POSTFIELDS, and the body
  // outlives the transfer because Perform runs within Send.
  if (verb_ == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (verb_ == "GET" && body.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (verb_ != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb_.c_str());
  }
  // Zero for HEAD, so once connected Drive applies the receive limit.
  transfer.upload_size = verb_ == "HEAD" ? 0 : static_cast<curl_off_t>(body.size());
}

// Headers in the caller's order; libcurl's own Accept, Expect and form Content-Type are
// withheld, so that only what the caller set goes out.
bool HttpRequest::BuildHeaderList(Transfer& transfer) {
  // curl_slist_append returns the list head, the same pointer for a non-empty list; releasing
  // before reset keeps the grown list from being freed, and on failure the old list stays owned.
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(transfer.headers.get(), line.c_str());
    if (grown == nullptr) return false;
    static_cast<void>(transfer.headers.release());
    transfer.headers.reset(grown);
    return true;
  };
  auto has = [&](std::string_view wanted) {
    return std::any_of(headers_.begin(), headers_.end(),
                       [&](const auto& header) { return SameName(header.first, wanted); });
  };
  for (const auto& [name, value] : headers_) {
    // "Name;" is libcurl's spelling of a header with an empty value.
    if (!append(value.empty() ? name + ";" : name + ": " + value)) return false;
  }
  for (const char* withheld : {"Accept", "Expect", "Content-Type"}) {
    // "Name:" with no value makes libcurl drop its own header of that name.
    if (!has(withheld) && !append(std::string(withheld) + ":")) return false;
  }
  curl_easy_setopt(handles_->easy, CURLOPT_HTTPHEADER, transfer.headers.get());
  return true;
}

// Without a named proxy the connection is direct; proxies from the environment never apply.
// False when the named proxy is unusable or names none for the address's scheme.
bool HttpRequest::ApplyProxyAndCredentials() {
  CURL* easy = handles_->easy;
  const ProxyServer* proxy = nullptr;
  if (proxy_setting_ == ProxySetting::kNamed) {
    if (proxy_refused_ || !proxy_list_) return false;
    const bool secure = url_.size() >= 6 && SameName(std::string_view(url_).substr(0, 6), "https:");
    proxy = proxy_list_->For(secure ? "https" : "http");
    if (proxy == nullptr) return false;
  }
  // An empty proxy string makes the connection direct even when proxy variables are set in the
  // environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy != nullptr ? proxy->address.c_str() : "");
  // Credentials from the proxy list entry are used only when SetCredentials gave no proxy ones.
  if (proxy != nullptr && proxy->user && !proxy_credentials_) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy->user->c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy->password.value_or("").c_str());
  }
  // An empty list, not an unset one: libcurl would read no_proxy from the environment.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy_bypass_.c_str());
  if (proxy_credentials_) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy_user_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy_password_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  }
  if (server_credentials_) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, server_user_.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, server_password_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  return true;
}

// libcurl checks the chain (authority, usage, dates) as one; the check is skipped only when
// every error it can report is to be ignored, so asking for less never ignores more. libcurl
// keys kept connections and cached sessions by these settings, so a lenient request never
// lends its connection or session to a strict one.
void HttpRequest::ApplyCertificateChecks() {
  CURL* easy = handles_->easy;
  const std::int64_t chain = kIgnoreUnknownAuthority | kIgnoreWrongUsage | kIgnoreInvalidDate;
  // All three chain bits must be set; for example, ignoring only an unknown authority still
  // verifies the chain.
  const bool ignore_chain = (ignored_certificate_errors_ & chain) == chain;
  const bool ignore_name = (ignored_certificate_errors_ & kIgnoreNameMismatch) != 0;
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, ignore_chain ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, ignore_name ? 0L : 2L);
  // A false result leaves libcurl reading its own bundle.
  CurlRuntime::Get().UseSharedAuthorities(easy);
}

// Runs the transfer on the object's multi handle, so that the send and receive limits can
// watch the silence between pieces of progress and Abort can wake the wait.
bool HttpRequest::Drive(Transfer& transfer) {
  CURLM* multi = handles_->multi;
  const Clock::time_point start = Clock::now();
  transfer.last_activity = start;

  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return false;
    // No running transfer means libcurl finished; its result is read from the message queue after
    // the loop.
    if (running == 0) break;
    if (aborted_) return false;

    curl_off_t uploaded = 0;
    curl_easy_getinfo(handles_->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    if (uploaded != transfer.uploaded) {
      transfer.uploaded = uploaded;
      transfer.last_activity = Clock::now();
    }
    // Before resolving, the resolve limit counts from start; resolved but unconnected, the connect
    // limit counts from resolved_at; once connected, silence since last_activity is measured
    // against the send or receive limit.
    Clock::time_point from = start;
    long long limit = Limit(timeouts_.resolve_ms);
    if (transfer.resolved && !transfer.connected) {
      from = transfer.resolved_at;
      limit = Limit(timeouts_.connect_ms);
    } else if (transfer.connected) {
      from = transfer.last_activity;
      limit = Limit(transfer.uploaded < transfer.upload_size ? timeouts_.send_ms
                                                             : timeouts_.receive_ms);
    }
    // Waits at most one second, so progress and limits are rechecked; with 4000 ms left the wait
    // is 1000, with 300 ms left it is 300.
    int wait_ms = 1000;
    if (limit != kNoLimit) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      from + std::chrono::milliseconds(limit) - Clock::now())
                      .count();
      // The phase limit has run out; Perform then fails the Send.
      if (left <= 0) return false;
      wait_ms = static_cast<int>(std::min<long long>(left, wait_ms));
    }
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return false;
  }

  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    // Only the DONE message for this object's easy handle gives the result.
    if (message->msg == CURLMSG_DONE && message->easy_handle == handles_->easy) {
      transfer.result = message->data.result;
      return transfer.result == CURLE_OK;
    }
  }
  return false;
}

}  // namespace platform::net
