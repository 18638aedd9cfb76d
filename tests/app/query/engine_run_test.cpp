// Runs against the shipped engine files, their addresses moved to the local TLS server: what
// goes on the wire, the count sentences each engine writes, and a block sign of each engine
// sending the run into its cool-down and a fresh session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "app/query/query_worker.h"
#include "app/search/engine_catalog.h"
#include "app/search/engine_description.h"
#include "query_fixture.h"
#include "web/code_page_text.h"

namespace app::testing_support {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;

// How each engine writes its count, fixtures written after its result pages.
struct EnginePages {
  std::string name;
  std::string about;      // "{n}" stands for the number
  std::string plain;      // without "约"
  std::string none;       // the engine's page for a query it has nothing for
  std::string block_to;   // where a block sends the client
  std::string parameter;  // the query's parameter in the result address
};

const EnginePages kPages[] = {
    {"sogou", "<p class=\"num-tips\">搜狗已为您找到约{n}条相关结果</p>",
     "<p class=\"num-tips\">搜狗已为您找到{n}条相关结果</p>",
     "<div class=\"no-result\">抱歉，没有找到与“<em>site:none.test</em>”相关的网页。</div>",
     "/antispider/?from=%2Fweb", "query"},
    {"360", "<span class=\"nums\">找到相关结果约{n}个</span>",
     "<span class=\"nums\">找到相关结果{n}个</span>", "<p>抱歉，未找到和您查询相关的网页</p>",
     "https://qcaptcha.so.com/?ret=https%3A%2F%2Fwww.so.com%2Fs", "q"},
    {"bing", "<span class=\"sb_count\">约 {n} 个结果</span>",
     "<span class=\"sb_count\">{n} 个结果</span>", "<li class=\"b_no\">没有与此相关的结果</li>",
     "/turing/captcha/challenge?q=x", "q"},
};

std::string Fill(std::string text, std::string_view number) {
  return text.replace(text.find("{n}"), 3, number);
}

class EngineRunTest : public QueryTest {
 protected:
  // The shipped file of `name`, its addresses on the local server under their own paths.
  EngineDescription LocalEngine(const std::string& name) {
    std::vector<EngineDescription> shipped = ReadEngineFolders(
        {SHIPPED_ENGINES}, [](const std::string& line) { ADD_FAILURE() << line; });
    for (EngineDescription& e : shipped) {
      if (e.name != name) continue;
      const std::size_t path = e.query.find('/', e.query.find("://") + 3);
      e.query = engine.BaseUrl() + e.query.substr(path);
      e.home = engine.BaseUrl() + "/" + name + "-home";
      return e;
    }
    ADD_FAILURE() << name << " is not shipped";
    return {};
  }

  // Runs to the end, moving the clock over every pause but a request's wait.
  bool RunToEnd() {
    PauseMover pauses(clock);
    return PumpUntil([&] {
      if (const std::optional<milliseconds> slept = pauses.Step()) sleeps.push_back(*slept);
      return !controller->Running() && controller->WorkersAlive() == 0;
    });
  }

  // The user's own Sogou file, pointing at the local server.
  void WriteOwnSogouFile(const EngineDescription& sogou) {
    const std::filesystem::path engines =
        std::filesystem::path(SettingsPath()).parent_path() / "engines";
    std::filesystem::create_directories(engines);
    std::ofstream(engines / "mine.ini")
        << "[engine]\nname = sogou\ntitle = 搜狗\nhome = " << sogou.home
        << "\nquery = " << sogou.query
        << "\ncount_before = 搜狗已为您找到约|搜狗已为您找到\n"
           "count_after = 条相关结果\nblock_paths = /antispider/\n";
  }

  milliseconds Slept() const {
    milliseconds total{0};
    for (const milliseconds sleep : sleeps) total += sleep;
    return total;
  }

