#include "platform/net/internet_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/cookie_store.h"
#include "support/http_test_server.h"

namespace platform::net {
namespace {

using test_support::CertificateFlaw;
using test_support::HttpTestServer;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;

// A scripted answer with some fields changed from their defaults.
template <typename Change>
ScriptedResponse Answer(Change change) {
  ScriptedResponse response;
  // The change runs on a fresh default response, so each case names only the fields it alters and
  // no two calls share state.
  change(response);
  return response;
}

// Every helper request uses these flags unless a test ORs more in, for example kPlain |
// kInternetFlagNoCookies to keep the store out of one request.
constexpr std::uint32_t kPlain = kInternetFlagReload | kInternetFlagNeedFile;

// The agent string given here is what the first test expects back in the User-Agent line.
std::unique_ptr<InternetSession> DirectSession() {
  return InternetSession::Open("shoulu-test/1.0", InternetAccess::kDirect);
}

// Returns nullptr when Connect refuses the host or port; otherwise the request belongs to a
// connection that goes out of scope here, and the tests go on to send through it.
std::unique_ptr<InternetRequest> OpenRequest(const InternetSession& session,
                                             const HttpTestServer& server, std::string_view verb,
                                             std::string_view path, std::uint32_t flags = kPlain) {
  auto connection = session.Connect("127.0.0.1", server.Port());
  if (!connection) return nullptr;
  return connection->OpenRequest(verb, path, "HTTP/1.1", flags);
}

// Appends only the count bytes each read reports. With a chunk size of 7 and a 70,001-byte body,
// that is 10,000 full reads, then one read of 1 byte, then a read of 0 that ends the loop.
std::string ReadAll(InternetRequest& request, std::size_t chunk_size) {
  std::string body;
  std::vector<std::uint8_t> chunk(chunk_size);
  while (const std::size_t count = request.Read(chunk))
    body.append(chunk.begin(), chunk.begin() + count);
  return body;
}

// Yields nullopt whenever QueryRawHeaders gives no length: before Send, after a failed Send, or
// when the head plus its terminating zero exceeds 4096 bytes.
std::optional<std::string> RawHeaders(const InternetRequest& request) {
  std::vector<char> buffer(4096);
  const auto length = request.QueryRawHeaders(buffer);
  if (!length) return std::nullopt;
  return std::string(buffer.data(), *length);
}

class InternetSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without this, cookies stored by an earlier test would show up in Cookie headers that later
    // tests expect to be absent.
    CookieStore::Process().Clear();
    ASSERT_TRUE(server.Running());
  }
  HttpTestServer server;
};

// Exactly the caller's lines go out after the request's own, none of the transfer library's
// defaults; the last one is followed by the end of the head.
TEST_F(InternetSessionTest, SendsTheRequestLineAgentAndTheCallersLinesInOrder) {
  server.On("/p", ScriptedResponse::Text("ok"));
  auto session = DirectSession();
  // The space in the query must go out percent-encoded, which is why the expected request line
  // reads q=1%202.
  auto request = OpenRequest(*session, server, "GET", "/p?q=1 2");
  ASSERT_TRUE(request);
  // The empty lines and the "no colon" line must not reach the server; only the three well-formed
  // lines survive, in the caller's order.
  ASSERT_TRUE(request->Send("X-One: 1\r\n\r\nno colon\r\nX-Two: 2\r\nCookie: a=1\r\n\r\n"));
  const RecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.request_line, "GET /p?q=1%202 HTTP/1.1");
  EXPECT_EQ(sent.Header("User-Agent"), "shoulu-test/1.0");
  EXPECT_EQ(sent.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  // Absent Accept and Expect lines show that no library defaults were added to the head.
  EXPECT_EQ(sent.Header("Accept"), std::nullopt);
  EXPECT_EQ(sent.Header("Expect"), std::nullopt);
  ASSERT_GE(sent.header_lines.size(), 3u);
  // Only the last three lines are compared, because the request's own lines (such as User-Agent
  // and Host) come first.
  const std::vector<std::string> tail(sent.header_lines.end() - 3, sent.header_lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"X-One: 1", "X-Two: 2", "Cookie: a=1"}));
  EXPECT_TRUE(sent.body.empty());
}

