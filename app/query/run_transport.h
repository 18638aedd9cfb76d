#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/search/search_engine.h"

namespace platform::net {
class CookieStore;
class HttpRequest;
}  // namespace platform::net
namespace platform::os {
class Desktop;
}

namespace app {

// How one run reaches the engine: home pages through one kept request object (browser-like
// headers, the cookies it sets returned), result pages through the timed client on the
// worker's own thread, whose connections are kept alive from one request to the next. Both
// through the run's proxy; a stop ends either at once. Lives on the worker's thread.
class RunTransport {
 public:
  RunTransport(platform::os::Desktop& desktop, std::string proxy, std::stop_token stop);
  ~RunTransport();
  RunTransport(const RunTransport&) = delete;
  RunTransport& operator=(const RunTransport&) = delete;

  // `headers`: extra header lines ("Name: value\r\n") an engine asks for.
  WebResponse FetchHome(const std::string& address, const std::string& headers = {});
  // `may_follow` is asked before each redirect is followed, on the calling thread.
  WebResponse FetchResult(const std::string& address,
                          std::function<bool(std::string_view)> may_follow,
                          const std::string& headers = {});
  // Forgets the cookies the result pages have set, so the next session starts without them.
  // The jar is this transport's own: another engine's session, or another egress through the
  // same proxy, keeps its cookies.
  void DropCookies();

 private:
  platform::os::Desktop& desktop_;
  std::string proxy_;
  std::shared_ptr<platform::net::CookieStore> cookies_;
  std::stop_token stop_;
  std::unique_ptr<platform::net::HttpRequest> home_request_;
};

}  // namespace app
