/*
 * Exercises HttpTestServer from outside, through RawClient, which writes and reads raw bytes. Each
 * test starts its own server on an ephemeral port, scripts answers with On or SetFallback, drives
 * one or more raw connections, then checks both the bytes that came back and what Requests()
 * recorded. The TLS tests install the server's throw-away authority as the client's only trusted
 * root and compare OpenSSL verification results.
 */
#include "support/http_test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <thread>

#include "support/raw_http_client.h"

namespace test_support {
namespace {

using ::testing::ElementsAre;

TEST(HttpTestServer, RecordsTheRequestAsItArrivedAndPlaysTheScriptedAnswer) {
  HttpTestServer server;
  ASSERT_TRUE(server.Running());
  // 201 is used because the test expects the generic reason "Status" for it, while 404 and 307
  // below get their standard phrases.
  ScriptedResponse page = ScriptedResponse::Text("hello", 201);
  page.header_lines = {"set-cookie: a=1; path=/", "SET-COOKIE: b=2", "Set-Cookie: c=3"};
  server.On("/p", page);

  RawClient client(server.Port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(
      "POST /p?q=1 HTTP/1.1\r\nHost: x\r\nX-B:  2 \r\nx-a: 1\r\nContent-Length: 3\r\n\r\nabc"));
  RawClient::Response response = client.ReadResponse();

  // The scripted header lines come back as given, in order and letter case, and the server adds
  // Content-Length: 5 after them for the five-byte body.
  EXPECT_EQ(response.status_line, "HTTP/1.1 201 Status");
  EXPECT_THAT(response.header_lines, ElementsAre("set-cookie: a=1; path=/", "SET-COOKIE: b=2",
                                                 "Set-Cookie: c=3", "Content-Length: 5"));
  EXPECT_EQ(response.body, "hello");
  std::vector<RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request_line, "POST /p?q=1 HTTP/1.1");
  EXPECT_THAT(requests[0].header_lines,
              ElementsAre("Host: x", "X-B:  2 ", "x-a: 1", "Content-Length: 3"));
  EXPECT_EQ(requests[0].body, "abc");
  EXPECT_EQ(requests[0].Method(), "POST");
  EXPECT_EQ(requests[0].Target(), "/p?q=1");
  EXPECT_EQ(requests[0].Path(), "/p");
  // The header was sent as "X-B:  2 ", so this checks both the case-insensitive name match and the
  // trimming of the value.
  EXPECT_EQ(requests[0].Header("x-b"), "2");
  EXPECT_EQ(requests[0].Header("missing"), std::nullopt);
}

// Two requests on the first client share connection serial 1. Once that client is destroyed, the
// next accept gets serial 2. ConnectionCount therefore counts sockets, not requests.
TEST(HttpTestServer, KeepsConnectionsAliveAndNumbersThem) {
  HttpTestServer server;
  server.On("/", ScriptedResponse::Text("x"));
  {
    RawClient first(server.Port());
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(first.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
      EXPECT_EQ(first.ReadResponse().body, "x");
    }
  }
  RawClient second(server.Port());
  ASSERT_TRUE(second.Send("GET /none HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  RawClient::Response missing = second.ReadResponse();
  EXPECT_EQ(missing.status_line, "HTTP/1.1 404 Not Found");
  // The request's "Connection: close" is echoed, even on the fallback 404.
  EXPECT_THAT(missing.header_lines, ::testing::Contains("Connection: close"));

  std::vector<RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].connection, 1);
  EXPECT_EQ(requests[1].connection, 1);
  EXPECT_EQ(requests[2].connection, 2);
  EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST(HttpTestServer, GeneratesLargeBodiesPlainAndChunked) {
  HttpTestServer server;
  ScriptedResponse plain;
  // At 300001 bytes the body spans several of the client's 65536-byte reads. Running the same size
  // through Content-Length and chunked coding checks that both framings carry the pattern intact.
  plain.generated_body_size = 300'001;
  ScriptedResponse chunked = plain;
  chunked.chunked = true;
  server.On("/plain", plain);
  server.On("/chunked", chunked);

  RawClient client(server.Port());
  for (const char* path : {"/plain", "/chunked"}) {
    ASSERT_TRUE(client.Send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(client.ReadResponse().body, PatternBody(300'001)) << path;
  }
}

TEST(HttpTestServer, FallbackSeesTheRequestAndRedirectsPointElsewhere) {
  HttpTestServer server;
  server.SetFallback([](const RecordedRequest& request) {
    // The fallback receives the recorded request, so the redirect target is built from its path:
    // /from becomes /to/from.
    return ScriptedResponse::Redirect("/to" + request.Path(), 307);
  });
  RawClient client(server.Port());
  ASSERT_TRUE(client.Send("GET /from HTTP/1.1\r\nHost: x\r\n\r\n"));
  RawClient::Response response = client.ReadResponse();
  EXPECT_EQ(response.status_line, "HTTP/1.1 307 Temporary Redirect");
  EXPECT_THAT(response.header_lines, ::testing::Contains("Location: /to/from"));
}

// Query routes for /s are keyed on the decoded wd value and win over the plain "/s" route.
TEST(HttpTestServer, ChoosesAnAnswerByOneQueryParameterBeforeThePath) {
  HttpTestServer server;
  server.On("/s", ScriptedResponse::Text("path"));
  server.On("/s?wd=词一", ScriptedResponse::Text("one"));
  server.On("/s?wd=", ScriptedResponse::Text("empty"));
  server.On("/s?wd=a b", ScriptedResponse::Text("space"));
  server.On("/s?wd==1+1", ScriptedResponse::Text("formula"));
  struct Case {
    const char* target;
    const char* status_line;
    const char* body;
  };
  RawClient client(server.Port());
  // Upper- and lower-case hex encodings both match. A bare "wd" counts as an empty value, and "+"
  // and "%20" both decode to a space. With a repeated wd only the first value counts, so "x" falls
  // back to the path. "xwd" is not "wd". An unrouted path gets the default 404.
  for (Case c :
       {Case{"/s?ie=utf-8&wd=%E8%AF%8D%E4%B8%80&pn=0", "HTTP/1.1 200 OK", "one"},
        Case{"/s?wd=%e8%af%8d%e4%b8%80", "HTTP/1.1 200 OK", "one"},
        Case{"/s?wd=&pn=0", "HTTP/1.1 200 OK", "empty"}, Case{"/s?wd", "HTTP/1.1 200 OK", "empty"},
        Case{"/s?wd=a+b", "HTTP/1.1 200 OK", "space"},
        Case{"/s?wd=a%20b", "HTTP/1.1 200 OK", "space"},
        Case{"/s?wd=%3D1%2B1", "HTTP/1.1 200 OK", "formula"},
        Case{"/s?wd=x&wd=%E8%AF%8D%E4%B8%80", "HTTP/1.1 200 OK", "path"},
        Case{"/s?xwd=%E8%AF%8D%E4%B8%80", "HTTP/1.1 200 OK", "path"},
        Case{"/s", "HTTP/1.1 200 OK", "path"},
        Case{"/t?wd=%E8%AF%8D%E4%B8%80", "HTTP/1.1 404 Not Found", "not found"}}) {
    ASSERT_TRUE(client.Send(std::string("GET ") + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    RawClient::Response response = client.ReadResponse();
    EXPECT_EQ(response.status_line, c.status_line) << c.target;
    EXPECT_EQ(response.body, c.body) << c.target;
  }
}

TEST(HttpTestServer, DecodesQueryParametersAsFormsEncodeThem) {
  RecordedRequest request;
  // %41 and the lower-case %2b decode and "+" becomes a space, but "%zz" and a truncated "%4" stay
  // literal. "b" with no "=" is an empty value, and the first "a" wins over the later one.
  request.request_line = "GET /s?a=%41%2b+%zz%4&b&c=x%3Dy&a=second HTTP/1.1";
  EXPECT_EQ(request.QueryParameter("a"), "A+ %zz%4");
  EXPECT_EQ(request.QueryParameter("b"), "");
  EXPECT_EQ(request.QueryParameter("c"), "x=y");
  EXPECT_EQ(request.QueryParameter("d"), std::nullopt);
  request.request_line = "GET /s HTTP/1.1";
  EXPECT_EQ(request.QueryParameter("a"), std::nullopt);
}

TEST(HttpTestServer, ResetsTheConnectionMidBody) {
  HttpTestServer server;
  ScriptedResponse page;
  page.generated_body_size = 10'000;
  // The body is 10000 bytes but the connection is reset after 100 of them.
  page.reset_after_body_bytes = 100;
  server.On("/", page);
  RawClient client(server.Port());
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Asking for a million bytes makes the read run into the reset. Pending stays at the head plus
  // about 100 body bytes, well under 200.
  EXPECT_FALSE(client.ReadUntil(1'000'000));
  EXPECT_TRUE(client.reset());
  EXPECT_LE(client.pending().size(), 200u);
}

// A silent or delayed answer must not keep Stop() waiting: the test would hang otherwise.
TEST(HttpTestServer, StopEndsSilentAndDelayedConnections) {
  // One connection is parked in never_answer and the other in an hour-long delay. Stop must
  // interrupt both.
  HttpTestServer server;
  ScriptedResponse silent;
  silent.never_answer = true;
  ScriptedResponse slow = ScriptedResponse::Text("late");
  slow.delay = std::chrono::hours(1);
  server.On("/silent", silent);
  server.On("/slow", slow);

  RawClient a(server.Port()), b(server.Port());
  ASSERT_TRUE(a.Send("GET /silent HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(b.Send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
  while (server.RequestCount() < 2) std::this_thread::yield();
  // The preceding loop guarantees that both requests were recorded. Stop therefore meets both
  // connections in their waits, not before they were read.
  server.Stop();
  // ReadUntil returns when the server closes the stream, and an empty pending buffer shows that
  // neither answer was sent.
  a.ReadUntil(1);
  b.ReadUntil(1);
  EXPECT_EQ(a.pending(), "");
  EXPECT_EQ(b.pending(), "");
}

TEST(HttpTestServer, SpeaksTlsWithACertificateOfItsThrowAwayAuthority) {
  HttpTestServer server({.tls = true});
  ASSERT_TRUE(server.Running());
  EXPECT_EQ(server.BaseUrl().rfind("https://127.0.0.1:", 0), 0u);
  server.On("/", ScriptedResponse::Text("secret"));
  // Both the IP literal and the name "localhost" must verify against the server certificate.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    RawClient client(server.Port());
    ASSERT_EQ(client.StartTls(server.AuthorityPem(), host), X509_V_OK) << host;
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(client.ReadResponse().body, "secret");
  }
}

TEST(HttpTestServer, FlawedCertificatesFailVerificationForTheirReason) {
  struct Case {
    CertificateFlaw flaw;
    long verify_result;
  };
  for (Case c : {Case{CertificateFlaw::kExpired, X509_V_ERR_CERT_HAS_EXPIRED},
                 Case{CertificateFlaw::kWrongName, X509_V_ERR_HOSTNAME_MISMATCH}}) {
    // The server starts even with a flawed certificate. The handshake still completes, so StartTls
    // reports the specific verification error.
    HttpTestServer server({.tls = true, .certificate_flaw = c.flaw});
    RawClient client(server.Port());
    EXPECT_EQ(client.StartTls(server.AuthorityPem(), "localhost"), c.verify_result);
  }
  // A certificate signed by a different server's authority cannot be chained to the only trusted
  // root.
  HttpTestServer other({.tls = true});
  HttpTestServer server({.tls = true});
  RawClient client(server.Port());
  EXPECT_EQ(client.StartTls(other.AuthorityPem(), "localhost"),
            X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

}  // namespace
}  // namespace test_support
