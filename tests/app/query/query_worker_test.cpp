#include "app/query/query_worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "query_fixture.h"
#include "web/code_page_text.h"

namespace app::testing_support {
namespace {

using test_support::RecordedRequest;
using test_support::ScriptedResponse;
using ::testing::ElementsAre;

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr char kResultAccept[] =
    "image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";

using QueryWorkerTest = QueryTest;

class QueryPacedTest : public QueryTest {
 protected:
  QueryPacedTest() : QueryTest(std::chrono::milliseconds(16)) {}
};

// The home request goes out once with the browser-like headers and no cookie; each result
// request carries the search address in its order, the keyword encoded as UTF-8, the form
// values unchanged and isid made of the BAIDUID, with the result client's headers and the
// cookies the home page set: one session, one jar.
TEST_F(QueryWorkerTest, TheRequestsOnTheWireAreExactlyTheSearchEnginesOwn) {
  struct Case {
    std::string keyword;
    std::string wd;
  };
  const Case cases[] = {
      {"手机", "%E6%89%8B%E6%9C%BA"},
      {"a b-c.d_e", "a%20b-c.d%5Fe"},
      {"C++ 教程", "C%2B%2B%20%E6%95%99%E7%A8%8B"},
      {"", ""},
  };
  std::vector<std::string> keywords;
  for (const Case& c : cases) keywords.push_back(c.keyword);
  list.Import(keywords);
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());

  const std::string host = "Host: 127.0.0.1:" + std::to_string(engine.Port());
  const std::vector<RecordedRequest> home = Requests("/");
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].request_line, "GET / HTTP/1.1");
  EXPECT_THAT(home[0].header_lines,
              ElementsAre(host, std::string("User-Agent: ") + kAgent, "Accept: */*",
                          "Referer: " + engine.BaseUrl(), "Accept-Language: zh-cn",
                          "Content-Type: application/x-www-form-urlencoded"));

  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), std::size(cases));
  const std::regex address(
      "/s\\?ie=utf-8&mod=1&isbd=1&isid=([0-9A-F]+)&ie=utf-8&f=8&rsv_bp=1&rsv_idx=1&tn=baidu&wd="
      "([^&]*)&rsv_pq=([^&]*)&rsv_t=([^&]*)&rqlang=cn&rsv_enter=1&rqlang=tb&rsv_sug3=&rsv_sug1=0&"
      "rsv_sug7=104&rsv_sid2=0&inputT=&rsv_sid4=&rsv_sid=&_ss=1&clist=&hsug=&f4s=1&csor=&_cr1=20["
      "0-9]{3}&pn=0&rn=10");
  std::string first_isid;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RecordedRequest& sent = results[i];
    std::smatch pieces;
    const std::string target = sent.Target();
    ASSERT_TRUE(std::regex_match(target, pieces, address)) << target;
    const std::string isid = pieces[1];
    EXPECT_EQ(isid.size(), 16u) << isid;
    EXPECT_TRUE(std::regex_match(isid, std::regex("012345BCDEF[1-9][0-9]*0*"))) << isid;
    if (i == 0) first_isid = isid;
    EXPECT_EQ(isid, first_isid) << "isid is made once per run";
    EXPECT_EQ(pieces[2], cases[i].wd) << cases[i].keyword;
    EXPECT_EQ(pieces[3], kRsvPq);
    EXPECT_EQ(pieces[4], "9a1bXq%252F%2BTkZ%3D") << "the home page's value, percent-encoded";
    EXPECT_EQ(sent.QueryParameter("rsv_t"), kRsvT);
    EXPECT_THAT(sent.header_lines,
                ElementsAre(host, std::string("User-Agent: ") + kAgent,
                            "Cookie: BAIDUID=" + std::string(kBaiduId) + ":FG=1; BIDUPSID=77",
                            std::string("Accept: ") + kResultAccept,
                            "Referer: " + engine.BaseUrl() + target, "Accept-Language: zh-cn"));
  }
}

