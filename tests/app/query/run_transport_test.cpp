// Each run transport keeps the cookies its result pages set in a jar of its own: another
// engine's session forgetting its cookies on a cool-down, or another egress through the same
// proxy, never takes them or sees them.
#include <gtest/gtest.h>

#include "app/query/run_transport.h"
#include "platform/net/internet_session.h"
#include "query_fixture.h"
#include "support/connect_proxy.h"

namespace app::testing_support {
namespace {

using test_support::RecordedRequest;
using test_support::ScriptedResponse;

class RunTransportTest : public QueryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunTransportTest, EachTransportHasItsOwnCookies) {
  test_support::ConnectProxy proxy;
  ASSERT_TRUE(proxy.Running());
  // Both through the same proxy line, or both direct.
  const std::string way = GetParam() ? proxy.Url() : std::string();
  ASSERT_TRUE(platform::net::AddTrustedAuthority(engine.AuthorityPem()));
  ScriptedResponse set = ScriptedResponse::Text("set");
  set.header_lines = {"Set-Cookie: SID=mine; path=/"};
  engine.On("/set", set);
  engine.On("/echo", ScriptedResponse::Text("echo"));

  RunTransport mine(desktop, way, {});
  RunTransport other(desktop, way, {});
  EXPECT_EQ(mine.FetchResult(engine.BaseUrl() + "/set", {}).status, 200);
  EXPECT_EQ(other.FetchResult(engine.BaseUrl() + "/echo", {}).status, 200);
  // The other session's cool-down forgets its own cookies only.
  other.DropCookies();
  EXPECT_EQ(mine.FetchResult(engine.BaseUrl() + "/echo", {}).status, 200);
  mine.DropCookies();
  EXPECT_EQ(mine.FetchResult(engine.BaseUrl() + "/echo", {}).status, 200);

  const std::vector<RecordedRequest> echoes = Requests("/echo");
  ASSERT_EQ(echoes.size(), 3u);
  EXPECT_EQ(echoes[0].Header("Cookie"), std::nullopt) << "the other transport sent my cookie";
  EXPECT_EQ(echoes[1].Header("Cookie"), "SID=mine") << "my cookie went with the other's";
  EXPECT_EQ(echoes[2].Header("Cookie"), std::nullopt) << "my own cool-down kept it";
  if (GetParam()) {
    EXPECT_FALSE(proxy.Targets().empty()) << "the requests went by the proxy";
  }
}

INSTANTIATE_TEST_SUITE_P(DirectOrOneProxy, RunTransportTest, ::testing::Bool());

}  // namespace
}  // namespace app::testing_support
