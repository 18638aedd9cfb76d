#include "support/connect_proxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/http_test_server.h"
#include "support/loopback_sockets.h"
#include "support/raw_http_client.h"

namespace test_support {
namespace {

// A tunnel to a loopback server carries a whole exchange; any other host, another method or a
// port nobody listens on gets a refusal and no tunnel.
TEST(ConnectProxy, TunnelsToLoopbackPortsOnly) {
  HttpTestServer server;
  ASSERT_TRUE(server.Running());
  server.On("/p", ScriptedResponse::Text("through"));
  ConnectProxy proxy;
  ASSERT_TRUE(proxy.Running());
  const std::string target = "127.0.0.1:" + std::to_string(server.Port());
  const std::string nobody = "127.0.0.1:" + std::to_string(RefusedLoopbackPort());

  // The request may follow the CONNECT at once; the proxy passes it on once the tunnel is up.
  RawClient tunnel(proxy.Port());
  ASSERT_TRUE(tunnel.Send("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n" +
                          "GET /p HTTP/1.1\r\nHost: " + target + "\r\n\r\n"));
  while (!tunnel.pending().ends_with("through") && tunnel.ReadUntil(tunnel.pending().size() + 1)) {
  }
  EXPECT_TRUE(tunnel.pending().starts_with(
      "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK\r\n"))
      << tunnel.pending();
  EXPECT_TRUE(tunnel.pending().ends_with("\r\n\r\nthrough")) << tunnel.pending();

  struct Case {
    std::string request;
    std::string status_line;
  };
  const Case refused[] = {
      {"CONNECT example.invalid:443 HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
      {"CONNECT 10.1.2.3:443 HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
      {"CONNECT " + nobody + " HTTP/1.1\r\n\r\n", "HTTP/1.1 502 Bad Gateway"},
      {"GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
  };
  for (const Case& c : refused) {
    RawClient client(proxy.Port());
    ASSERT_TRUE(client.Send(c.request));
    EXPECT_EQ(client.ReadResponse().status_line, c.status_line) << c.request;
  }
  EXPECT_THAT(proxy.Targets(),
              ::testing::ElementsAre(target, "example.invalid:443", "10.1.2.3:443", nobody));
  EXPECT_EQ(server.RequestCount(), 1u);
}

}  // namespace
}  // namespace test_support