  std::vector<milliseconds> sleeps;
};

TEST_F(EngineRunTest, EachEngineIsAskedAtItsOwnAddressAndItsCountsAndBlocksAreRead) {
  for (const EnginePages& pages : kPages) {
    SCOPED_TRACE(pages.name);
    const EngineDescription description = LocalEngine(pages.name);
    const std::string result_path = description.query.substr(
        engine.BaseUrl().size(), description.query.find('?') - engine.BaseUrl().size());
    std::map<std::string, int> asked;
    int homes = 0;
    engine.SetFallback([&](const RecordedRequest& request) {
      if (request.Path() == "/" + pages.name + "-home") {
        ++homes;
        ScriptedResponse home = ScriptedResponse::Text("<html>home</html>");
        home.header_lines = {"Set-Cookie: SESSION=" + std::to_string(homes) + "; path=/"};
        return home;
      }
      if (request.Path() != result_path) return ScriptedResponse::Text("not found", 404);
      const std::string keyword = request.QueryParameter(pages.parameter).value_or("?");
      const int nth = asked[keyword]++;
      if (keyword == "about") return ScriptedResponse::Text(Fill(pages.about, "1,234,567"));
      if (keyword == "plain") return ScriptedResponse::Text(Fill(pages.plain, "87"));
      if (keyword == "收录") return ScriptedResponse::Text(pages.none);
      if (keyword == "changed") return ScriptedResponse::Text("<p>共有 1,234 条</p>");
      if (nth == 0) return ScriptedResponse::Redirect(pages.block_to);
      return ScriptedResponse::Text(Fill(pages.about, "5,000"));
    });
    list.Import({"about", "plain", "收录", "changed", "blocked"});
    sleeps.clear();
    controller->Start(QueryRunOptions{.make_engine = [description](const std::string&) {
      return MakeSearchEngine(description, description.home);
    }});
    ASSERT_TRUE(RunToEnd());

    struct Expected {
      std::string count;
      RowOutcome outcome;
    };
    const Expected expected[] = {{"1234567", RowOutcome::count_read},
                                 {"87", RowOutcome::count_read},
                                 // A true zero is a count, not a page it could not read.
                                 {"0", RowOutcome::zero_results},
                                 {"", RowOutcome::no_count_marker},
                                 {"5000", RowOutcome::count_read}};
    ASSERT_EQ(list.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(list.rows[i].count, expected[i].count) << i;
      EXPECT_EQ(list.rows[i].outcome, expected[i].outcome) << i;
    }
    EXPECT_EQ(asked["收录"], 1) << "the keyword goes out as UTF-8";
    EXPECT_EQ(asked["blocked"], 2);
    // The block's cool-down (300 s, ±20 %, counted down second by second) came before a
    // fresh session; nothing else of the run waited.
    EXPECT_EQ(homes, 2);
    EXPECT_GE(Slept(), seconds(240));
    EXPECT_LE(Slept(), seconds(360));
  }
}

// An engine without a home page starts without one, and its file's headers go with its
// requests.
TEST_F(EngineRunTest, AnEngineWithoutAHomePageAndWithItsOwnHeaders) {
  EngineDescription description = LocalEngine("bing");
  description.home.clear();
  description.user_agent = "TestAgent/2.0";
  list.Import({"one"});
  engine.On("/search", ScriptedResponse::Text("<span class=\"sb_count\">约 12 个结果</span>"));
  controller->Start(QueryRunOptions{.make_engine = [description](const std::string&) {
    return MakeSearchEngine(description, description.home);
  }});
  ASSERT_TRUE(RunToEnd());
  const std::vector<RecordedRequest> requests = engine.Requests();
  ASSERT_EQ(requests.size(), 1u) << "no home page, one result page";
  EXPECT_EQ(requests[0].Path(), "/search");
  EXPECT_EQ(requests[0].QueryParameter("q"), "one");
  EXPECT_EQ(requests[0].Header("User-Agent"), "TestAgent/2.0");
  EXPECT_EQ(requests[0].Header("Accept-Language"), "zh-CN,zh;q=0.9");
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].count, "12");
}

}  // namespace
}  // namespace app::testing_support

