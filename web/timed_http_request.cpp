#include "web/timed_http_request.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/net/internet_session.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/message.h"
#include "platform/os/thread.h"
#include "platform/os/thread_waker.h"
#include "platform/os/wait.h"
#include "platform/os/waitable.h"
#include "web/code_page_text.h"
#include "web/header_line.h"
#include "web/pump_wait.h"
#include "web/text_between.h"
#include "web/url_parts.h"

namespace web {
namespace {

namespace net = platform::net;
namespace os = platform::os;

constexpr int kDefaultTimeoutMs = 60'000;
constexpr std::size_t kRawHeaderCapacity = 2048;
// All input, posted, timer, paint and hot-key messages; sent ones are handled by the wait.
constexpr std::uint32_t kWakeMask = os::QS_KEY | os::QS_MOUSEMOVE | os::QS_MOUSEBUTTON |
                                    os::QS_POSTMESSAGE | os::QS_TIMER | os::QS_PAINT |
                                    os::QS_HOTKEY | 0x0400;

constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr char kDefaultAccept[] =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

const std::string& FollowRedirectsMark() {
  static const std::string mark = Utf8ToGbk("假");
  return mark;
}

const std::string& NoRedirectsMark() {
  static const std::string mark = Utf8ToGbk("真");
  return mark;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Contains(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }) != text.end();
}

std::string TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string AsText(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string UserAgent(std::string_view headers) {
  if (!Contains(headers, "User-Agent:")) return kDefaultAgent;
  std::string agent = TrimSpaces(TextBetween(headers, "User-Agent:", "\r\n"));
  if (agent.empty()) agent = HeaderValue(headers);
  return agent;
}

// An explicit port of a secure address; 443 otherwise.
int SecurePort(std::string_view url) {
  std::string_view authority = url.substr(std::min<std::size_t>(8, url.size()));
  authority = authority.substr(0, authority.find('/'));
  if (authority.find(':') == std::string_view::npos) return 443;
  const int port = UrlPort(authority);
  return port > 0 ? port : 443;
}

void CompleteHeaders(std::string& headers, const std::string& url) {
  if (!Contains(headers, "Accept")) headers += kDefaultAccept;
  if (Contains(headers, "RefererNo")) {
    if (const std::size_t at = headers.find("RefererNo"); at != std::string::npos) {
      headers.erase(at, 9);
    }
  } else if (!Contains(headers, "Referer")) {
    headers += "Referer: " + url + "\r\n";
  }
  if (!Contains(headers, "Accept-Language")) headers += "Accept-Language: zh-cn\r\n";
}

std::uint32_t RequestFlags(const RequestBlock& block, bool secure, bool follow_redirects) {
  std::uint32_t flags = net::kInternetFlagReload | net::kInternetFlagNeedFile;
  if (!TrimSpaces(block[RequestBlock::kCookiesOrRawHeaders]).empty()) {
    flags |= net::kInternetFlagNoCookies;
  }
  if (!follow_redirects) flags |= net::kInternetFlagNoAutoRedirect;
  flags |= secure ? net::kInternetFlagSecure : net::kInternetFlagIgnoreRedirectToHttps;
  return flags;
}

// The whole body, handed over as the bytes or the text it was kept as.
template <class Body>
Body ReadBody(net::InternetRequest& request) {
  if constexpr (std::is_same_v<Body, ByteBlock>) {
    return request.TakeBody();
  } else {
    return request.TakeBodyText();
  }
}

std::string RawHeaders(const net::InternetRequest& request) {
  std::string buffer(kRawHeaderCapacity, ' ');
  if (!request.QueryRawHeaders(buffer)) return buffer;
  return AsText(buffer);
}

// Every "Set-Cookie: " line: its name=value item goes to the collected text. A request that
// used the process's cookies has had the session store them for the address that set them;
// storing them again for the host's root would make two cookies of one, sent twice to the
// deeper paths. So only a request that carried the caller's cookies stores them, for the host.
std::string CollectCookies(std::string_view raw_headers, const std::string& host,
                           bool store_for_host) {
  std::string collected;
  if (!Contains(raw_headers, "Set-Cookie: ")) return collected;
  while (!raw_headers.empty()) {
    const std::size_t end = raw_headers.find("\r\n");
    std::string_view line = raw_headers.substr(0, end);
    raw_headers = end == std::string_view::npos ? std::string_view{} : raw_headers.substr(end + 2);
    if (!Contains(line, "Set-Cookie: ")) continue;
    line.remove_prefix(std::min<std::size_t>(12, line.size()));
    collected += TextBefore(line, ";") + ";";
    if (!store_for_host) continue;
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const std::string_view data =
        equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
    net::InternetSetCookie("http://" + host, name, data);
  }
  return collected;
}

void FailBlock(RequestBlock& block) {
  block[RequestBlock::kUrlOrBody].clear();
  block[RequestBlock::kRedirectFlag].clear();
  // Neither the verb nor the cookies sent may come back as if the response had set them.
  block[RequestBlock::kVerbOrCookies].clear();
  block[RequestBlock::kCookiesOrRawHeaders].clear();
}

// What a typed caller learns of the exchange beyond the block's entries.
struct ExchangeFacts {
  std::function<bool(std::string_view)> redirect_check;  // in
  std::shared_ptr<net::CookieStore> cookie_store;        // in
  net::TransferDeadline* deadline = nullptr;             // in; none: the caller keeps the time
  int status = 0;
  std::string final_url;
  std::vector<std::string> redirects;
  net::TransferFailure failure = net::TransferFailure::kNone;
  std::string failure_reason;
};

// Performs the block's request and writes entries 2 and 6 back; the body is the result, as
// bytes (ByteBlock) or as text (std::string), so that a page goes to the caller without a copy.
template <class Body>
Body PerformRequest(RequestBlock& block, const std::stop_token& stop,
                    ExchangeFacts* facts = nullptr);

// What one request of the caller shares with its thread. Whoever lets go last frees it.
struct RequestJob {
  RequestBlock block;
  ExchangeFacts facts;
  ByteBlock page;         // entry 1 coming back
  std::string text_page;  // instead of `page`, for a caller that wants text
  bool wants_text = false;
  std::stop_source stop;
  os::ThreadHandle done;
};

// The request threads of the process. A thread that has finished its request sleeps until it is
// handed the next one instead of ending, so a run of requests does not pay for a new thread (and
// the TLS library's per-thread state) every time; beyond a few idle ones, threads end. A caller
// gets back the thread that served it last whenever that one is idle, so a run's requests all go
// to one long-lived thread while none is abandoned. At exit every request still running is told
// to stop and every thread is joined, before the transfer library goes.
class RequestThreads {
 public:
  static RequestThreads& Process() {
    static RequestThreads threads;
    return threads;
  }

  bool Start(std::shared_ptr<RequestJob> job) {
    thread_local std::uint64_t last_served = 0;
    std::unique_lock lock(mutex_);
    JoinEnded();
    ++busy_;
    if (Worker* worker = TakeIdle(last_served)) {
      worker->job = std::move(job);
      // Told after letting go, so the thread it wakes does not at once wait for the lock.
      lock.unlock();
      worker->handed.notify_one();
      return true;
    }
    try {
      Worker& worker = workers_.emplace_back();
      worker.serial = ++serials_;
      worker.job = std::move(job);
      worker.thread = std::thread([this, &worker] { Work(worker); });
      last_served = worker.serial;
    } catch (const std::system_error&) {
      workers_.pop_back();
      --busy_;
      return false;
    }
    ++alive_;
    return true;
  }

  std::size_t Alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
  }
  std::size_t Busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
  }

