#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/query/proxy_environment.h"
#include "app/search/baidu_engine.h"
#include "app/search/result_count.h"
#include "app/search/search_address.h"
#include "app/search/search_home.h"
#include "web/code_page_text.h"

namespace app {
namespace {

TEST(MakeIsid, TakesTheIdsEndsAndPadsTheRandomNumberTo16) {
  struct Case {
    std::string id;
    int random;
    std::string isid;
  };
  const Case cases[] = {
      {"0123456789ABCDEF0123456789ABCDEF", 7, "012345BCDEF70000"},
      {"0123456789ABCDEF0123456789ABCDEF", 99999, "012345BCDEF99999"},
      {"", 42, "4200000000000000"},
      {"abc", 5, "abcabc5000000000"},
      {"0123456789", 123456789, "01234556789123456789"},  // already longer: nothing appended
  };
  for (const Case& c : cases) EXPECT_EQ(MakeIsid(c.id, c.random), c.isid) << c.id;
}

TEST(ReadSearchState, TakesTheFormFieldsAndTheBaiduIdUpToItsColon) {
  const std::string page =
      R"(<input name="rsv_pq" value="pq1"><input name="rsv_t" value="t/2+"><i "rsv_pq" value="x">)";
  const SearchState state =
      ReadSearchState(page, "BIDUPSID=9;BAIDUID=0123456789ABCDEF0123456789ABCDEF:FG=1;PSTM=3", 7);
  EXPECT_EQ(state.rsv_pq, "pq1");
  EXPECT_EQ(state.rsv_t, "t/2+");
  EXPECT_EQ(state.isid, "012345BCDEF70000");
  const SearchState missing = ReadSearchState("rsv_pq\" value=\"unclosed", "BAIDUID=ABC", 12);
  EXPECT_EQ(missing.rsv_pq, "");
  EXPECT_EQ(missing.isid, "1200000000000000") << "an id without its colon is empty";
}

TEST(SearchAddress, PutsTheElevenPiecesInTheirOrder) {
  const SearchState state{.rsv_pq = "PQ", .rsv_t = "T.2F_~-", .isid = "ISID"};
  EXPECT_EQ(SearchAddress("https://h", state, "", "042"),
            "https://h/s?ie=utf-8&mod=1&isbd=1&isid=ISID&ie=utf-8&f=8&rsv_bp=1&rsv_idx=1&tn=baidu&"
            "wd=&rsv_pq=PQ&rsv_t=T.2F_~-&rqlang=cn&rsv_enter=1&rqlang=tb&rsv_sug3=&rsv_sug1=0&rsv_"
            "sug7=104&rsv_sid2=0&inputT=&rsv_sid4=&rsv_sid=&_ss=1&clist=&hsug=&f4s=1&csor=&_cr1="
            "20042&pn=0&rn=10");
  const std::string fresh = SearchAddressFor("https://h", state, web::Utf8ToGbk("中 a"));
  EXPECT_NE(fresh.find("&wd=%E4%B8%AD%20a&rsv_pq="), std::string::npos) << fresh;
}

// The home page's values go into the address percent-encoded: a line break or an "&" in them
// can neither end the request line nor add a parameter.
TEST(SearchAddress, EncodesTheHomePagesValues) {
  struct Case {
    std::string value;
    std::string sent;
  };
  const Case cases[] = {
      {"azAZ09-_.~", "azAZ09-_.~"},      {"a\r\nX-Injected: 1", "a%0D%0AX-Injected%3A%201"},
      {"t&wd=other", "t%26wd%3Dother"},  {"9a1bXq%2F+TkZ=", "9a1bXq%252F%2BTkZ%3D"},
      {"\xE4\xB8\xAD#", "%E4%B8%AD%23"},
  };
  for (const Case& c : cases) {
    const SearchState state{.rsv_pq = c.value, .rsv_t = c.value, .isid = c.value};
    const std::string address = SearchAddress("https://h", state, "w", "000");
    EXPECT_NE(address.find("isid=" + c.sent + "&"), std::string::npos) << address;
    EXPECT_NE(address.find("&rsv_pq=" + c.sent + "&rsv_t=" + c.sent + "&rqlang="),
              std::string::npos)
        << address;
  }
}

TEST(BaiduEngine, ReadsTheAnnouncedCountOrWhatThePageIsInstead) {
  struct Case {
    std::string page;  // UTF-8
    std::string count;
    PageVerdict verdict;
  };
  const Case cases[] = {
      {"<b>百度为您找到相关结果约1,234,567个</b>", "1234567", PageVerdict::count},
      {"<b>百度为您找到相关结果1,234个</b>", "1234", PageVerdict::count},
      {"<b>百度为您找到相关结果约0个</b>", "0", PageVerdict::count},
      {"百度为您找到相关结果约5个", "", PageVerdict::no_count},  // no ">" before it
      {"<b>百度为您找到相关结果约1,0", "", PageVerdict::no_count},
      {"<title>百度安全验证</title>", "", PageVerdict::security},
      {"", "", PageVerdict::no_page},
  };
  const BaiduEngine engine("https://h");
  for (const Case& c : cases) {
    EXPECT_EQ(ResultCount(web::Utf8ToGbk(c.page)), c.count) << c.page;
    const PageReading reading = engine.Classify(WebResponse{.status = 200, .body = c.page});
    EXPECT_EQ(reading.count, c.count) << c.page;
    EXPECT_EQ(reading.verdict, c.verdict) << c.page;
  }
  const std::string wide_count = "<b>百度为您找到相关结果约1亿2,000万个</b>";
  // A count with units is the number it means, as for every engine.
  const PageReading wide = engine.Classify({.status = 200, .body = wide_count});
  EXPECT_EQ(wide.verdict, PageVerdict::count);
  EXPECT_EQ(wide.count, "120000000");
  EXPECT_EQ(ResultCount(web::Utf8ToGbk(wide_count)), web::Utf8ToGbk("1亿2000万"));
  EXPECT_EQ(engine.Classify({.failure = WebResponse::Failure::timed_out}).verdict,
            PageVerdict::timed_out);
  for (const WebResponse::Failure failure :
       {WebResponse::Failure::connect, WebResponse::Failure::tls, WebResponse::Failure::too_large,
        WebResponse::Failure::other}) {
    EXPECT_EQ(engine.Classify({.failure = failure}).verdict, PageVerdict::no_page);
  }
}

// A block shows on the way to the page, in any step of it, before anything the body says.
TEST(BaiduEngine, ARedirectToTheVerificationServiceIsABlock) {
  const std::string counted = "<b>百度为您找到相关结果约12个</b>";
  struct Case {
    std::vector<std::string> redirects;
    std::string final_address;
    bool blocked;
  };
  const Case cases[] = {
      {{"https://wappass.baidu.com/static/captcha/tuxing.html?ak=1&backurl=https%3A%2F%2Fx"},
       "https://h/s?wd=a",
       true},
      {{"https://WAPPASS.baidu.com:443/"}, "https://h/s", true},
      {{"https://h/other", "https://h/static/captcha/tuxing.html?x"}, "https://h/s", true},
      {{}, "https://127.0.0.1:9/static/captcha/tuxing.html", true},
      {{"/static/captcha/a"}, "", true},
      {{"https://h/s?wd=static/captcha/"}, "https://h/s", false},
      {{"https://wappass.baidu.com.evil.test/"}, "https://h/s", false},
      {{"https://h/s2"}, "https://h/s2", false},
  };
  const BaiduEngine engine("https://h");
  for (const Case& c : cases) {
    const WebResponse response{
        .status = 200, .final_address = c.final_address, .redirects = c.redirects, .body = counted};
    const std::string where = c.redirects.empty() ? c.final_address : c.redirects.back();
    EXPECT_EQ(engine.Classify(response).verdict == PageVerdict::blocked, c.blocked) << where;
    if (!c.redirects.empty()) {
      EXPECT_EQ(engine.FollowCheck()(c.redirects.back()), !c.blocked) << where;
    }
  }
  const BaiduEngine elsewhere("https://h", {.host = "verify.test", .path_prefix = "/check/"});
  EXPECT_TRUE(elsewhere.IsBlockSign("https://verify.test/x"));
  EXPECT_TRUE(elsewhere.IsBlockSign("https://h/check/1"));
  EXPECT_FALSE(elsewhere.IsBlockSign("https://wappass.baidu.com/static/captcha/"));
}

// A fresh session takes the home page's values and a new isid; the result address carries
// them and the query.
TEST(BaiduEngine, PreparesEachSessionFromItsHomePage) {
  int draws = 0;
  BaiduEngine engine("https://h", {}, [&] { return ++draws; });
  engine.PrepareSession(
      {.status = 200,
       .body = R"(<input name="rsv_pq" value="pq1"><input name="rsv_t" value="t1">)",
       .cookies = "BAIDUID=0123456789ABCDEF0123456789ABCDEF:FG=1"});
  EXPECT_EQ(engine.state().rsv_pq, "pq1");
  EXPECT_EQ(engine.state().isid, "012345BCDEF20000");
  const std::string address = engine.ResultAddress(web::Utf8ToGbk("site:中"));
  EXPECT_TRUE(address.starts_with("https://h/s?ie=utf-8&mod=1&isbd=1&isid=012345BCDEF20000&"))
      << address;
  EXPECT_NE(address.find("&wd=site%3A%E4%B8%AD&rsv_pq=pq1&rsv_t=t1&"), std::string::npos)
      << address;
  engine.PrepareSession({.failure = WebResponse::Failure::connect});
  EXPECT_EQ(engine.state().rsv_pq, "") << "a new session forgets the old one's values";
  EXPECT_EQ(engine.state().isid, "3000000000000000");
}

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY", "SHOULU_SEARCH_HOME"}) {
      unsetenv(name);
    }
  }
};

