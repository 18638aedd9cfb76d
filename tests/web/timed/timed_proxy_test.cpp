#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "support/connect_proxy.h"
#include "support/http_test_server.h"
#include "support/loopback_sockets.h"
#include "web/timed_http_request.h"

namespace web {
namespace {

namespace os = platform::os;
using test_support::ConnectProxy;
using test_support::HttpTestServer;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;

class TimedProxyTest : public ::testing::Test {
 protected:
  std::string Fetch(std::string url, std::string proxy) {
    const ByteBlock page = TimedHttpRequest(desktop, url, {.proxy = std::move(proxy)});
    return std::string(page.begin(), page.end());
  }

  os::SteadyClock clock;
  os::headless::HeadlessDisplay display;
  os::Desktop desktop{display, clock};
};

// A proxy's password may hold "=", ":" and, percent-encoded, "@" and ";": requests of either
// scheme go to the proxy with exactly those credentials, never direct.
TEST_F(TimedProxyTest, APasswordOfAnyCharactersReachesTheProxy) {
  struct Case {
    std::string credentials;  // as written in the address
    std::string basic;        // base64 of user:password as sent
  };
  const Case cases[] = {
      {"u:pa=ss", "dTpwYT1zcw=="},      // u:pa=ss
      {"u:a:b", "dTphOmI="},            // u:a:b
      {"u:p%40s%3Bt", "dTpwQHM7dA=="},  // u:p@s;t
  };
  const std::string refused = "127.0.0.1:" + std::to_string(test_support::RefusedLoopbackPort());
  for (const Case& c : cases) {
    for (const std::string scheme : {"http", "https"}) {
      HttpTestServer proxy;
      ASSERT_TRUE(proxy.Running());
      const std::string wanted = "Basic " + c.basic;
      proxy.SetFallback([wanted](const RecordedRequest& request) {
        if (request.Header("Proxy-Authorization") != wanted) {
          ScriptedResponse challenge = ScriptedResponse::Text("", 407);
          challenge.header_lines.push_back("Proxy-Authenticate: Basic realm=\"p\"");
          return challenge;
        }
        // A tunnel is refused: reaching the proxy with the credentials is what counts.
        return ScriptedResponse::Text("via", request.Method() == "CONNECT" ? 403 : 200);
      });
      const std::string target = scheme + "://" + refused + "/t";
      const std::string page =
          Fetch(target, "http://" + c.credentials + "@127.0.0.1:" + std::to_string(proxy.Port()));
      const std::vector<RecordedRequest> asked = proxy.Requests();
      ASSERT_FALSE(asked.empty()) << c.credentials << " " << scheme << ": went direct";
      EXPECT_EQ(asked.back().Header("Proxy-Authorization"), wanted) << c.credentials;
      if (scheme == "http") {
        EXPECT_EQ(page, "via");
        EXPECT_EQ(asked.back().request_line, "GET " + target + " HTTP/1.1");
      } else {
        EXPECT_EQ(asked.back().request_line, "CONNECT " + refused + " HTTP/1.1");
      }
    }
  }
}

// A redirect from http to https keeps to the proxy: one address serves both schemes, and the
// "http=…;https=…" form gives each scheme its own. The secure server is never asked directly.
TEST_F(TimedProxyTest, ARedirectToHttpsKeepsToTheProxy) {
  HttpTestServer secure({.tls = true});
  ASSERT_TRUE(secure.Running());
  const std::string secure_target = "127.0.0.1:" + std::to_string(secure.Port());
  const auto redirecting = [&](HttpTestServer& plain_proxy) {
    plain_proxy.SetFallback([&](const RecordedRequest& request) {
      if (request.Method() == "GET")
        return ScriptedResponse::Redirect("https://" + secure_target + "/final");
      return ScriptedResponse::Text("no tunnels here", 403);
    });
  };
  const std::string origin = "http://origin.test:81/start";

  {  // One address: the https hop asks the same proxy for a tunnel.
    HttpTestServer proxy;
    redirecting(proxy);
    Fetch(origin, "127.0.0.1:" + std::to_string(proxy.Port()));
    const std::vector<RecordedRequest> asked = proxy.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].request_line, "GET " + origin + " HTTP/1.1");
    EXPECT_EQ(asked[1].request_line, "CONNECT " + secure_target + " HTTP/1.1");
    EXPECT_EQ(secure.ConnectionCount(), 0);
  }
  {  // Each scheme its own proxy.
    HttpTestServer http_proxy;
    redirecting(http_proxy);
    ConnectProxy https_proxy;
    ASSERT_TRUE(https_proxy.Running());
    Fetch(origin,
          "http=127.0.0.1:" + std::to_string(http_proxy.Port()) + ";https=" + https_proxy.Url());
    ASSERT_EQ(http_proxy.Requests().size(), 1u);
    EXPECT_EQ(http_proxy.Requests()[0].request_line, "GET " + origin + " HTTP/1.1");
    EXPECT_EQ(https_proxy.Targets(), std::vector<std::string>{secure_target});
    EXPECT_EQ(secure.ConnectionCount(), 1) << "only through the tunnel";
  }
}

// An unusable proxy fails the request; it is not sent direct.
TEST_F(TimedProxyTest, AnUnusableProxyIsNeverBypassed) {
  HttpTestServer server;
  ASSERT_TRUE(server.Running());
  server.SetFallback([](const RecordedRequest&) { return ScriptedResponse::Text("direct"); });
  for (const std::string proxy :
       {"http://p :1", "http://u:p@ss@127.0.0.1:1", "ftp://127.0.0.1:1", "https=127.0.0.1:1x"}) {
    EXPECT_EQ(Fetch(server.Url("/"), proxy), "") << proxy;
  }
  // A list naming a proxy only for https refuses an http address.
  EXPECT_EQ(Fetch(server.Url("/"), "https=127.0.0.1:1"), "");
  EXPECT_EQ(server.ConnectionCount(), 0);
}

}  // namespace
}  // namespace web