  ~RequestThreads() {
    {
      std::lock_guard lock(mutex_);
      exiting_ = true;
      for (Worker& worker : workers_) {
        if (worker.job) worker.job->stop.request_stop();
      }
    }
    for (Worker& worker : workers_) worker.handed.notify_one();
    for (Worker& worker : workers_) worker.thread.join();
  }

 private:
  static constexpr std::size_t kMostIdle = 4;

  struct Worker {
    std::thread thread;
    std::uint64_t serial = 0;
    std::shared_ptr<RequestJob> job;  // the request it runs; null while idle
    std::condition_variable handed;   // a job was handed over, or the process exits
    bool ended = false;
  };

  RequestThreads() { net::PrepareInternetSessions(); }

  void Work(Worker& self) {
    std::unique_lock lock(mutex_);
    for (;;) {
      self.handed.wait(lock, [&] { return self.job != nullptr || exiting_; });
      if (!self.job) break;
      std::shared_ptr<RequestJob> job = self.job;
      lock.unlock();
      if (job->wants_text) {
        job->text_page =
            PerformRequest<std::string>(job->block, job->stop.get_token(), &job->facts);
      } else {
        job->page = PerformRequest<ByteBlock>(job->block, job->stop.get_token(), &job->facts);
      }
      lock.lock();
      self.job.reset();
      --busy_;
      // Idle before the caller hears of the answer, so the caller's next request finds this
      // thread free rather than handing it to another.
      const bool stays = !exiting_ && idle_.size() < kMostIdle;
      if (stays) idle_.push_back(&self);
      lock.unlock();
      job->done.signal();
      job.reset();
      lock.lock();
      if (!stays) break;
    }
    std::erase(idle_, &self);
    self.ended = true;
    --alive_;
  }

