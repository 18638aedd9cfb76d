#include "app/query/run_transport.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/net/cookie_store.h"
#include "platform/os/desktop.h"
#include "web/timed_http_request.h"

namespace app {
namespace {

bool HasHeader(std::string_view lines, std::string_view name) {
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = std::min(lines.find("\r\n", at), lines.size());
    const std::string_view line = lines.substr(at, end - at);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
      return true;
    }
    at = end + 2;
  }
  return false;
}

// The lines a browser sends for a page it is asked to open, after the engine's own and where
// the engine gives none of that name; the client adds its agent.
std::string HomeHeaders(const std::string& engine_lines, const std::string& address) {
  std::string lines = engine_lines;
  const std::pair<std::string_view, std::string> defaults[] = {
      {"Accept", "*/*"},
      {"Referer", address},
      {"Accept-Language", "zh-cn"},
      {"Content-Type", "application/x-www-form-urlencoded"},
  };
  for (const auto& [name, value] : defaults) {
    if (!HasHeader(engine_lines, name)) lines += std::string(name) + ": " + value + "\r\n";
  }
  return lines;
}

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
      stop_(std::move(stop)) {}

RunTransport::~RunTransport() = default;

WebResponse RunTransport::Fetch(const std::string& address,
                                std::function<bool(std::string_view)> may_follow,
                                const std::string& headers) {
  web::TimedHttpRequestOptions options{.stop = stop_, .cookie_store = cookies_};
  if (!headers.empty()) options.headers = headers;
  if (!proxy_.empty()) options.proxy = proxy_;
  // On the worker's own thread: it has no window to keep answering, and a request then costs
  // no hand-over to another thread and back.
  web::TimedHttpResponse fetched =
      web::TimedHttpFetchOnThisThread(desktop_.clock(), address, options, std::move(may_follow));
  return WebResponse{.status = fetched.status,
                     .final_address = std::move(fetched.final_url),
                     .redirects = std::move(fetched.redirects),
                     .headers = std::move(fetched.raw_headers),
                     .body = std::move(fetched.body),
                     .failure = FailureOf(fetched.failure),
                     .failure_reason = std::move(fetched.failure_reason)};
}

WebResponse RunTransport::FetchHome(const std::string& address, const std::string& headers) {
  WebResponse response = Fetch(address, {}, HomeHeaders(headers, address));
  const std::string& page = response.final_address.empty() ? address : response.final_address;
  if (const std::optional<platform::net::CookieOrigin> origin =
          platform::net::CookieOriginOf(page)) {
    response.cookies = cookies_->CookiesFor(*origin);
  }
  if (response.final_address.empty()) response.final_address = address;
  return response;
}

WebResponse RunTransport::FetchResult(const std::string& address,
                                      std::function<bool(std::string_view)> may_follow,
                                      const std::string& headers) {
  return Fetch(address, std::move(may_follow), headers);
}

void RunTransport::DropCookies() {
  // A new jar rather than the old one emptied: a request abandoned on a stop may still be
  // setting cookies in the old one.
  cookies_ = std::make_shared<platform::net::CookieStore>();
}

}  // namespace app