TEST_F(InternetSessionTest, PostsTheBodyWithTheCallersContentHeadersOnly) {
  server.On("/form", ScriptedResponse::Text("posted"));
  auto session = DirectSession();
  auto request = OpenRequest(*session, server, "POST", "/form");
  const std::string body(3000, 'b');  // long enough that a 100-continue would be asked for
  ASSERT_TRUE(
      request->Send("Content-Length: 3000\r\n",
                    std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
  const RecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.Method(), "POST");
  EXPECT_EQ(sent.body, body);
  // Even with a body, no Content-Type is invented; only the caller's Content-Length describes it.
  EXPECT_EQ(sent.Header("Content-Type"), std::nullopt);
  EXPECT_EQ(sent.Header("Expect"), std::nullopt);
  // The response of a POST is read in the same way as that of a GET.
  EXPECT_EQ(ReadAll(*request, 2048), "posted");
}

TEST_F(InternetSessionTest, ReadsALargeBodyInChunksOfAnySize) {
  // One body arrives chunked (100,000 bytes read 2048 at a time), the other sized by
  // Content-Length (70,001 bytes read 7 at a time).
  server.On("/big", Answer([](ScriptedResponse& r) {
              r.generated_body_size = 100'000;
              r.chunked = true;
            }));
  server.On("/sized", Answer([](ScriptedResponse& r) { r.generated_body_size = 70'001; }));
  auto session = DirectSession();
  for (const auto& [path, size, chunk] :
       {std::tuple{"/big", 100'000u, 2048u}, std::tuple{"/sized", 70'001u, 7u}}) {
    auto request = OpenRequest(*session, server, "GET", path);
    ASSERT_TRUE(request->Send({}));
    EXPECT_EQ(ReadAll(*request, chunk), test_support::PatternBody(size)) << path;
    std::uint8_t more[16];
    // Once a read has returned zero, a further read still returns zero.
    EXPECT_EQ(request->Read(more), 0u);
  }
}

// Taking the body gives what reads have not given yet, once; reads give nothing after it.
TEST_F(InternetSessionTest, TakingTheBodyGivesTheUnreadRestOnce) {
  server.On("/sized", Answer([](ScriptedResponse& r) { r.generated_body_size = 70'001; }));
  auto session = DirectSession();
  const std::string whole = test_support::PatternBody(70'001);
  // With 0 bytes read first, TakeBody returns all 70,001 bytes; with 5, it returns bytes 5 onward,
  // 69,996 of them.
  for (const std::size_t read_first : {std::size_t{0}, std::size_t{5}}) {
    auto request = OpenRequest(*session, server, "GET", "/sized");
    ASSERT_TRUE(request->Send({}));
    std::vector<std::uint8_t> first(read_first);
    ASSERT_EQ(request->Read(first), read_first);
    const std::vector<std::uint8_t> rest = request->TakeBody();
    EXPECT_EQ(std::string(rest.begin(), rest.end()), whole.substr(read_first)) << read_first;
    // Taking the body empties what remains, so Available drops to zero as well.
    EXPECT_EQ(request->Available(), 0u);
    EXPECT_TRUE(request->TakeBody().empty());
    std::uint8_t more[16];
    EXPECT_EQ(request->Read(more), 0u);
  }
}

// Kept as text or as bytes, the body reads and is taken the same either way.
TEST_F(InternetSessionTest, TheBodyKeptAsTextReadsAndIsTakenAsBytesWould) {
  server.On("/sized", Answer([](ScriptedResponse& r) { r.generated_body_size = 70'001; }));
  auto session = DirectSession();
  const std::string whole = test_support::PatternBody(70'001);
  // All four pairings of how the body is kept and how it is taken must give the same bytes.
  for (const bool as_text : {true, false}) {
    for (const bool take_text : {true, false}) {
      auto request = OpenRequest(*session, server, "GET", "/sized");
      if (as_text) request->KeepBodyAsText();
      ASSERT_TRUE(request->Send({}));
      std::vector<std::uint8_t> first(7);
      ASSERT_EQ(request->Read(first), 7u);
      EXPECT_EQ(std::string(first.begin(), first.end()), whole.substr(0, 7));
      // Available counts unread bytes only: 70,001 − 7 = 69,994.
      EXPECT_EQ(request->Available(), whole.size() - 7);
      std::string rest;
      if (take_text) {
        rest = request->TakeBodyText();
      } else {
        const std::vector<std::uint8_t> bytes = request->TakeBody();
        rest.assign(bytes.begin(), bytes.end());
      }
      EXPECT_EQ(rest, whole.substr(7)) << as_text << take_text;
      EXPECT_EQ(request->Available(), 0u);
      // After either kind of take, a text take finds nothing left too.
      EXPECT_TRUE(request->TakeBodyText().empty());
    }
  }
}

TEST_F(InternetSessionTest, RawHeadersAreTheStatusAndLinesThenAnEmptyLine) {
  server.On("/h", Answer([](ScriptedResponse& r) {
              r.status = 404;
              r.header_lines = {"X-A: 1", "set-cookie: z=9"};
              r.body = "gone";
            }));
  auto session = DirectSession();
  auto request = OpenRequest(*session, server, "GET", "/h");
  std::vector<char> before(64, '#');
  // Before Send no head has been received, so the query fails.
  EXPECT_FALSE(request->QueryRawHeaders(before)) << "nothing received yet";
  ASSERT_TRUE(request->Send({}));
  const std::string expected =
      "HTTP/1.1 404 Not Found\r\nX-A: 1\r\nset-cookie: z=9\r\nContent-Length: 4\r\n\r\n";
  EXPECT_EQ(RawHeaders(*request), expected);

  // The text and its terminating zero must fit; otherwise the buffer is left as it was.
  for (const std::size_t size : {expected.size() - 1, expected.size(), expected.size() + 1}) {
    std::vector<char> buffer(size, ' ');
    const auto length = request->QueryRawHeaders(buffer);
    // Only a buffer one byte longer than the text holds the text plus its zero; the returned
    // length excludes that zero.
    if (size > expected.size()) {
      ASSERT_EQ(length, expected.size());
      EXPECT_EQ(std::string(buffer.data()), expected);
    } else {
      EXPECT_FALSE(length) << size;
      // Every byte of a too-small buffer is still a space, so a failed query writes nothing.
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(size, ' ')) << size;
    }
  }
}

TEST_F(InternetSessionTest, ReusesTheKeptAliveConnectionForTheNextRequest) {
  server.On("/a", ScriptedResponse::Text("a"));
  for (int i = 0; i < 3; ++i) {
    auto session = DirectSession();  // each round opens and closes everything
    auto request = OpenRequest(*session, server, "GET", "/a");
    ASSERT_TRUE(request->Send({}));
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // All three requests arrive on one server-side connection even though each round's session was
  // destroyed, so the test expects the kept-alive connection to last beyond its session.
  EXPECT_EQ(requests[1].connection, requests[0].connection);
  EXPECT_EQ(requests[2].connection, requests[0].connection);
}

// Response cookies enter the store and go back to their host, unless the request says no.
TEST_F(InternetSessionTest, CookiesGoThroughTheStoreUnlessTheRequestRefusesThem) {
  server.On("/set",
            Answer([](ScriptedResponse& r) { r.header_lines = {"Set-Cookie: s=1; Path=/"}; }));
  server.On("/refused",
            Answer([](ScriptedResponse& r) { r.header_lines = {"Set-Cookie: r=2; Path=/"}; }));
  server.On("/look", ScriptedResponse::Text("look"));
  auto session = DirectSession();
  ASSERT_TRUE(OpenRequest(*session, server, "GET", "/set")->Send({}));
  ASSERT_TRUE(
      OpenRequest(*session, server, "GET", "/refused", kPlain | kInternetFlagNoCookies)->Send({}));
  ASSERT_TRUE(OpenRequest(*session, server, "GET", "/look")->Send({}));
  ASSERT_TRUE(
      OpenRequest(*session, server, "GET", "/look", kPlain | kInternetFlagNoCookies)->Send({}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt) << "no cookies: none from the store";
  EXPECT_EQ(requests[2].Header("Cookie"), "s=1") << "r=2 was not stored";
  // The flag also keeps the stored s=1 from going out.
  EXPECT_EQ(requests[3].Header("Cookie"), std::nullopt);
}

TEST_F(InternetSessionTest, SetCookieStoresForTheUrlsHostAndPath) {
  // A name and value are joined as a=1; with an empty name the value c=3 is stored as given.
  ASSERT_TRUE(InternetSetCookie("http://127.0.0.1/", "a", "1"));
  // The path attribute limits b=2 to paths under /deep.
  ASSERT_TRUE(InternetSetCookie("http://127.0.0.1/", "b", "2; path=/deep"));
  ASSERT_TRUE(InternetSetCookie("http://shoulu.test/", "", "c=3"));
  // A non-http scheme is refused, and so is a cookie whose name and value are both empty.
  EXPECT_FALSE(InternetSetCookie("ftp://127.0.0.1/", "x", "1"));
  EXPECT_FALSE(InternetSetCookie("http://127.0.0.1/", "", ""));
  // The port in the URL does not affect matching, so :9 still gets a=1.
  EXPECT_EQ(InternetGetCookie("http://127.0.0.1:9/"), "a=1");
  // The cookie with the longer path comes first: b=2, then a=1.
  EXPECT_EQ(InternetGetCookie("http://127.0.0.1/deep/x"), "b=2; a=1");
  EXPECT_EQ(InternetGetCookie("https://shoulu.test/any"), "c=3");
  // A cookie set for a host is not sent to that host's subdomains.
  EXPECT_EQ(InternetGetCookie("http://other.shoulu.test/"), "");

  server.On("/deep/page", ScriptedResponse::Text("x"));
  auto session = DirectSession();
  ASSERT_TRUE(OpenRequest(*session, server, "GET", "/deep/page")->Send({}));
  // Cookies set through InternetSetCookie go out on session requests whose host and path match.
  EXPECT_EQ(server.Requests().at(0).Header("Cookie"), "b=2; a=1");
}

// Redirects are followed with the cookies each hop set, a POST turning into a GET; with no
// auto-redirect the redirect itself is the answer.
TEST_F(InternetSessionTest, FollowsRedirectsUnlessToldNotTo) {
  ScriptedResponse hop = ScriptedResponse::Redirect("/end");
  hop.header_lines.push_back("Set-Cookie: hop=1");
  server.On("/start", hop);
  server.On("/end", ScriptedResponse::Text("arrived"));
  auto session = DirectSession();

  auto followed = OpenRequest(*session, server, "POST", "/start");
  const std::uint8_t byte = 'x';
  // A one-byte POST body, which must not be resent after the redirect.
  ASSERT_TRUE(followed->Send("Content-Length: 1\r\n", std::span(&byte, 1)));
  EXPECT_EQ(ReadAll(*followed, 2048), "arrived");
  // After the redirect is followed, the raw headers describe the final 200, not the 302.
  EXPECT_EQ(RawHeaders(*followed)->substr(0, 17), "HTTP/1.1 200 OK\r\n");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].request_line, "GET /end HTTP/1.1");
  // The hop's own Set-Cookie is stored and sent on the next request, even within the same Send.
  EXPECT_EQ(requests[1].Header("Cookie"), "hop=1");
  EXPECT_TRUE(requests[1].body.empty());

  auto kept = OpenRequest(*session, server, "GET", "/start", kPlain | kInternetFlagNoAutoRedirect);
  ASSERT_TRUE(kept->Send({}));
  EXPECT_EQ(RawHeaders(*kept)->substr(0, 22), "HTTP/1.1 302 Found\r\nLo");
  // A count of three shows /end was not fetched for the non-following request.
  EXPECT_EQ(server.RequestCount(), 3u);
}

// The caller's Cookie and Authorization lines were meant for the host it asked; a redirect to
// another host leaves them behind, one back to the same host keeps them.
TEST_F(InternetSessionTest, ARedirectToAnotherHostLeavesTheCallersCredentialsBehind) {
  HttpTestServer other;
  ASSERT_TRUE(other.Running());
  other.On("/end", ScriptedResponse::Text("elsewhere"));
  server.On("/end", ScriptedResponse::Text("here"));
  struct Case {
    std::string location;
    const HttpTestServer* target;
    bool keeps_credentials;
  };
  const Case cases[] = {
      {"http://localhost:" + std::to_string(other.Port()) + "/end", &other, false},
      {"http://LocalHost:" + std::to_string(other.Port()) + "/end", &other, false},
      {"/end", &server, true},
      {server.Url("/end"), &server, true},
  };
  auto session = DirectSession();
  for (const Case& c : cases) {
    server.On("/start", ScriptedResponse::Redirect(c.location));
    // No-cookies keeps the store out, so any Cookie line that arrives can only be the caller's.
    auto request = OpenRequest(*session, server, "GET", "/start", kPlain | kInternetFlagNoCookies);
    ASSERT_TRUE(request->Send("Cookie: a=1\r\nX-Kept: 2\r\nauthorization: Basic eDp5\r\n"))
        << c.location;
    const RecordedRequest arrived = c.target->Requests().back();
    EXPECT_EQ(arrived.Path(), "/end") << c.location;
    // Ordinary caller lines such as X-Kept follow every hop.
    EXPECT_EQ(arrived.Header("X-Kept"), "2") << c.location;
    EXPECT_EQ(arrived.Header("Cookie").has_value(), c.keeps_credentials) << c.location;
    // The caller wrote authorization in lowercase; it is still matched as Authorization.
    EXPECT_EQ(arrived.Header("Authorization").has_value(), c.keeps_credentials) << c.location;
    EXPECT_EQ(server.Requests().back().Header("Cookie"), "a=1") << "the first host had it";
  }
}

// A body beyond 256 MiB fails the request instead of exhausting memory.
TEST_F(InternetSessionTest, ABodyOver256MebibytesFailsTheRequest) {
  server.On("/huge", Answer([](ScriptedResponse& r) {
              // 256 MiB is 268,435,456 bytes; one more is the smallest body that must fail.
              r.generated_body_size = (std::size_t{256} << 20) + 1;
            }));
  auto request = OpenRequest(*DirectSession(), server, "GET", "/huge");
  EXPECT_FALSE(request->Send({}));
  EXPECT_EQ(request->Available(), 0u);
  // A failed request leaves neither body bytes nor a head to query.
  EXPECT_FALSE(RawHeaders(*request));
}

TEST_F(InternetSessionTest, ARedirectToASecureAddressNeedsItsFlag) {
  HttpTestServer secure(HttpTestServer::Options{.tls = true});
  // The secure server's authority is trusted, so only the redirect flag decides whether it is
  // reached.
  ASSERT_TRUE(AddTrustedAuthority(secure.AuthorityPem()));
  secure.On("/s", ScriptedResponse::Text("secure"));
  server.On("/up", ScriptedResponse::Redirect(secure.Url("/s")));
  auto session = DirectSession();
  auto refused = OpenRequest(*session, server, "GET", "/up");
  // Send still reports success, but the secure server sees no request and the caller reads an
  // empty body.
  ASSERT_TRUE(refused->Send({}));
  EXPECT_EQ(ReadAll(*refused, 2048), "");
  EXPECT_EQ(secure.RequestCount(), 0u);
  auto allowed =
      OpenRequest(*session, server, "GET", "/up", kPlain | kInternetFlagIgnoreRedirectToHttps);
  ASSERT_TRUE(allowed->Send({}));
  EXPECT_EQ(ReadAll(*allowed, 2048), "secure");
}

// Trust is added per authority; certificates are still checked in full.
TEST_F(InternetSessionTest, SecureRequestsTrustOnlyAddedAuthoritiesAndRightNames) {
  HttpTestServer trusted(HttpTestServer::Options{.tls = true});
  HttpTestServer unknown(HttpTestServer::Options{.tls = true});
  HttpTestServer wrong_name(
      HttpTestServer::Options{.tls = true, .certificate_flaw = CertificateFlaw::kWrongName});
  HttpTestServer expired(
      HttpTestServer::Options{.tls = true, .certificate_flaw = CertificateFlaw::kExpired});
  // The authority of unknown is never added, and the two flawed servers' authorities are added, so
  // their failures can come only from the name and date checks.
  ASSERT_TRUE(AddTrustedAuthority(trusted.AuthorityPem()));
  ASSERT_TRUE(AddTrustedAuthority(wrong_name.AuthorityPem()));
  ASSERT_TRUE(AddTrustedAuthority(expired.AuthorityPem()));
  EXPECT_FALSE(AddTrustedAuthority("not a certificate"));
  struct Case {
    HttpTestServer* server;
    bool succeeds;
  };
  auto session = DirectSession();
  for (const Case& c : {Case{&trusted, true}, Case{&unknown, false}, Case{&wrong_name, false},
                        Case{&expired, false}}) {
    c.server->On("/", ScriptedResponse::Text("hello"));
    auto request = OpenRequest(*session, *c.server, "GET", "/", kPlain | kInternetFlagSecure);
    EXPECT_EQ(request->Send({}), c.succeeds) << c.server->Port();
    EXPECT_EQ(ReadAll(*request, 2048), c.succeeds ? "hello" : "");
    // Whenever Send fails, the request also has no body to read and no head to query.
    EXPECT_EQ(RawHeaders(*request).has_value(), c.succeeds);
  }
}

TEST_F(InternetSessionTest, AFailedSendLeavesNothingToRead) {
  server.On("/cut", Answer([](ScriptedResponse& r) {
              r.generated_body_size = 10'000;
              // The connection is reset after 100 of the 10,000 body bytes, so the body is cut
              // short mid-transfer.
              r.reset_after_body_bytes = 100;
            }));
  auto session = DirectSession();
  auto request = OpenRequest(*session, server, "GET", "/cut");
  EXPECT_FALSE(request->Send({}));
  std::uint8_t chunk[64];
  // Those 100 received bytes are not readable; a failed Send discards them.
  EXPECT_EQ(request->Read(chunk), 0u);
  EXPECT_FALSE(RawHeaders(*request));
}

TEST_F(InternetSessionTest, AStopEndsATransferTheServerNeverAnswers) {
  server.On("/silent", Answer([](ScriptedResponse& r) { r.never_answer = true; }));
  std::stop_source stop;
  // The server records the request and never answers, so only this stop can end the first Send.
  server.SetRequestObserver([&](const RecordedRequest&) { stop.request_stop(); });
  auto session = DirectSession();
  auto request = OpenRequest(*session, server, "GET", "/silent");
  EXPECT_FALSE(request->Send({}, {}, stop.get_token()));
  EXPECT_EQ(server.RequestCount(), 1u);

  std::stop_source already;
  already.request_stop();
  auto second = OpenRequest(*session, server, "GET", "/silent");
  EXPECT_FALSE(second->Send({}, {}, already.get_token()));
  // A token stopped before Send means the request never goes out; the count stays at one.
  EXPECT_EQ(server.RequestCount(), 1u) << "a stopped request is never sent";
}

TEST_F(InternetSessionTest, ANamedProxyGetsTheRequestsOfItsScheme) {
  // The fallback answers any path, because the proxied request names shoulu.test rather than this
  // server.
  server.SetFallback([](const RecordedRequest&) { return ScriptedResponse::Text("via proxy"); });
  const std::string proxy = "127.0.0.1:" + std::to_string(server.Port());
  // The http= entry names the proxy for the http scheme only.
  auto session = InternetSession::Open("agent", InternetAccess::kProxy, "http=" + proxy);
  ASSERT_TRUE(session);
  auto connection = session->Connect("shoulu.test", 8081);
  auto request = connection->OpenRequest("GET", "/through", "HTTP/1.1", kPlain);
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(ReadAll(*request, 2048), "via proxy");
  // Through a proxy, the request line carries the absolute URL, including the target's host and
  // port.
  EXPECT_EQ(server.Requests().at(0).request_line, "GET http://shoulu.test:8081/through HTTP/1.1");
}

TEST(InternetSessionProxy, ChoosesTheEntryOfTheScheme) {
  struct Case {
    std::string list;
    std::string http;
    std::string https;
  };
  const Case cases[] = {
      {"http=p:1", "http://p:1", ""},
      {"p:2", "http://p:2", "http://p:2"},
      {"https=s:3 http=h:4", "http://h:4", "http://s:3"},
      {"http=h:5;all:6", "http://h:5", "http://all:6"},
  };
  for (const Case& c : cases) {
    auto session = InternetSession::Open("a", InternetAccess::kProxy, c.list);
    ASSERT_TRUE(session) << c.list;
    EXPECT_EQ(session->ProxyFor("http"), c.http) << c.list;
    EXPECT_EQ(session->ProxyFor("https"), c.https) << c.list;
  }
  // A list with no usable entry makes Open fail.
  EXPECT_FALSE(InternetSession::Open("a", InternetAccess::kProxy, " ; "));
  EXPECT_EQ(InternetSession::Open("a", InternetAccess::kDirect, "p:1")->ProxyFor("http"), "");
  // The agent is cut at the first line break, so it cannot add a header line of its own.
  EXPECT_EQ(InternetSession::Open("a\r\nX-Evil: 1", InternetAccess::kDirect)->agent(), "a");
}

TEST(InternetSessionOpen, RefusesHostsPathsVerbsAndVersionsNoRequestCanCarry) {
  auto session = DirectSession();
  // Hosts that are empty or contain a space or slash are refused, and so is port 65536, which is
  // beyond 65535.
  EXPECT_FALSE(session->Connect("", 80));
  EXPECT_FALSE(session->Connect("bad host", 80));
  EXPECT_FALSE(session->Connect("a/b", 80));
  EXPECT_FALSE(session->Connect("h", 65536));
  // Mixed-case hosts and port 0 are accepted.
  auto connection = session->Connect("Shoulu.Test", 0);
  ASSERT_TRUE(connection);
  // An empty version is accepted, as is HTTP/1.0.
  EXPECT_TRUE(connection->OpenRequest("GET", "/", "", kPlain));
  EXPECT_TRUE(connection->OpenRequest("PUT", "/x?y", "HTTP/1.0", kPlain));
  // Verbs must be non-empty with no space; paths must start with "/" and contain no line break;
  // HTTP/2 is refused.
  EXPECT_FALSE(connection->OpenRequest("", "/", "HTTP/1.1", kPlain));
  EXPECT_FALSE(connection->OpenRequest("G T", "/", "HTTP/1.1", kPlain));
  EXPECT_FALSE(connection->OpenRequest("GET", "x", "HTTP/1.1", kPlain));
  EXPECT_FALSE(connection->OpenRequest("GET", "/a\r\nX: 1", "HTTP/1.1", kPlain));
  EXPECT_FALSE(connection->OpenRequest("GET", "/", "HTTP/2", kPlain));
}

}  // namespace
}  // namespace platform::net
