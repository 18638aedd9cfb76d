// A run over a proxy list: local proxies of every kind in front of the local TLS server, rows
// spread over them, each egress with its own session; preflight, retirement and the halt when
// none remains; a stop with every egress busy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

#include "app/query/pace_memory.h"
#include "app/settings/settings_file.h"
#include "platform/net/cookie_store.h"
#include "platform/net/internet_session.h"
#include "platform/unicode/utf16.h"
#include "query_fixture.h"
#include "support/connect_proxy.h"
#include "support/loopback_sockets.h"
#include "support/temp_folder.h"

namespace app::testing_support {
namespace {

using std::chrono::seconds;
using test_support::ConnectProxy;
using test_support::ConnectProxyOptions;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;

constexpr char kCaptcha[] = "/static/captcha/tuxing.html?ak=1&backurl=x";

class QueryEgressTest : public QueryTest {
 protected:
  void TearDown() override {
    QueryTest::TearDown();
    if (!list_file_.empty()) std::filesystem::remove(list_file_);
  }

  // A proxy list of these lines, named by the settings file with the other settings given.
  void UseProxyList(const std::vector<std::string>& lines, std::string_view settings = {}) {
    list_file_ = std::filesystem::temp_directory_path() /
                 ("shoulu-proxies-" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(list_file_);
    out << "# egresses\n";
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    WriteSettings("[query]\nproxy_file = " + list_file_.string() + "\n" + std::string(settings));
  }

  static std::string Line(const ConnectProxy& proxy) {
    return "127.0.0.1:" + std::to_string(proxy.Port());
  }

  // Runs until the run is over, moving the clock over every pause (never a request's wait).
  bool RunToEnd() {
    PauseMover pauses(clock);
    return PumpUntil([&] {
      pauses.Step();
      return !controller->Running() && controller->WorkersAlive() == 0;
    });
  }

  std::vector<std::string> Numbered(int count) {
    std::vector<std::string> keywords;
    for (int i = 1; i <= count; ++i) keywords.push_back("k" + std::to_string(i));
    return keywords;
  }

  // Every row counted with its own number ("k7" → 7).
  void ExpectEveryRowCounted() {
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      EXPECT_EQ(list.rows[i].outcome, RowOutcome::count_read) << "row " << i + 1;
      EXPECT_EQ(list.rows[i].count, std::to_string(i + 1)) << "row " << i + 1;
    }
  }

  std::filesystem::path list_file_;
};

ScriptedResponse NumberPage(const std::string& keyword) {
  return ScriptedResponse::Text(CountPage(keyword.substr(1)));
}

// Rows go over every egress (HTTP CONNECT with and without Basic credentials, SOCKS5 with
// credentials, the machine's own address), every row lands in its own row, and each egress
// keeps its own cookies: the engine hands each newcomer a session cookie, and every connection
// only ever shows one of them.
TEST_F(QueryEgressTest, RowsSpreadOverTheEgressesEachWithItsOwnCookies) {
  ConnectProxy open;
  ConnectProxy basic({.user = "alice", .password = "pa:ss@w0rd"});
  ConnectProxy socks({.kind = ConnectProxyOptions::Kind::socks5, .user = "bob", .password = "s@c"});
  std::atomic<int> issued{0};
  engine.SetFallback([&](const RecordedRequest& request) {
    if (request.Path() != "/s") return ScriptedResponse::Text("not found", 404);
    ScriptedResponse page = NumberPage(QueryParameter(request.Target(), "wd"));
    const std::string cookies = request.Header("Cookie").value_or("");
    if (cookies.find("EGRESS_SID=") == std::string::npos) {
      page.header_lines = {"Set-Cookie: EGRESS_SID=" + std::to_string(++issued) + "; path=/"};
    }
    // Slow enough that a free egress is always there to take the next row.
    page.delay = std::chrono::milliseconds(20);
    return page;
  });
  platform::net::CookieStore::Process().Clear();  // the direct egress's, from earlier tests
  UseProxyList({Line(open), Line(basic) + ":alice:pa:ss@w0rd", "socks5h://bob:s%40c@" + Line(socks),
                "direct"});
  list.Import(Numbered(24));
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());