// The list after a run: each row's count and outcome, its requests and the pauses before them,
// as the engine answered. Every repeat comes a second after the request before it, the first
// one too; a request that timed out is tried once more at once. The calls per row keep their
// order: write, then make visible. A security check still there after eleven requests is a
// block: the row is written as blocked, and asked again after the cool-down (none here).
TEST_F(QueryWorkerTest, CountsRepeatsAndPausesFollowTheEnginesAnswers) {
  enum Answer {
    kAbout,
    kPlain,
    kNoMarker,
    kSecurityTwice,
    kEmptyTwice,
    kSecurityEleven,
    kEmpty,
    kSilent
  };
  struct Case {
    std::string keyword;
    Answer answer;
    std::string count;
    RowOutcome outcome;
    int requests;
    int pauses;
    bool blocked_first = false;
  };
  const Case cases[] = {
      {"about", kAbout, "1234567", RowOutcome::count_read, 1, 0},
      {"plain", kPlain, "1234", RowOutcome::count_read, 1, 0},
      {"none", kNoMarker, "", RowOutcome::no_count_marker, 1, 0},
      {"check twice", kSecurityTwice, "56", RowOutcome::count_read, 3, 2},
      {"empty twice", kEmptyTwice, "78", RowOutcome::count_read, 3, 2},
      {"check eleven", kSecurityEleven, "90", RowOutcome::count_read, 12, 10, true},
      {"empty always", kEmpty, "", RowOutcome::no_page, 11, 10},
      {"silent", kSilent, "", RowOutcome::timed_out, 2, 0},
      {"after", kAbout, "1234567", RowOutcome::count_read, 1, 0},
  };
  std::map<std::string, Answer> answers;
  std::vector<std::string> keywords;
  for (const Case& c : cases) {
    answers[c.keyword] = c.answer;
    keywords.push_back(c.keyword);
  }
  std::atomic<bool> silent_asked{false};
  AnswerResults([&](const std::string& keyword, int nth) {
    switch (answers.at(keyword)) {
      case kAbout:
        return ScriptedResponse::Text(CountPage("1,234,567"));
      case kPlain:
        return ScriptedResponse::Text(CountPage("1,234", false));
      case kNoMarker:
        return ScriptedResponse::Text("<html>百度一下</html>");
      case kSecurityTwice:
        return ScriptedResponse::Text(nth < 2 ? SecurityPage() : CountPage("56"));
      case kEmptyTwice:
        return ScriptedResponse::Text(nth < 2 ? "" : CountPage("78"));
      case kSecurityEleven:
        return ScriptedResponse::Text(nth < 11 ? SecurityPage() : CountPage("90"));
      case kEmpty:
        return ScriptedResponse::Text("");
      case kSilent:
        break;
    }
    silent_asked = true;
    ScriptedResponse silent;
    silent.never_answer = true;
    return silent;
  });
  list.Import(keywords);
  WriteSettings("[query]\ncooldown = 0\n");
  OnStartClick(*controller);

  std::map<std::string, int> pauses;
  int raised_pauses = 0;
  ASSERT_TRUE(PumpUntil([&] {
    if (clock.SleepsFor(std::chrono::seconds(1))) {
      ++pauses[AskedKeywords().back()];
      clock.advance(std::chrono::seconds(1));
    } else if (clock.SleepsFor(std::chrono::seconds(2))) {
      ++raised_pauses;
      clock.advance(std::chrono::seconds(2));
    } else if (silent_asked && clock.SleepsFor(std::chrono::seconds(60))) {
      silent_asked = false;
      clock.advance(std::chrono::seconds(60));
    }
    return !controller->Running();
  }));

  const std::vector<std::string> asked = AskedKeywords();
  std::vector<std::string> expected_calls = {"Import", "Start 0"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string row = std::to_string(i + 1);
    EXPECT_EQ(list.rows[i].count, c.count) << c.keyword;
    EXPECT_EQ(list.rows[i].outcome, c.outcome) << c.keyword;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), c.keyword), c.requests) << c.keyword;
    EXPECT_EQ(pauses[c.keyword], c.pauses) << c.keyword;
    if (c.blocked_first) {
      expected_calls.push_back("SetCount " + row + "  " +
                               std::to_string(static_cast<int>(RowOutcome::blocked)));
      expected_calls.push_back("EnsureVisible " + row);
    }
    expected_calls.push_back("SetCount " + row + " " + c.count + " " +
                             std::to_string(static_cast<int>(c.outcome)));
    expected_calls.push_back("EnsureVisible " + row);
  }
  expected_calls.push_back("EnsureVisible " + std::to_string(std::size(cases)));
  expected_calls.push_back("Start 1");
  EXPECT_EQ(list.calls, expected_calls);
  EXPECT_TRUE(list.start_enabled);
  EXPECT_EQ(raised_pauses, 3) << "after the block, a 2 s pause before each of the rows left";
  // Rows strictly one after another: no keyword is asked again once the next one was.
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end(), [&](const auto& a, const auto& b) {
    auto index = [&](const std::string& k) {
      return std::find_if(std::begin(cases), std::end(cases),
                          [&](const Case& c) { return c.keyword == k; }) -
             std::begin(cases);
    };
    return index(a) < index(b);
  }));
}