TEST_F(EnvironmentTest, TheSearchHomeIsAnHttpAddressOrTheDefault) {
  struct Case {
    std::string given;
    std::string home;
    bool complains;
  };
  const Case cases[] = {
      {"", "https://www.baidu.com", false},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443", false},
      {"HTTP://mirror.test/", "HTTP://mirror.test", false},
      {"ftp://mirror.test", "https://www.baidu.com", true},
      {"mirror.test", "https://www.baidu.com", true},
      {"https://", "https://www.baidu.com", true},
      {"https://a b", "https://www.baidu.com", true},
      {"https://h/?q", "https://www.baidu.com", true},
  };
  for (const Case& c : cases) {
    if (!c.given.empty()) setenv("SHOULU_SEARCH_HOME", c.given.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SearchHomeAddress(), c.home) << c.given;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.complains ? 1 : 0) << c.given;
    unsetenv("SHOULU_SEARCH_HOME");
  }
}

TEST_F(EnvironmentTest, TheProxyComesFromTheVariablesOfTheAddressesScheme) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> variables;
    std::string address;
    std::string proxy;
  };
  const Case cases[] = {
      {{}, "https://h.test", ""},
      {{{"https_proxy", "http://p:1"}}, "https://h.test", "http://p:1"},
      {{{"HTTPS_PROXY", "http://P:2"}}, "https://h.test", "http://P:2"},
      {{{"https_proxy", "http://lower:1"}, {"HTTPS_PROXY", "http://upper:2"}},
       "https://h.test",
       "http://lower:1"},
      {{{"http_proxy", "http://p:3"}}, "https://h.test", ""},
      {{{"http_proxy", "http://p:3"}}, "http://h.test", "http://p:3"},
      {{{"all_proxy", "socks5://p:4"}}, "https://h.test", "socks5://p:4"},
      // all_proxy still serves http, which a redirect may lead to.
      {{{"https_proxy", "http://p:1"}, {"all_proxy", "http://q:5"}},
       "https://h.test",
       "http=http://q:5;https=http://p:1"},
      {{{"https_proxy", "http://p:1"}, {"http_proxy", "http://p:1"}},
       "https://h.test",
       "http://p:1"},
      {{{"http_proxy", "http://h:1"}, {"https_proxy", "http://s:2"}},
       "http://h.test",
       "http=http://h:1;https=http://s:2"},
      {{{"https_proxy", "http://p:1"}, {"no_proxy", "other.test, h.test"}}, "https://h.test", ""},
      {{{"https_proxy", "http://p:1"}, {"no_proxy", ".test"}}, "https://www.h.test:8443/", ""},
      {{{"https_proxy", "http://p:1"}, {"NO_PROXY", "*"}}, "https://h.test", ""},
      {{{"https_proxy", "http://p:1"}, {"no_proxy", "h.test:9"}}, "https://H.TEST", ""},
      {{{"https_proxy", "http://p:1"}, {"no_proxy", "xh.test,test.h"}},
       "https://h.test",
       "http://p:1"},
      {{{"https_proxy", "http://p:1"}, {"no_proxy", "127.0.0.1"}}, "https://127.0.0.1:99/", ""},
      {{{"https_proxy", "http://p:1\r\nX: y"}}, "https://h.test", ""},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.variables) setenv(name, value, 1);
    EXPECT_EQ(ProxyFromEnvironment(c.address), c.proxy)
        << c.address << " " << (c.variables.empty() ? "" : c.variables[0].second);
    Clear();
  }
}

}  // namespace
}  // namespace app
