#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/search/search_engine.h"

namespace platform::net {
class CookieStore;
}  // namespace platform::net
namespace platform::os {
class Desktop;
}

namespace app {

// How one session reaches the engine: its home page and its result pages through the timed
// client on the worker's own thread, whose connections are kept alive from one request to the
// next, and one cookie jar for both, so what the home page sets goes with every result request
// of the session. Through the session's proxy; a stop ends any request at once. A request that
// times out closes its connection, so the next one goes on a fresh one. Lives on the worker's
// thread.
class RunTransport {
 public:
  RunTransport(platform::os::Desktop& desktop, std::string proxy, std::stop_token stop);
  ~RunTransport();
  RunTransport(const RunTransport&) = delete;
  RunTransport& operator=(const RunTransport&) = delete;

  // The home page, with a browser's headers and redirects followed. `headers`: extra header
  // lines ("Name: value\r\n") an engine asks for. The response's `cookies` are those the jar
  // then holds for the page's address.
  WebResponse FetchHome(const std::string& address, const std::string& headers = {});
  // `may_follow` is asked before each redirect is followed, on the calling thread.
  WebResponse FetchResult(const std::string& address,
                          std::function<bool(std::string_view)> may_follow,
                          const std::string& headers = {});
  // Forgets every cookie of the session, the home page's too, so the next session starts
  // without them. The jar is this transport's own: another engine's session, or another egress
  // through the same proxy, keeps its cookies.
  void DropCookies();

 private:
  WebResponse Fetch(const std::string& address, std::function<bool(std::string_view)> may_follow,
                    const std::string& headers);

  platform::os::Desktop& desktop_;
  std::string proxy_;
  std::shared_ptr<platform::net::CookieStore> cookies_;
  std::stop_token stop_;
};

}  // namespace app
