/*
 * Checks the limiter in two ways. First, a table of timed requests is fed straight into Admit with
 * a hand-set clock, and Refused is compared with the refusals the table expects. Second, a running
 * HttpTestServer with the limit on is reached from different loopback source addresses, both
 * directly and through a CONNECT proxy. The server's request record and limited count then show
 * which address was sent to verification.
 */
#include "support/request_limiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/connect_proxy.h"
#include "support/http_test_server.h"
#include "support/raw_http_client.h"

namespace test_support {
namespace {

using std::chrono::milliseconds;

TEST(RequestLimiter, LetsARateAndABurstThroughAndPenalisesFromTheLastExcess) {
  struct Ask {
    int at_ms;
    const char* address;
    bool admitted;
    const char* path = "/s";
  };
  struct Case {
    const char* name;
    RequestLimitOptions options;
    std::vector<Ask> asks;
  };
  // Trace of "a later excess extends the penalty": the refusal at 100 sets the end to 5100. The
  // ask at 4000 is still inside the penalty, so it is refused and the end moves to 9000. The ask
  // at 5100 is refused and moves the end to 10100. By then the bucket has refilled to its burst of
  // 1, so the 10100 ask passes.
  const Case cases[] = {
      {"under the rate",
       {.rate = 2, .burst = 1},
       {{0, "127.0.0.2", true},
        {500, "127.0.0.2", true},
        {1000, "127.0.0.2", true},
        {1500, "127.0.0.2", true}}},
      {"a burst, then over it",
       {.rate = 1, .burst = 3},
       {{0, "127.0.0.2", true},
        {0, "127.0.0.2", true},
        {0, "127.0.0.2", true},
        {0, "127.0.0.2", false}}},
      {"over the rate",
       {.rate = 1, .burst = 1, .penalty = milliseconds(5000)},
       {{0, "127.0.0.2", true}, {400, "127.0.0.2", false}, {2000, "127.0.0.2", false}}},
      {"the penalty expires T after the excess",
       {.rate = 1, .burst = 1, .penalty = milliseconds(5000)},
       {{0, "127.0.0.2", true}, {100, "127.0.0.2", false}, {5100, "127.0.0.2", true}}},
      {"a later excess extends the penalty",
       {.rate = 1, .burst = 1, .penalty = milliseconds(5000)},
       {{0, "127.0.0.2", true},
        {100, "127.0.0.2", false},
        {4000, "127.0.0.2", false},
        {5100, "127.0.0.2", false},
        {10'100, "127.0.0.2", true}}},
      {"a whole burst again once the penalty is over",
       {.rate = 1, .burst = 2, .penalty = milliseconds(3000)},
       {{0, "127.0.0.2", true},
        {0, "127.0.0.2", true},
        {0, "127.0.0.2", false},
        {3000, "127.0.0.2", true},
        {3000, "127.0.0.2", true},
        {3000, "127.0.0.2", false}}},
      {"each address on its own, some at a rate of their own",
       {.rate = 1, .burst = 1, .rate_of_address = {{"127.0.0.3", 5.0}}},
       {{0, "127.0.0.2", true},
        {0, "127.0.0.3", true},
        {200, "127.0.0.3", true},
        {200, "127.0.0.2", false},
        {400, "127.0.0.3", true},
        {400, "127.0.0.4", true}}},
      {"the verification page is never limited nor counted",
       {.rate = 1, .burst = 1, .penalty = milliseconds(5000)},
       {{0, "127.0.0.2", true},
        {10, "127.0.0.2", true, "/static/captcha/tuxing.html"},
        {20, "127.0.0.2", true, "/static/captcha/tuxing.html"},
        {1000, "127.0.0.2", true},
        {1100, "127.0.0.2", false},
        {1200, "127.0.0.2", true, "/static/captcha/tuxing.html"},
        {6100, "127.0.0.2", true}}},
  };
  // Any fixed start works, because a bucket is stamped with the time of its first request and only
  // differences between ask times reach it.
  const RequestLimiter::Clock::time_point start{std::chrono::hours(1)};
  for (const Case& c : cases) {
    // Each case gets a fresh limiter, so buckets and the refusal count never carry over from one
    // case to the next.
    RequestLimiter limiter(c.options);
    int refused = 0;
    for (const Ask& ask : c.asks) {
      EXPECT_EQ(limiter.Admit(ask.address, ask.path, start + milliseconds(ask.at_ms)), ask.admitted)
          << c.name << ": " << ask.address << ask.path << " at " << ask.at_ms << " ms";
      refused += ask.admitted ? 0 : 1;
    }
    EXPECT_EQ(limiter.Refused(), refused) << c.name;
  }
}

// Returns the text after "Location: " from the first header line that starts with it, or empty if
// there is none. The match is case-sensitive.
std::string LocationOf(const RawClient::Response& response) {
  for (const std::string& line : response.header_lines) {
    if (line.starts_with("Location: ")) return line.substr(10);
  }
  return {};
}

// Addresses are told apart on the wire: a client over the limit is sent to the verification
// page, one from another address is not, and a proxy's tunnels leave from its own address.
TEST(RequestLimiter, TheServerSendsAnAddressOverTheLimitToVerification) {
  // A rate so low that nothing refills while the test runs.
  HttpTestServer server({.limit = RequestLimitOptions{.rate = 0.001, .burst = 2}});
  ASSERT_TRUE(server.Running());
  server.On("/s", ScriptedResponse::Text("counted"));
  server.On("/static/captcha/tuxing.html", ScriptedResponse::Text("verify"));
  const std::string get = "GET /s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

  RawClient first(server.Port(), "127.0.0.2");
  ASSERT_TRUE(first.connected());
  std::vector<std::string> statuses;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(first.Send(get));
    const RawClient::Response response = first.ReadResponse();
    statuses.push_back(response.status_line);
    if (i == 2) {
      EXPECT_EQ(LocationOf(response), "/static/captcha/tuxing.html");
    }
  }
  EXPECT_THAT(statuses,
              ::testing::ElementsAre("HTTP/1.1 200 OK", "HTTP/1.1 200 OK", "HTTP/1.1 302 Found"));
  // The verification page is served even while the address is penalised, because its path is never
  // limited.
  ASSERT_TRUE(first.Send("GET /static/captcha/tuxing.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(first.ReadResponse().body, "verify");

  // A second address has its own full bucket, so its first request is answered.
  RawClient other(server.Port(), "127.0.0.3");
  ASSERT_TRUE(other.Send(get));
  EXPECT_EQ(other.ReadResponse().body, "counted");

  ConnectProxy proxy({.source_address = "127.0.0.4"});
  ASSERT_TRUE(proxy.Running());
  const std::string target = "127.0.0.1:" + std::to_string(server.Port());
  RawClient tunnel(proxy.Port());
  ASSERT_TRUE(tunnel.Send("CONNECT " + target + " HTTP/1.1\r\n\r\n" + get));
  // Asks for one byte more than is pending each round, until the pending text ends with the body
  // or ReadUntil returns false. The pending text holds the proxy's reply and the tunnelled
  // response together.
  while (!tunnel.pending().ends_with("counted") && tunnel.ReadUntil(tunnel.pending().size() + 1)) {
  }
  EXPECT_TRUE(tunnel.pending().ends_with("\r\n\r\ncounted")) << tunnel.pending();

  std::vector<std::string> addresses;
  for (const RecordedRequest& request : server.Requests()) {
    addresses.push_back(request.client_address);
  }
  EXPECT_THAT(addresses, ::testing::ElementsAre("127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2",
                                                "127.0.0.3", "127.0.0.4"));
  EXPECT_EQ(server.LimitedCount(), 1);
}

}  // namespace
}  // namespace test_support