namespace app::testing_support {
namespace {

// The window's run with Baidu and Sogou chosen in the settings, Sogou's file the user's own
// pointing at the local server: each engine writes its own column, and Sogou's block sends only
// Sogou's run into its cool-down and a fresh session.
TEST_F(EngineRunTest, TwoEnginesWriteTheirOwnColumnsAndABlockCoolsDownItsOwnEngineOnly) {
  EngineDescription sogou = LocalEngine("sogou");
  // No wait in the cool-down: the manual clock serves one sleeping worker at a time, and the
  // command line's test times a cool-down beside another engine's run.
  WriteSettings("[query]\nengines = baidu,sogou\ncooldown = 0\n");
  WriteOwnSogouFile(sogou);
  std::atomic<int> sogou_homes{0};
  std::map<std::string, int> asked;
  std::mutex asked_mutex;
  engine.SetFallback([&](const RecordedRequest& request) {
    if (request.Path() == "/sogou-home") {
      ++sogou_homes;
      return ScriptedResponse::Text("<html></html>");
    }
    if (request.Path() == "/s") {
      const std::string keyword = QueryParameter(request.Target(), "wd");
      return ScriptedResponse::Text(CountPage(keyword == "one" ? "11" : "22"));
    }
    if (request.Path() != "/web") return ScriptedResponse::Text("not found", 404);
    const std::string keyword = request.QueryParameter("query").value_or("");
    int nth = 0;
    {
      const std::lock_guard lock(asked_mutex);
      nth = asked[keyword]++;
    }
    if (keyword == "one") return ScriptedResponse::Text("<p>搜狗已为您找到约2,001条相关结果</p>");
    if (nth == 0) return ScriptedResponse::Redirect("/antispider/?from=%2Fweb");
    return ScriptedResponse::Text("<p>搜狗已为您找到17条相关结果</p>");
  });
  list.Import({"one", "two"});
  controller->Start();
  ASSERT_TRUE(RunToEnd());

  EXPECT_THAT(list.engines, ::testing::ElementsAre("baidu", "sogou"));
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].count, "11");
  EXPECT_EQ(list.rows[1].count, "22");
  EXPECT_EQ(list.rows[0].engine_count[1], "2001");
  EXPECT_EQ(list.rows[1].engine_count[1], "17");
  EXPECT_EQ(list.rows[1].engine_outcome[1], RowOutcome::count_read);
  // Baidu asked each row once in its one session; Sogou cooled down and began a second.
  EXPECT_THAT(AskedKeywords(), ::testing::ElementsAre("one", "two"));
  EXPECT_EQ(Requests("/").size(), 1u);
  EXPECT_EQ(sogou_homes.load(), 2);
  EXPECT_EQ(asked["two"], 2);
  EXPECT_THAT(sleeps, ::testing::IsEmpty());
  // The run ended once, when both engines were done.
  EXPECT_TRUE(list.start_enabled);
  EXPECT_EQ(std::count(list.calls.begin(), list.calls.end(), "Start 1"), 1);
}

}  // namespace
}  // namespace app::testing_support

namespace app::testing_support {
namespace {

// Baidu's two pages for a query it has nothing for are a true zero, the count 0; a page it
// shows without either the count or such words stays unreadable. Baidu's shipped file is read,
// as every run reads it.
TEST_F(EngineRunTest, BaidusNoResultsPagesAreAZero) {
  const std::map<std::string, std::string> pages = {
      {"site:none.test",
       "<div class=\"nors\"><p>抱歉没有找到与<span>“site:none.test”</span>相关的网页。</p></div>"},
      {"typo",
       "<div>很抱歉，没有找到与“typo”相关的网页。</div>"
       "<div>以下是“type”的搜索结果：</div>" +
           CountPage("88")},
      {"changed", "<html><body><div>找到 12 条</div></body></html>"},
  };
  AnswerResults([&](const std::string& keyword, int) {
    const auto page = pages.find(keyword);
    return ScriptedResponse::Text(page == pages.end() ? CountPage("1") : page->second);
  });
  list.Import({"site:none.test", "typo", "changed"});
  controller->Start();
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].count, "0");
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::zero_results);
  // The results of the word Baidu put in its place are no answer for the one asked.
  EXPECT_EQ(list.rows[1].count, "0");
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::zero_results);
  EXPECT_EQ(list.rows[2].count, "");
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::no_count_marker);
}

}  // namespace
}  // namespace app::testing_support

namespace app::testing_support {
namespace {

// Sogou's pages stop showing anything its file can read while Baidu's still count: after
// layout_guard unreadable pages in a row Sogou's run halts alone, the rows it asked left
// 无收录量标记 and the rest 未查询, and Baidu finishes the list. A count breaks the row of
// unreadable pages; a block between them neither counts nor breaks it.
TEST_F(EngineRunTest, UnreadablePagesInARowHaltThatEngineWhileAnotherFinishes) {
  EngineDescription sogou = LocalEngine("sogou");
  WriteSettings("[query]\nengines = baidu,sogou\ncooldown = 0\nlayout_guard = 5\n");
  WriteOwnSogouFile(sogou);
  std::map<std::string, int> asked;
  std::mutex asked_mutex;
  engine.SetFallback([&](const RecordedRequest& request) {
    if (request.Path() == "/sogou-home") return ScriptedResponse::Text("<html></html>");
    if (request.Path() == "/s") return ScriptedResponse::Text(CountPage("7"));
    if (request.Path() != "/web") return ScriptedResponse::Text("not found", 404);
    const std::string keyword = request.QueryParameter("query").value_or("");
    int nth = 0;
    {
      const std::lock_guard lock(asked_mutex);
      nth = asked[keyword]++;
    }
    if (keyword == "k2") return ScriptedResponse::Text("<p>搜狗已为您找到约9条相关结果</p>");
    if (keyword == "k5" && nth == 0) return ScriptedResponse::Redirect("/antispider/?from=x");
    // The new layout: the count is there, but not in the words the file knows.
    return ScriptedResponse::Text("<p>共 12 条结果</p>");
  });
  list.Import({"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"});
  ::testing::internal::CaptureStderr();
  controller->Start();
  const bool ended = RunToEnd();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended);

