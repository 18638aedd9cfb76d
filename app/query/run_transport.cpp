#include "app/query/run_transport.h"

#include "platform/net/cookie_store.h"
#include "platform/net/http_request.h"
#include "platform/os/desktop.h"
#include "web/com_http_request.h"
#include "web/timed_http_request.h"

namespace app {
namespace {

WebResponse::Failure FailureOf(web::TimedHttpResponse::Failure failure) {
  using From = web::TimedHttpResponse::Failure;
  using To = WebResponse::Failure;
  switch (failure) {
    case From::kNone:
      return To::none;
    case From::kTimedOut:
      return To::timed_out;
    case From::kConnect:
      return To::connect;
    case From::kTls:
      return To::tls;
    case From::kTooLarge:
      return To::too_large;
    case From::kStopped:
      return To::stopped;
    case From::kOther:
      break;
  }
  return To::other;
}

}  // namespace

RunTransport::RunTransport(platform::os::Desktop& desktop, std::string proxy, std::stop_token stop)
    : desktop_(desktop),
      proxy_(std::move(proxy)),
      cookies_(std::make_shared<platform::net::CookieStore>()),
      stop_(std::move(stop)),
      home_request_(platform::net::HttpRequest::Create()) {}

RunTransport::~RunTransport() = default;

WebResponse RunTransport::FetchHome(const std::string& address, const std::string& headers) {
  WebResponse response;
  std::string extra_headers = headers;
  web::ComHttpRequestOptions options{.method = 0,
                                     .returnedCookies = &response.cookies,
                                     .returnedHeaders = &response.headers,
                                     .status = &response.status};
  if (!extra_headers.empty()) options.headers = &extra_headers;
  if (!proxy_.empty()) options.proxy = proxy_;
  options.requestObject = home_request_.get();
  options.stop = stop_;
  const web::ByteBlock page = web::ComHttpRequest(address, options);
  response.body.assign(page.begin(), page.end());
  response.final_address = address;
  if (stop_.stop_requested()) {
    response.failure = WebResponse::Failure::stopped;
  } else if (response.status == 0) {
    response.failure = WebResponse::Failure::other;
  }
  return response;
}

WebResponse RunTransport::FetchResult(const std::string& address,
                                      std::function<bool(std::string_view)> may_follow,
                                      const std::string& headers) {
  web::TimedHttpRequestOptions options{.stop = stop_, .cookie_store = cookies_};
  if (!headers.empty()) options.headers = headers;
  if (!proxy_.empty()) options.proxy = proxy_;
  // On the worker's own thread: it has no window to keep answering, and a row's request then
  // costs no hand-over to another thread and back.
  web::TimedHttpResponse fetched =
      web::TimedHttpFetchOnThisThread(desktop_.clock(), address, options, std::move(may_follow));
  WebResponse response{.status = fetched.status,
                       .final_address = std::move(fetched.final_url),
                       .redirects = std::move(fetched.redirects),
                       .headers = std::move(fetched.raw_headers),
                       .body = std::move(fetched.body),
                       .failure = FailureOf(fetched.failure)};
  return response;
}

void RunTransport::DropCookies() {
  // A new jar rather than the old one emptied: a request abandoned on a stop may still be
  // setting cookies in the old one.
  cookies_ = std::make_shared<platform::net::CookieStore>();
}

}  // namespace app
