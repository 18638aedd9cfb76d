#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <regex>

#include "app/search/search_home.h"
#include "query_fixture.h"

namespace app::testing_support {
namespace {

using test_support::HttpTestServer;
using test_support::ScriptedResponse;

using QueryTrustTest = QueryTest;

// A home page behind a certificate of an authority nobody trusts (what a stranger in the middle
// holds) hands the run nothing: no request line reaches it, the form values are empty and isid is
// the random number, as for an unreachable home page.
TEST_F(QueryTrustTest, AnUntrustedHomePageGivesNoValues) {
  HttpTestServer stranger({.tls = true});
  ASSERT_TRUE(stranger.Running());
  ScriptedResponse home = ScriptedResponse::Text(
      "<input name=\"rsv_pq\" value=\"chosen\"><input name=\"rsv_t\" value=\"by him\">");
  home.header_lines = {"Set-Cookie: BAIDUID=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA:FG=1"};
  stranger.On("/", home);

  const SearchState state = FetchSearchState(stranger.BaseUrl(), "", {});
  EXPECT_EQ(state.rsv_pq, "");
  EXPECT_EQ(state.rsv_t, "");
  EXPECT_TRUE(std::regex_match(state.isid, std::regex("[1-9][0-9]{0,4}0*"))) << state.isid;
  EXPECT_EQ(stranger.RequestCount(), 0u);
  EXPECT_GE(stranger.ConnectionCount(), 1);
}

// A whole run against an engine that cannot be verified goes on to its end: every row asked for
// and repeated as for an empty page, none of it sent, the reason said once on standard error.
TEST_F(QueryTrustTest, ARunAgainstAnUntrustedEngineGoesOnAndSendsNothing) {
  HttpTestServer stranger({.tls = true});
  ASSERT_TRUE(stranger.Running());
  stranger.SetFallback([](const auto&) { return ScriptedResponse::Text(CountPage("1")); });
  setenv("SHOULU_SEARCH_HOME", stranger.BaseUrl().c_str(), 1);
  list.Import({"one", "two"});
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  int pauses = 0;
  const bool ended = PumpUntil([&] {
    if (clock.SleepsFor(std::chrono::seconds(1))) {
      ++pauses;
      clock.advance(std::chrono::seconds(1));
    }
    return !controller->Running();
  });
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended);
  EXPECT_EQ(stranger.RequestCount(), 0u) << "no request line reached the stranger";
  // Eleven home requests and eleven for each row, each repeat a second after the request
  // before it: the stranger is tried, never trusted.
  EXPECT_EQ(stranger.ConnectionCount(), 11 + 2 * 11);
  EXPECT_EQ(pauses, 10 + 2 * 10);
  for (const FakeKeywordList::Row& row : list.rows) {
    EXPECT_EQ(row.count, "");
    EXPECT_EQ(row.outcome, RowOutcome::no_page);
  }
  EXPECT_TRUE(list.start_enabled);
  const std::string line = stranger.BaseUrl() + " is not trusted";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

}  // namespace
}  // namespace app::testing_support