// The title shows the progress while the run goes on and the caption alone when it ends.
TEST_F(QueryWorkerTest, TheTitleCarriesTheProgress) {
  list.Import({"one", "two"});
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_THAT(list.titles, ElementsAre(u"Tarnel软件 — 0/2", u"Tarnel软件 — 1/2",
                                       u"Tarnel软件 — 2/2", u"Tarnel软件"));
}

// On a screen that shows a picture every 16 ms, rows that come within a frame are written
// together, the title showing the progress of the last: with the clock standing still only the
// first take comes before the run's end, which writes every row still queued, in order.
TEST_F(QueryPacedTest, RowsThatComeWithinAFrameAreWrittenTogether) {
  AnswerResults([](const std::string& keyword, int) {
    return ScriptedResponse::Text(CountPage(std::to_string(keyword.size())));
  });
  list.Import({"a", "bb", "ccc", "dddd", "eeeee"});
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  std::vector<std::string> counts;
  std::vector<std::string> written;
  for (const auto& row : list.rows) counts.push_back(row.count);
  for (const std::string& call : list.calls) {
    if (call.starts_with("SetCount")) written.push_back(call);
  }
  EXPECT_THAT(counts, ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_THAT(written, ElementsAre("SetCount 1 1 1", "SetCount 2 2 1", "SetCount 3 3 1",
                                   "SetCount 4 4 1", "SetCount 5 5 1"));
  ASSERT_GE(list.titles.size(), 3u);
  EXPECT_LE(list.titles.size(), 4u) << "at most two takes for five rows";
  EXPECT_EQ(list.titles.front(), u"Tarnel软件 — 0/5");
  EXPECT_EQ(list.titles[list.titles.size() - 2], u"Tarnel软件 — 5/5");
  EXPECT_EQ(list.titles.back(), u"Tarnel软件");
  EXPECT_EQ(list.calls.back(), "Start 1");
}

// A row's result is queued for the window and the worker asks for the next page at once, never
// waiting for the window to write or show it. A window that gets to the queued rows late still
// writes and shows every row, one by one and in order, before the run ends.
TEST_F(QueryWorkerTest, ARowIsShownAfterItsWriteWhileTheNextPageIsAskedFor) {
  list.Import({"one", "two", "three"});
  std::size_t requests_when_first_shown = 0;
  list.after_step = [&] {
    if (requests_when_first_shown == 0 &&
        std::count(list.calls.begin(), list.calls.end(), "EnsureVisible 1") == 1) {
      requests_when_first_shown = Requests("/s").size();
    }
  };
  OnStartClick(*controller);
  // Only the run's own sent steps are handled; the queued ones wait.
  constexpr std::uint32_t kNothing = platform::os::WM_USER + 999;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::os::Message untaken;
  while (Requests("/s").size() < 3 && std::chrono::steady_clock::now() < deadline) {
    desktop.peek_message(untaken, {}, kNothing, kNothing, platform::os::PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(Requests("/s").size(), 3u) << "every page asked before the window took a row";
  EXPECT_THAT(list.calls, ElementsAre("Import", "Start 0"));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(requests_when_first_shown, 3u);
  const auto expected_calls = ElementsAre("Import", "Start 0", "SetCount 1 1 1", "EnsureVisible 1",
                                          "SetCount 2 1 1", "EnsureVisible 2", "SetCount 3 1 1",
                                          "EnsureVisible 3", "EnsureVisible 3", "Start 1");
  const auto expected_titles = ElementsAre(u"Tarnel软件 — 0/3", u"Tarnel软件 — 1/3",
                                           u"Tarnel软件 — 2/3", u"Tarnel软件 — 3/3", u"Tarnel软件");
  EXPECT_THAT(list.calls, expected_calls);
  EXPECT_THAT(list.titles, expected_titles);
}

// An empty list: the home request alone, and the start button is enabled again at once. A
// second start while a run goes on starts nothing.
TEST_F(QueryWorkerTest, AnEmptyListAsksOnlyForTheHomePage) {
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(engine.RequestCount(), 1u);
  EXPECT_EQ(Requests("/").size(), 1u);
  EXPECT_THAT(list.calls, ElementsAre("Start 0", "EnsureVisible 0", "Start 1"));
  EXPECT_EQ(list.title, u"Tarnel软件");

  list.Import({"one"});
  OnStartClick(*controller);
  OnStartClick(*controller);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Requests("/").size(), 2u);
  EXPECT_EQ(Requests("/s").size(), 1u);
}

// A home page that resets its first request is asked again a second later, as a row's page
// is, and the run gets its values.
TEST_F(QueryWorkerTest, AHomePageThatFailsOnceIsAskedAgain) {
  ScriptedResponse home =
      ScriptedResponse::Text(std::string("<input name=\"rsv_pq\" value=\"") + kRsvPq + "\">");
  home.reset_first = 1;
  engine.On("/", home);
  list.Import({"one"});
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  int pauses = 0;
  ASSERT_TRUE(PumpUntil([&] {
    if (clock.SleepsFor(std::chrono::seconds(1))) {
      ++pauses;
      clock.advance(std::chrono::seconds(1));
    }
    return !controller->Running() && controller->WorkersAlive() == 0;
  }));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Requests("/").size(), 2u);
  EXPECT_EQ(pauses, 1);
  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(QueryParameter(results[0].Target(), "rsv_pq"), kRsvPq);
  EXPECT_EQ(said.find("cannot be reached"), std::string::npos) << said;
}

// An unreachable home page is asked eleven times, a second apart; then it is said once, on
// standard error (with why) and in the title, and the run goes on with empty form values and
// isid the random number padded to 16.
TEST_F(QueryWorkerTest, AnUnreachableHomePageStillLetsTheRunGoOn) {
  engine.On("/", [] {
    ScriptedResponse reset;
    reset.reset_at_once = true;
    return reset;
  }());
  list.Import({"one", "two"});
  ::testing::internal::CaptureStderr();
  OnStartClick(*controller);
  int pauses = 0;
  ASSERT_TRUE(PumpUntil([&] {
    if (clock.SleepsFor(std::chrono::seconds(1))) {
      ++pauses;
      clock.advance(std::chrono::seconds(1));
    }
    return !controller->Running() && controller->WorkersAlive() == 0;
  }));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Requests("/").size(), 11u);
  EXPECT_EQ(pauses, 10);
  const std::string line =
      "shoulu: the home page " + engine.BaseUrl() + " cannot be reached (reset)";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  EXPECT_NE(std::find(list.titles.begin(), list.titles.end(), u"Tarnel软件 — 首页无法访问 — 1/2"),
            list.titles.end());
  const std::vector<RecordedRequest> results = Requests("/s");
  ASSERT_EQ(results.size(), 2u);
  const std::string target = results[0].Target();
  const std::string isid = QueryParameter(target, "isid");
  EXPECT_EQ(isid.size(), 16u);
  EXPECT_TRUE(std::regex_match(isid, std::regex("[1-9][0-9]{0,4}0*"))) << isid;
  EXPECT_NE(target.find("&rsv_pq=&rsv_t=&"), std::string::npos) << target;
  EXPECT_EQ(list.rows[0].count, "1");
}

}  // namespace
}  // namespace app::testing_support