  ASSERT_EQ(list.rows.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(list.rows[i].count, "7") << "Baidu asked every row " << i;
    const RowOutcome sogou_outcome = list.rows[i].engine_outcome[1];
    if (i == 1) {
      EXPECT_EQ(sogou_outcome, RowOutcome::count_read);
    } else if (i < 7) {
      EXPECT_EQ(sogou_outcome, RowOutcome::no_count_marker) << i;
    } else {
      EXPECT_EQ(sogou_outcome, RowOutcome::not_queried) << "asked after the halt: " << i;
    }
  }
  {
    const std::lock_guard lock(asked_mutex);
    EXPECT_EQ(asked.count("k8"), 0u);
    EXPECT_EQ(asked["k5"], 2);
  }
  EXPECT_NE(said.find("shoulu: 搜狗页面无法识别，已暂停"), std::string::npos) << said;
  EXPECT_NE(list.title.find(u"搜狗页面无法识别，已暂停"), std::u16string::npos);
  EXPECT_TRUE(list.start_enabled);
}

// Off, the guard lets a whole list of unreadable pages through, as before it was there.
TEST_F(EngineRunTest, AGuardOfZeroNeverHalts) {
  WriteSettings("[query]\nlayout_guard = 0\n");
  AnswerResults([](const std::string&, int) { return ScriptedResponse::Text("<p>共 12 条</p>"); });
  list.Import({"a", "b", "c", "d", "e", "f", "g"});
  controller->Start();
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(list.rows.size(), 7u);
  for (const auto& row : list.rows) EXPECT_EQ(row.outcome, RowOutcome::no_count_marker);
  EXPECT_EQ(list.title.find(u"无法识别"), std::u16string::npos);
}

}  // namespace
}  // namespace app::testing_support

namespace app::testing_support {
namespace {

std::string BaiduItems(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string page = "<html><body><div id=\"content_left\">";
  for (const auto& [address, title] : items) {
    page += "<div class=\"result c-container\" mu=\"" + address +
            "\"><h3><a href=\"http://www.baidu.com/link?url=x\">" + title + "</a></h3></div>";
  }
  return page + "</div></body></html>";
}

// A list whose every line is an address is a list of pages in the window too: each address is
// asked as itself whatever the template, its row gets 已收录/未收录, and the title at the end
// gives each site's share.
TEST_F(EngineRunTest, AListOfAddressesIsCheckedPageByPageAndTheTitleEndsWithTheShares) {
  WriteSettings("[query]\ntemplate = site:{keyword}\n");
  AnswerResults([](const std::string& query, int) {
    if (query == "https://a.com/1") {
      return ScriptedResponse::Text(
          BaiduItems({{"https://b.org/", "别处"}, {"https://www.a.com/1/", "第一页"}}));
    }
    if (query == "https://a.com/2")
      return ScriptedResponse::Text(BaiduItems({{"https://a.com/3", "三"}}));
    if (query == "http://b.org/x")
      return ScriptedResponse::Text(BaiduItems({{"https://b.org/x", "X"}}));
    return ScriptedResponse::Text("<p>其他</p>");
  });
  list.Import({"https://a.com/1", "https://a.com/2", "http://b.org/x"});
  controller->Start();
  ASSERT_TRUE(RunToEnd());

  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].outcome, RowOutcome::indexed);
  EXPECT_EQ(list.rows[1].outcome, RowOutcome::not_indexed);
  EXPECT_EQ(list.rows[2].outcome, RowOutcome::indexed);
  EXPECT_EQ(list.title,
            QueryTitle(std::nullopt, u"收录率 a.com 百度 1/2 50.0%, b.org 百度 1/1 100.0%"));
  EXPECT_TRUE(list.start_enabled);
}

}  // namespace
}  // namespace app::testing_support
