#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "query_fixture.h"
#include "support/connect_proxy.h"

namespace app::testing_support {
namespace {

using QueryProxyTest = QueryTest;

// With a proxy variable naming the local proxy, both requests of a run go through it; with
// no_proxy covering the host, or with no variable, they go direct. The variables are read when
// the run starts. A connection kept alive through the same proxy by an earlier run may carry
// the next run's requests: every request goes on a connection the proxy opened, or on none.
TEST_F(QueryProxyTest, BothRequestsFollowTheProxyVariables) {
  test_support::ConnectProxy proxy;
  ASSERT_TRUE(proxy.Running());
  const std::string target = "127.0.0.1:" + std::to_string(engine.Port());
  struct Case {
    std::vector<std::pair<const char*, std::string>> variables;
    bool through_proxy;
  };
  const Case cases[] = {
      {{{"https_proxy", proxy.Url()}}, true},
      // A password may hold "=", ":" and, percent-encoded, "@" and ";".
      {{{"https_proxy", "http://u:pa=ss@" + proxy.Url().substr(7)}}, true},
      {{{"https_proxy", "http://u:a:b%40c%3Bd@" + proxy.Url().substr(7)}}, true},
      {{{"HTTPS_PROXY", proxy.Url()}}, true},
      {{{"all_proxy", proxy.Url()}}, true},
      {{{"http_proxy", proxy.Url()}}, false},  // for http addresses only
      {{{"https_proxy", proxy.Url()}, {"no_proxy", "localhost,127.0.0.1"}}, false},
      {{{"https_proxy", proxy.Url()}, {"NO_PROXY", "*"}}, false},
      {{}, false},
  };
  list.Import({"one", "two"});
  std::set<int> tunnelled;  // the engine's connections that came through the proxy
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.variables) setenv(name, value.c_str(), 1);
    const std::size_t tunnels_before = proxy.Targets().size();
    const int connections_before = engine.ConnectionCount();
    const std::size_t requests_before = engine.RequestCount();
    OnStartClick(*controller);
    for (const auto& [name, value] : c.variables) unsetenv(name);  // read once, at the start
    ASSERT_TRUE(PumpUntilIdle());
    const std::string first = c.variables.empty() ? "none" : c.variables[0].first;
    EXPECT_EQ(engine.RequestCount(), requests_before + 3) << first;
    EXPECT_EQ(list.rows[1].outcome, RowOutcome::count_read) << first;
    const std::vector<std::string> targets = proxy.Targets();
    const std::size_t tunnels = targets.size() - tunnels_before;
    if (c.through_proxy) {
      // Every connection the engine accepted in this run came through a tunnel to it.
      EXPECT_EQ(static_cast<int>(tunnels), engine.ConnectionCount() - connections_before) << first;
      for (std::size_t i = tunnels_before; i < targets.size(); ++i) EXPECT_EQ(targets[i], target);
      for (int serial = connections_before + 1; serial <= engine.ConnectionCount(); ++serial) {
        tunnelled.insert(serial);
      }
    } else {
      EXPECT_EQ(tunnels, 0u) << first;
    }
    const std::vector<test_support::RecordedRequest> requests = engine.Requests();
    for (std::size_t i = requests_before; i < requests.size(); ++i) {
      EXPECT_EQ(tunnelled.contains(requests[i].connection), c.through_proxy)
          << first << ": " << requests[i].request_line;
    }
  }
}

// A proxy variable that is set but is no usable address is said on standard error and in the
// title, and the run does not start: going direct instead would bypass the proxy asked for.
TEST_F(QueryProxyTest, AnUnusableProxyVariableStopsTheRunBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"https_proxy", "http://127.0.0.1 :8080"},
      {"https_proxy", "http://127.0.0.1:8080;x"},
      {"https_proxy", "http=127.0.0.1:1;https=127.0.0.1:2"},
      {"https_proxy", "http://u:p@ss@127.0.0.1:8080"},  // "@" unencoded
      {"https_proxy", "ftp://127.0.0.1:21"},
      {"all_proxy", "127.0.0.1:8080/path"},
      // Not the home's own scheme, but a redirect could take it.
      {"http_proxy", "http://a b:1"},
  };
  list.Import({"one"});
  for (const Case& c : cases) {
    setenv(c.name, c.value.c_str(), 1);
    ::testing::internal::CaptureStderr();
    OnStartClick(*controller);
    const std::string said = ::testing::internal::GetCapturedStderr();
    unsetenv(c.name);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(engine.ConnectionCount(), 0) << c.value;
    EXPECT_EQ(list.rows[0].outcome, RowOutcome::not_queried) << c.value;
    EXPECT_TRUE(list.start_enabled) << c.value;
    EXPECT_EQ(list.title, ProxyProblemTitle()) << c.value;
    EXPECT_NE(said.find(std::string("shoulu: ") + c.name + ": "), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace app::testing_support
