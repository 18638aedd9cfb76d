// Requests through each kind of local proxy, and the cookie jar each proxy keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/cookie_store.h"
#include "platform/net/internet_session.h"
#include "platform/net/proxy_file.h"
#include "support/connect_proxy.h"
#include "support/http_test_server.h"

namespace platform::net {
namespace {

using test_support::ConnectProxy;
using test_support::ConnectProxyOptions;
using test_support::HttpTestServer;
using test_support::ScriptedResponse;

constexpr std::uint32_t kSecure = kInternetFlagReload | kInternetFlagNeedFile | kInternetFlagSecure;

class ProxyEgressTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(AddTrustedAuthority(server.AuthorityPem()));
  }

  // One request of `path` through the egress a proxy list line names; its body, or nullopt
  // when it failed.
  std::optional<std::string> Fetch(const Egress& egress, const std::string& path) {
    auto session = egress.direct ? InternetSession::Open("shoulu-test/1.0", InternetAccess::kDirect)
                                 : InternetSession::Open("shoulu-test/1.0", InternetAccess::kProxy,
                                                         egress.proxy);
    if (!session) return std::nullopt;
    auto connection = session->Connect("127.0.0.1", server.Port());
    auto request = connection->OpenRequest("GET", path, "HTTP/1.1", kSecure);
    if (!request->Send({})) return std::nullopt;
    std::string body;
    std::vector<std::uint8_t> chunk(4096);
    while (const std::size_t n = request->Read(chunk))
      body.append(chunk.begin(), chunk.begin() + n);
    return body;
  }

  static Egress EgressOf(const std::string& line) {
    ProxyFileContents contents = ParseProxyFile(line);
    EXPECT_EQ(contents.egresses.size(), 1u) << line;
    return contents.egresses.empty() ? Egress{} : contents.egresses.front();
  }

  HttpTestServer server{HttpTestServer::Options{.tls = true}};
};

// Each line format reaches the server through its kind of proxy with the credentials the proxy
// asks for (a password with ":" and "@" included); wrong ones get nothing through.
TEST_F(ProxyEgressTest, EveryKindOfProxyCarriesTheRequestWithItsCredentials) {
  server.On("/p", ScriptedResponse::Text("through"));
  using Kind = ConnectProxyOptions::Kind;
  struct Case {
    Kind kind;
    std::optional<std::string> user, password;
    std::string line_tail;  // after "127.0.0.1:PORT" or before it, see `line`
    bool url_form;
    bool reaches;
  };
  const Case cases[] = {
      {Kind::http_connect, {}, {}, "", false, true},
      {Kind::http_connect, "alice", "pa:ss@w0rd", ":alice:pa:ss@w0rd", false, true},
      {Kind::http_connect, "alice", "pa:ss@w0rd", ":alice:wrong", false, false},
      {Kind::http_connect, "alice", "pa:ss@w0rd", "", false, false},
      {Kind::http_connect, "bob", "x@y", "http://bob:x%40y@", true, true},
      {Kind::socks5, {}, {}, "socks5://", true, true},
      {Kind::socks5, {}, {}, "socks5h://", true, true},
      {Kind::socks5, "carol", "s:e@c", "socks5://carol:s:e@c@", true, true},
      {Kind::socks5, "carol", "s:e@c", "socks5h://carol:s%3Ae%40c@", true, true},
      {Kind::socks5, "carol", "s:e@c", "socks5://carol:nope@", true, false},
  };
  for (const Case& c : cases) {
    ConnectProxy proxy(
        ConnectProxyOptions{.kind = c.kind, .user = c.user, .password = c.password, .latency = {}});
    ASSERT_TRUE(proxy.Running());
    const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
    const std::string line = c.url_form ? c.line_tail + address : address + c.line_tail;
    SCOPED_TRACE(line);
    const std::size_t before = server.RequestCount();
    const std::optional<std::string> body = Fetch(EgressOf(line), "/p");
    if (c.reaches) {
      EXPECT_EQ(body, "through");
      ASSERT_EQ(proxy.Targets().size(), 1u);
      EXPECT_EQ(proxy.Targets()[0], "127.0.0.1:" + std::to_string(server.Port()));
      EXPECT_EQ(proxy.AuthFailures(), 0);
    } else {
      EXPECT_FALSE(body);
      EXPECT_TRUE(proxy.Targets().empty());
      EXPECT_GE(proxy.AuthFailures(), 1);
      EXPECT_EQ(server.RequestCount(), before);
    }
  }
}

// The engine hands each newcomer a session cookie; each proxy keeps its own, the direct way
// out keeps none of theirs, and clearing one proxy's jar leaves the others'.
TEST_F(ProxyEgressTest, EachProxyKeepsACookieJarOfItsOwn) {
  std::atomic<int> issued{0};
  server.SetFallback([&](const test_support::RecordedRequest& request) {
    ScriptedResponse response = ScriptedResponse::Text(request.Header("Cookie").value_or("none"));
    if (!request.Header("Cookie")) {
      response.header_lines = {"Set-Cookie: SID=" + std::to_string(++issued) + "; Path=/"};
    }
    return response;
  });
  ConnectProxy first;
  ConnectProxy second(ConnectProxyOptions{.kind = ConnectProxyOptions::Kind::socks5});
  const Egress a = EgressOf("127.0.0.1:" + std::to_string(first.Port()));
  const Egress b = EgressOf("socks5://127.0.0.1:" + std::to_string(second.Port()));
  const Egress direct = EgressOf("direct");
  CookieStore::Process().Clear();
  EXPECT_EQ(Fetch(a, "/x"), "none");
  EXPECT_EQ(Fetch(b, "/x"), "none");
  EXPECT_EQ(Fetch(a, "/x"), "SID=1");
  EXPECT_EQ(Fetch(b, "/x"), "SID=2");
  EXPECT_EQ(Fetch(direct, "/x"), "none");
  EXPECT_EQ(Fetch(direct, "/x"), "SID=3");
  CookieStore::ForProxy(a.proxy).Clear();
  EXPECT_EQ(Fetch(a, "/x"), "none");
  EXPECT_EQ(Fetch(b, "/x"), "SID=2");
  EXPECT_EQ(Fetch(a, "/x"), "SID=4");
}

}  // namespace
}  // namespace platform::net