  // The idle thread with the given serial, else the one idle the shortest time (its memory is
  // the likeliest still in the caches); null when none is idle. mutex_ held.
  Worker* TakeIdle(std::uint64_t& serial) {
    if (idle_.empty()) return nullptr;
    auto it = std::find_if(idle_.begin(), idle_.end(),
                           [&](const Worker* worker) { return worker->serial == serial; });
    if (it == idle_.end()) it = std::prev(idle_.end());
    Worker* const worker = *it;
    idle_.erase(it);
    serial = worker->serial;
    return worker;
  }

  // mutex_ held.
  void JoinEnded() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->ended) {
        ++it;
        continue;
      }
      it->thread.join();
      it = workers_.erase(it);
    }
  }

  mutable std::mutex mutex_;
  std::list<Worker> workers_;
  std::vector<Worker*> idle_;  // in the order they became idle
  std::uint64_t serials_ = 0;
  std::size_t busy_ = 0;  // requests handed over and not finished, abandoned ones included
  std::size_t alive_ = 0;
  bool exiting_ = false;
};

std::chrono::milliseconds TimeoutOf(const TimedHttpRequestOptions& options) {
  if (!options.timeoutSeconds) return std::chrono::milliseconds(kDefaultTimeoutMs);
  // Longer than any wait can be given in milliseconds is as good as no end.
  constexpr std::int64_t kLongestMs = os::INFINITE - 1;
  const std::int64_t ms = std::int64_t{std::max(0, *options.timeoutSeconds)} * 1000;
  return std::chrono::milliseconds(std::min(ms, kLongestMs));
}

enum class WaitEnd { kFinished, kTimedOut, kStopped };

WaitEnd WaitForRequest(os::Desktop& desktop, const RequestJob& job,
                       std::chrono::milliseconds timeout, const std::stop_token& stop) {
  os::Event stopped(os::Event::Options{.manual_reset = true});
  std::stop_callback on_stop(stop, [&stopped] { stopped.set(); });
  // One timer for the whole time-out, armed before the first wait: messages arriving late in
  // the wait cannot stretch it, and no moment is left between reading the clock and sleeping.
  os::WaitableTimer ended(desktop.clock(), os::Event::Options{.manual_reset = true});
  ended.set(timeout);
  const os::Waitable* handles[] = {&job.done, &stopped, &ended};
  for (;;) {
    const std::uint32_t result =
        desktop.msg_wait_for_multiple_objects(handles, os::INFINITE, kWakeMask);
    const bool timed_out = ended.is_signalled();
    DispatchPendingMessages(desktop);
    // A failed wait would fail again at once; it ends like a time-out rather than spinning.
    if (timed_out || result == os::WAIT_FAILED) return WaitEnd::kTimedOut;
    if (stopped.is_signalled()) return WaitEnd::kStopped;
    if (job.done.is_signalled()) return WaitEnd::kFinished;
  }
}