  ExpectEveryRowCounted();
  for (const ConnectProxy* proxy : {&open, &basic, &socks}) {
    EXPECT_FALSE(proxy->Targets().empty()) << proxy->Url();
    EXPECT_EQ(proxy->AuthFailures(), 0) << proxy->Url();
  }
  EXPECT_EQ(issued.load(), 4) << "one session cookie per egress";
  std::map<int, std::set<std::string>> sessions_of_connection;
  std::set<std::string> sessions;
  for (const RecordedRequest& request : Requests("/s")) {
    const std::string cookies = request.Header("Cookie").value_or("");
    const std::size_t at = cookies.find("EGRESS_SID=");
    if (at == std::string::npos) continue;
    const std::string sid = cookies.substr(at, cookies.find(';', at) - at);
    sessions_of_connection[request.connection].insert(sid);
    sessions.insert(sid);
  }
  EXPECT_EQ(sessions.size(), 4u) << "every egress goes on with its own session";
  for (const auto& [connection, seen] : sessions_of_connection) {
    EXPECT_EQ(seen.size(), 1u) << "connection " << connection;
  }
  EXPECT_EQ(Requests("/").size(), 4u) << "each egress prepares its own session";
  EXPECT_TRUE(list.start_enabled);
}

// With an automatic delay each egress paces itself, starting near the rate learned under its
// own name, and keeps what it learned there; the title shows the paces summed after the
// egresses' counts.
TEST_F(QueryEgressTest, EachEgressPacesItselfFromItsOwnLearnedRate) {
  ConnectProxy open;
  AnswerResults([](const std::string& keyword, int) { return NumberPage(keyword); });
  UseProxyList({Line(open), "direct"}, "delay = auto\n");
  const test_support::TempFolder state;
  const auto memory = std::make_shared<PaceMemory>(state / "pace.ini");
  const auto hour_ago = PaceMemory::WallClock::now() - std::chrono::hours(1);
  for (const std::string& egress : {Line(open), std::string("direct")}) {
    ASSERT_TRUE(memory->Keep("baidu", egress, 2, hour_ago));
  }
  ASSERT_TRUE(memory->Keep("baidu", "127.0.0.1:1", 9, hour_ago));  // another egress's
  list.Import(Numbered(30));
  controller->Start(QueryRunOptions{.settings = ReadQuerySettings(), .pace_memory = memory});
  ASSERT_TRUE(RunToEnd());

  ExpectEveryRowCounted();
  // Each starts at 0.9 of its 2 a second (108 a minute), far above the plain start's 30.
  const std::regex paced("Tarnel软件 — 出口 2工作/0冷却/0停用 — 每分钟 ([0-9]+) 行 — [0-9]+/30");
  int most_shown = 0;
  for (const std::u16string& title : list.titles) {
    std::smatch match;
    const std::string text = platform::unicode::Utf16ToUtf8(title);
    if (std::regex_match(text, match, paced))
      most_shown = std::max(most_shown, std::stoi(match[1]));
  }
  EXPECT_GE(most_shown, 2 * 108);
  EXPECT_LE(most_shown, 2 * 120 + 2);
  for (const std::string& egress : {Line(open), std::string("direct")}) {
    const std::optional<LearnedPace> learned = memory->Recall("baidu", egress);
    ASSERT_TRUE(learned) << egress;
    EXPECT_LT(learned->age, std::chrono::minutes(59)) << egress << ": kept again by this run";
  }
  EXPECT_GT(memory->Recall("baidu", "127.0.0.1:1")->age, std::chrono::minutes(59))
      << "another egress's rate is left alone";
}

// A proxy nobody listens on is named and left out at the start; the others do the list.
TEST_F(QueryEgressTest, AnEgressThatCannotReachTheEngineIsLeftOut) {
  ConnectProxy good;
  const std::string refused = "127.0.0.1:" + std::to_string(test_support::RefusedLoopbackPort());
  UseProxyList({refused + ":carol:hunter2", Line(good)});
  AnswerResults([](const std::string& keyword, int) { return NumberPage(keyword); });
  list.Import(Numbered(5));
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  const std::string said = ::testing::internal::GetCapturedStderr();

  ExpectEveryRowCounted();
  EXPECT_THAT(said, ::testing::HasSubstr("left out"));
  EXPECT_THAT(said, ::testing::HasSubstr("carol:***@" + refused));
  EXPECT_EQ(said.find("hunter2"), std::string::npos) << said;
  bool named_in_title = false;
  for (const std::u16string& title : list.titles) {
    const std::string text = platform::unicode::Utf16ToUtf8(title);
    named_in_title |= text.find("carol:***@" + refused) != std::string::npos;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  }
  EXPECT_TRUE(named_in_title);
  // The rows go over one kept-alive connection through the good proxy, the one the home page
  // opened. The refused egress's repeats move the shared test clock, so the good egress's first
  // home request may time out on it and be asked again on a fresh connection: the home page's
  // tunnels are bounded, and the rows' reuse is read from the engine's side.
  std::set<int> row_connections;
  for (const RecordedRequest& request : engine.Requests()) {
    if (request.Path() == "/s") row_connections.insert(request.connection);
  }
  EXPECT_EQ(row_connections.size(), 1u) << "one kept alive for every row";
  EXPECT_LE(good.Targets().size(), 2u);
}

// An egress the engine starts blocking (its proxy leads to a stand-in that sends every result
// request to the verification service) is retired after max_blocks blocks in a row; its row
// goes back to the queue and the others finish the list. With only such egresses the run
// halts, the rows not asked left as they were.
TEST_F(QueryEgressTest, ABlockedEgressIsRetiredAndWithNoneLeftTheRunHalts) {
  test_support::HttpTestServer blocking(test_support::HttpTestServer::Options{.tls = true});
  ASSERT_TRUE(platform::net::AddTrustedAuthority(blocking.AuthorityPem()));
  blocking.On("/", ScriptedResponse::Text("home"));
  blocking.SetFallback([](const RecordedRequest&) { return ScriptedResponse::Redirect(kCaptcha); });
  ConnectProxy toward_blocks({.divert_port = blocking.Port()});
  ConnectProxy also_toward_blocks({.divert_port = blocking.Port()});
  ConnectProxy good;
  AnswerResults([](const std::string& keyword, int) { return NumberPage(keyword); });

  UseProxyList({Line(toward_blocks), Line(good)}, "max_blocks = 2\ncooldown = 0\n");
  list.Import(Numbered(6));
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  std::string said = ::testing::internal::GetCapturedStderr();
  ExpectEveryRowCounted();
  EXPECT_THAT(said, ::testing::HasSubstr("egress " + Line(toward_blocks) + " retired"));
  EXPECT_EQ(blocking.Requests().size(), 4u) << "home, a block, a fresh home, a second block";

  UseProxyList({Line(toward_blocks), Line(also_toward_blocks)}, "max_blocks = 2\ncooldown = 0\n");
  list.Import(Numbered(6));
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::blocked);
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::blocked);
  for (std::size_t i = 2; i < list.rows.size(); ++i) {
    EXPECT_EQ(list.rows[i].outcome, RowOutcome::not_queried) << "row " << i + 1;
  }
  EXPECT_THAT(platform::unicode::Utf16ToUtf8(list.title), ::testing::HasSubstr("查询已暂停"));
  EXPECT_THAT(said, ::testing::HasSubstr("查询已暂停"));
}

