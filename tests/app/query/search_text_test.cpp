#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/query/proxy_environment.h"
#include "app/search/result_count.h"
#include "app/search/search_address.h"
#include "app/search/search_home.h"
#include "web/code_page_text.h"
#include "web/timed_http_request.h"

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
  const SearchState state{.rsv_pq = "PQ", .rsv_t = "T%2F", .isid = "ISID"};
  EXPECT_EQ(SearchAddress("https://h", state, "", "042"),
            "https://h/s?ie=utf-8&mod=1&isbd=1&isid=ISID&ie=utf-8&f=8&rsv_bp=1&rsv_idx=1&tn=baidu&"
            "wd=&rsv_pq=PQ&rsv_t=T%2F&rqlang=cn&rsv_enter=1&rqlang=tb&rsv_sug3=&rsv_sug1=0&rsv_"
            "sug7=104&rsv_sid2=0&inputT=&rsv_sid4=&rsv_sid=&_ss=1&clist=&hsug=&f4s=1&csor=&_cr1="
            "20042&pn=0&rn=10");
  const std::string fresh = SearchAddressFor("https://h", state, web::Utf8ToGbk("中 a"));
  EXPECT_NE(fresh.find("&wd=%E4%B8%AD%20a&rsv_pq="), std::string::npos) << fresh;
}

TEST(ResultCount, CutsTheAnnouncedCountOutOfThePage) {
  struct Case {
    std::string page;  // UTF-8
    std::string count;
    RowOutcome outcome;
  };
  const Case cases[] = {
      {"<b>百度为您找到相关结果约1,234,567个</b>", "1234567", RowOutcome::count_read},
      {"<b>百度为您找到相关结果1,234个</b>", "1234", RowOutcome::count_read},
      {"<b>百度为您找到相关结果约0个</b>", "0", RowOutcome::count_read},
      {"百度为您找到相关结果约5个", "", RowOutcome::no_count_marker},  // no ">" before it
      {"<b>百度为您找到相关结果约1,0", "", RowOutcome::no_count_marker},
      {"<title>百度安全验证</title>", "", RowOutcome::security_page},
      {"", "", RowOutcome::no_page},
  };
  for (const Case& c : cases) {
    const std::string page = web::Utf8ToGbk(c.page);
    const std::string count = ResultCount(page);
    EXPECT_EQ(count, c.count) << c.page;
    EXPECT_EQ(OutcomeOf(page, count), c.outcome) << c.page;
  }
  EXPECT_EQ(OutcomeOf(web::TimeoutNotice(), ""), RowOutcome::timed_out);
  EXPECT_FALSE(NeedsRepeat(web::TimeoutNotice())) << "a time-out is not repeated";
  EXPECT_TRUE(NeedsRepeat(""));
  EXPECT_TRUE(NeedsRepeat(web::Utf8ToGbk("x百度安全验证x")));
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