ByteBlock ToBytes(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return ByteBlock(bytes, bytes + text.size());
}

// The page as text: up to its first zero byte.
std::string_view PageText(const ByteBlock& page) {
  const std::string_view bytes(reinterpret_cast<const char*>(page.data()), page.size());
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

std::string TimeoutNotice() {
  return Utf8ToGbk(
      "超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些"
      "。");
}

std::size_t LiveRequestThreads() {
  return RequestThreads::Process().Alive();
}

std::size_t BusyRequestThreads() {
  return RequestThreads::Process().Busy();
}

void WinInetRequestThread(RequestBlock& block, std::stop_token stop) {
  block[RequestBlock::kUrlOrBody] = PerformRequest<std::string>(block, stop);
}

namespace {

template <class Body>
Body PerformRequest(RequestBlock& block, const std::stop_token& stop, ExchangeFacts* facts) {
  const std::string url = block[RequestBlock::kUrlOrBody];
  const std::string verb = block[RequestBlock::kVerbOrCookies] == "POST" ? "POST" : "GET";
  const bool follow_redirects = block[RequestBlock::kRedirectFlag] == FollowRedirectsMark();
  std::string lower_scheme = url.substr(0, 5);
  std::transform(lower_scheme.begin(), lower_scheme.end(), lower_scheme.begin(), LowerAscii);
  const bool secure = lower_scheme == "https";
  std::string headers = block[RequestBlock::kHeaders];
  const std::string& proxy = block[RequestBlock::kProxy];
  const std::string& cookies = block[RequestBlock::kCookiesOrRawHeaders];
  const std::string& body = block[RequestBlock::kBody];

  // The proxy serves the request and every redirect it follows, whatever their scheme; an
  // unusable one fails the request rather than letting it go direct.
  auto session =
      proxy.empty()
          ? net::InternetSession::Open(UserAgent(headers), net::InternetAccess::kDirect)
          : net::InternetSession::Open(UserAgent(headers), net::InternetAccess::kProxy, proxy);
  if (session && facts != nullptr && facts->cookie_store) {
    session->UseCookieStore(facts->cookie_store);
  }
  const std::string host = UrlHost(url);
  auto connection =
      session ? session->Connect(host, secure ? SecurePort(url) : UrlPort(url)) : nullptr;
  const std::uint32_t flags = RequestFlags(block, secure, follow_redirects);
  auto request =
      connection ? connection->OpenRequest(verb, UrlPath(url), "HTTP/1.1", flags) : nullptr;
  if (!request) {
    FailBlock(block);
    if (facts != nullptr) {
      facts->failure = net::TransferFailure::kOther;
      facts->failure_reason = "other";
    }
    return {};
  }
  if (facts != nullptr && facts->redirect_check) request->SetRedirectCheck(facts->redirect_check);
  if constexpr (!std::is_same_v<Body, ByteBlock>) request->KeepBodyAsText();

  CompleteHeaders(headers, url);
  std::span<const std::uint8_t> payload;
  if (verb == "POST" && !body.empty()) {
    if (!Contains(headers, "Content-Type")) {
      headers += "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    if (!Contains(headers, "Content-Length")) {
      headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    payload = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
  }
  if (!cookies.empty()) headers += "Cookie: " + cookies + "\r\n\r\n";
  request->Send(headers, payload, stop, facts != nullptr ? facts->deadline : nullptr);

  Body response_body = ReadBody<Body>(*request);
  std::string raw_headers = RawHeaders(*request);
  if (facts != nullptr) {
    facts->status = request->Status();
    facts->final_url = request->FinalUrl();
    facts->redirects = request->Redirects();
    facts->failure = request->Failure();
    facts->failure_reason = request->FailureReason();
  }
  request.reset();
  connection.reset();
  session.reset();

  block[RequestBlock::kVerbOrCookies] =
      CollectCookies(raw_headers, host, (flags & net::kInternetFlagNoCookies) != 0);
  block[RequestBlock::kUrlOrBody].clear();
  block[RequestBlock::kCookiesOrRawHeaders] = std::move(raw_headers);
  return response_body;
}

void FillBlock(RequestBlock& block, const std::string& url,
               const TimedHttpRequestOptions& options) {
  block[RequestBlock::kUrlOrBody] = url;
  block[RequestBlock::kVerbOrCookies] = options.method == 1 ? "POST" : "GET";
  block[RequestBlock::kProxy] = options.proxy.value_or("");
  block[RequestBlock::kHeaders] = options.headers.value_or("");
  if (options.body) block[RequestBlock::kBody].assign(options.body->begin(), options.body->end());
  block[RequestBlock::kCookiesOrRawHeaders] = options.cookies.value_or("");
  block[RequestBlock::kRedirectFlag] =
      options.noRedirect.value_or(false) ? NoRedirectsMark() : FollowRedirectsMark();
}

std::shared_ptr<RequestJob> MakeJob(const std::string& url,
                                    const TimedHttpRequestOptions& options) {
  auto job = std::make_shared<RequestJob>();
  FillBlock(job->block, url, options);
  job->facts.cookie_store = options.cookie_store;
  return job;
}

// A time-out on a desktop's clock, kept by the transfer's own waits: the calling thread listens
// to the clock for its duration, as any timed wait of the thread does.
class ClockDeadline final : public net::TransferDeadline {
 public:
  ClockDeadline(const os::Clock& clock, std::chrono::milliseconds timeout)
      : clock_(clock), due_(clock.now() + timeout), waker_(*os::ThreadWaker::current()) {
    clock_.add_listener(&waker_);
  }
  ~ClockDeadline() override {
    waker_.disarm();
    clock_.remove_listener(&waker_);
  }
  ClockDeadline(const ClockDeadline&) = delete;
  ClockDeadline& operator=(const ClockDeadline&) = delete;

  bool Passed() const override { return clock_.now() >= due_; }

  std::optional<Sleep> BeforeSleep() override {
    // Armed before the last look, so a move of the clock from here on reaches the descriptor.
    waker_.arm();
    const os::Clock::TimePoint now = clock_.now();
    if (now >= due_) return std::nullopt;
    const int most_ms = clock_.real_wait_ms(due_);
    clock_.note_idle(now);
    return Sleep{.wake_fd = waker_.native(), .most_ms = most_ms};
  }

  void AfterSleep() override {
    // Disarmed by a wake-up: its write is drained, so the thread's next wait does not end early.
    if (!waker_.armed()) {
      waker_.clear();
    } else {
      waker_.disarm();
    }
  }

 private:
  const os::Clock& clock_;
  const os::Clock::TimePoint due_;
  os::ThreadWaker& waker_;
};

TimedHttpResponse::Failure TypedFailure(net::TransferFailure failure) {
  using Failure = TimedHttpResponse::Failure;
  switch (failure) {
    case net::TransferFailure::kNone:
      return Failure::kNone;
    case net::TransferFailure::kConnect:
      return Failure::kConnect;
    case net::TransferFailure::kTls:
      return Failure::kTls;
    case net::TransferFailure::kTooLarge:
      return Failure::kTooLarge;
    case net::TransferFailure::kStopped:
      return Failure::kStopped;
    case net::TransferFailure::kTimedOut:
      return Failure::kTimedOut;
    case net::TransferFailure::kOther:
      break;
  }
  return Failure::kOther;
}

}  // namespace

ByteBlock TimedHttpRequest(os::Desktop& desktop, std::string& url,
                           const TimedHttpRequestOptions& options) {
  if (TrimSpaces(url).empty()) return {};
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "http://" + url;
  // A caller stopped before the request began sends nothing.
  if (options.stop.stop_requested()) return {};

  const std::shared_ptr<RequestJob> job = MakeJob(url, options);
  const RequestBlock& block = job->block;
  if (!RequestThreads::Process().Start(job)) return {};
  switch (WaitForRequest(desktop, *job, TimeoutOf(options), options.stop)) {
    case WaitEnd::kTimedOut:
      job->stop.request_stop();
      return ToBytes(TimeoutNotice());
    case WaitEnd::kStopped:
      job->stop.request_stop();
      return {};
    case WaitEnd::kFinished:
      break;
  }
  if (options.returnedHeaders != nullptr) {
    *options.returnedHeaders = AsText(block[RequestBlock::kCookiesOrRawHeaders]);
  }
  if (options.returnedCookies != nullptr) {
    *options.returnedCookies = AsText(block[RequestBlock::kVerbOrCookies]);
  }
  switch (options.conversion.value_or(0)) {
    case 1:
      return ToBytes(Utf8ToGbk(PageText(job->page)));
    case 2:
      return ToBytes(Big5ToSimplifiedGbk(PageText(job->page)));
    default:
      return std::move(job->page);
  }
}

namespace {

// Why a typed fetch fails before anything is sent; none when it may go. Gives an address without
// a scheme "http://".
std::optional<TimedHttpResponse::Failure> RefusedBeforeSending(
    std::string& url, const TimedHttpRequestOptions& options) {
  if (TrimSpaces(url).empty()) return TimedHttpResponse::Failure::kOther;
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "http://" + url;
  if (options.stop.stop_requested()) return TimedHttpResponse::Failure::kStopped;
  return std::nullopt;
}

}  // namespace

TimedHttpResponse TimedHttpFetch(os::Desktop& desktop, std::string url,
                                 const TimedHttpRequestOptions& options,
                                 std::function<bool(std::string_view)> follow_redirect) {
  using Failure = TimedHttpResponse::Failure;
  TimedHttpResponse response;
  if (const std::optional<Failure> refused = RefusedBeforeSending(url, options)) {
    response.failure = *refused;
    return response;
  }
  auto job = MakeJob(url, options);
  job->facts.redirect_check = std::move(follow_redirect);
  job->wants_text = true;
  if (!RequestThreads::Process().Start(job)) {
    response.failure = Failure::kOther;
    return response;
  }
  switch (WaitForRequest(desktop, *job, TimeoutOf(options), options.stop)) {
    case WaitEnd::kTimedOut:
      job->stop.request_stop();
      response.failure = Failure::kTimedOut;
      response.failure_reason = "timed out";
      return response;
    case WaitEnd::kStopped:
      job->stop.request_stop();
      response.failure = Failure::kStopped;
      return response;
    case WaitEnd::kFinished:
      break;
  }
  response.status = job->facts.status;
  response.final_url = std::move(job->facts.final_url);
  response.redirects = std::move(job->facts.redirects);
  response.failure = TypedFailure(job->facts.failure);
  response.failure_reason = std::move(job->facts.failure_reason);
  response.raw_headers = AsText(job->block[RequestBlock::kCookiesOrRawHeaders]);
  response.body = std::move(job->text_page);
  return response;
}

TimedHttpResponse TimedHttpFetchOnThisThread(
    const os::Clock& clock, std::string url, const TimedHttpRequestOptions& options,
    std::function<bool(std::string_view)> follow_redirect) {
  using Failure = TimedHttpResponse::Failure;
  TimedHttpResponse response;
  if (const std::optional<Failure> refused = RefusedBeforeSending(url, options)) {
    response.failure = *refused;
    return response;
  }
  // Made before anything else of the request, so the time-out covers it all.
  ClockDeadline deadline(clock, TimeoutOf(options));
  RequestBlock block;
  FillBlock(block, url, options);
  ExchangeFacts facts;
  facts.redirect_check = std::move(follow_redirect);
  facts.cookie_store = options.cookie_store;
  facts.deadline = &deadline;
  std::string body = PerformRequest<std::string>(block, options.stop, &facts);
  response.failure = TypedFailure(facts.failure);
  response.failure_reason = std::move(facts.failure_reason);
  // Ended midway, a request tells nothing of where it had got to, as with a handed-over one.
  if (response.failure == Failure::kTimedOut || response.failure == Failure::kStopped) {
    return response;
  }
  response.status = facts.status;
  response.final_url = std::move(facts.final_url);
  response.redirects = std::move(facts.redirects);
  response.raw_headers = AsText(block[RequestBlock::kCookiesOrRawHeaders]);
  response.body = std::move(body);
  return response;
}

}  // namespace web