// The engine's pages are read over every egress as one: unreadable pages in a row, whichever
// egress asked them, halt the run once layout_guard of them came; the rows not yet given out
// stay 未查询. An egress still asking its row when it happens writes that row.
TEST_F(QueryEgressTest, UnreadablePagesOverEveryEgressHaltTheRun) {
  ConnectProxy first;
  ConnectProxy second;
  AnswerResults([](const std::string&, int) { return ScriptedResponse::Text("<p>共 12 条</p>"); });
  UseProxyList({Line(first), Line(second)}, "layout_guard = 5\n");
  list.Import(Numbered(12));
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  const std::string said = ::testing::internal::GetCapturedStderr();
  const auto asked = static_cast<std::size_t>(
      std::count_if(list.rows.begin(), list.rows.end(),
                    [](const auto& row) { return row.outcome == RowOutcome::no_count_marker; }));
  EXPECT_GE(asked, 5u);
  EXPECT_LE(asked, 6u);
  EXPECT_EQ(Requests("/s").size(), asked);
  for (std::size_t i = asked; i < list.rows.size(); ++i) {
    EXPECT_EQ(list.rows[i].outcome, RowOutcome::not_queried) << "row " << i + 1;
  }
  EXPECT_FALSE(first.Targets().empty());
  EXPECT_FALSE(second.Targets().empty());
  EXPECT_THAT(platform::unicode::Utf16ToUtf8(list.title),
              ::testing::HasSubstr("百度页面无法识别，已暂停"));
  EXPECT_THAT(said, ::testing::HasSubstr("shoulu: 百度页面无法识别，已暂停"));
}

// A list with a bad line sends nothing; its lines are named, never quoted.
TEST_F(QueryEgressTest, AListWithABadLineSendsNothing) {
  UseProxyList({"127.0.0.1:8080", "127.0.0.1:80:dave", "ftp://dave:hunter2@127.0.0.1:21"});
  list.Import({"one"});
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  ASSERT_TRUE(RunToEnd());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.RequestCount(), 0u);
  EXPECT_THAT(said, ::testing::HasSubstr("line 3: "));
  EXPECT_THAT(said, ::testing::HasSubstr("line 4: "));
  EXPECT_EQ(said.find("hunter2"), std::string::npos) << said;
  EXPECT_EQ(list.title, ProxyProblemTitle());
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::not_queried);
}

// A stop while four egresses each wait for a page: nothing more goes on the wire, no tunnel is
// opened, and no row changes.
TEST_F(QueryEgressTest, AStopWithEveryEgressBusySendsNothingMore) {
  std::vector<std::unique_ptr<ConnectProxy>> proxies;
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    proxies.push_back(std::make_unique<ConnectProxy>());
    lines.push_back(Line(*proxies.back()));
  }
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  AnswerResults([&](const std::string& keyword, int) {
    std::unique_lock lock(mutex);
    released.wait_for(lock, seconds(20), [&] { return release; });
    return NumberPage(keyword);
  });
  UseProxyList(lines);
  list.Import(Numbered(12));
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntil([&] { return Requests("/s").size() == 4; }));
  OnStopClick(*controller);
  const std::size_t requests_at_stop = engine.RequestCount();
  std::size_t tunnels_at_stop = 0;
  for (const auto& proxy : proxies) tunnels_at_stop += proxy->Targets().size();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(PumpUntilIdle());
  std::size_t tunnels = 0;
  for (const auto& proxy : proxies) tunnels += proxy->Targets().size();
  EXPECT_EQ(engine.RequestCount(), requests_at_stop);
  EXPECT_EQ(tunnels, tunnels_at_stop);
  for (const auto& row : list.rows) EXPECT_EQ(row.outcome, RowOutcome::not_queried);
}

}  // namespace
}  // namespace app::testing_support
