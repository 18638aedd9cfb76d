// Whether a page is indexed: which addresses are one page, how each shipped engine's result
// items are read, and the verdict a result page gives for the address asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/search/engine_description.h"
#include "app/search/page_address.h"
#include "app/search/page_indexing.h"
#include "app/search/page_text.h"

namespace app {
namespace {

TEST(PageAddressTest, WhatMakesTwoAddressesOnePage) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://example.com/a/b", "http://example.com/a/b", true},
      {"https://example.com/a/b", "https://www.example.com/a/b", true},
      {"https://Example.COM/a", "https://example.com/a", true},
      {"https://example.com:443/a", "https://example.com/a", true},
      {"http://example.com:80/a", "http://example.com/a", true},
      {"https://example.com/a/", "https://example.com/a", true},
      {"https://example.com", "https://example.com/", true},
      {"https://example.com/a#top", "https://example.com/a", true},
      {"https://example.com/中文", "https://example.com/%e4%b8%ad%e6%96%87", true},
      {"https://example.com/a", "https://example.com/b", false},
      {"https://example.com/A", "https://example.com/a", false},
      {"https://example.com/a?x=1", "https://example.com/a?x=2", false},
      {"https://example.com/a?x=1", "https://example.com/a", false},
      {"https://example.com:8443/a", "https://example.com/a", false},
      {"https://blog.example.com/a", "https://example.com/a", false},
      {"https://wwwexample.com/a", "https://example.com/a", false},
      {"ftp://example.com/a", "ftp://example.com/a", false},
      {"not an address", "not an address", false},
  };
  for (const Case& c : cases) {
    // Each pair is checked in both orders, so the rule must not depend on which address comes
    // first.
    EXPECT_EQ(SamePage(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(SamePage(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

TEST(PageAddressTest, ALineIsAPageAddressOnlyWhenItIsWholeAndHttp) {
  EXPECT_TRUE(IsPageAddress("https://example.com/a"));
  EXPECT_TRUE(IsPageAddress("HTTP://example.com"));
  EXPECT_FALSE(IsPageAddress("site:example.com"));
  EXPECT_FALSE(IsPageAddress("https://"));
  EXPECT_FALSE(IsPageAddress("https://example.com/a b"));
  EXPECT_FALSE(IsPageAddress("example.com/a"));
  EXPECT_FALSE(IsPageAddress("收录 https://example.com"));
  EXPECT_EQ(SiteOf("https://WWW.Example.com/a"), "example.com");
  EXPECT_EQ(SiteOf("https://blog.example.com/"), "blog.example.com");
  EXPECT_EQ(SiteOf("keyword"), "");
}

// Tags are dropped, even the tail of one cut off at the start, and named and numeric entities are
// decoded. Runs of whitespace and &nbsp; become one space. Unknown entities and a bare "&" are
// kept as written, and code point 0 or one beyond the Unicode range each become the same escaped
// three-byte sequence.
TEST(PageTextTest, TheTextABrowserShows) {
  EXPECT_EQ(ShownText(" class=\"t\"><a href=\"x\">收录<em>查询</em> &amp; 工具</a>"),
            "收录查询 & 工具");
  EXPECT_EQ(ShownText("<b>a</b>\n\t <i>b</i>&nbsp;&#x4E2D;&#25991;"), "a b 中文");
  EXPECT_EQ(ShownText("5 &lt; 6 &gt; 4 &unknown; &"), "5 < 6 > 4 &unknown; &");
  EXPECT_EQ(ShownText("&#0;&#x110000;"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(AttributeText("https://a.com/p?x=1&amp;y=2"), "https://a.com/p?x=1&y=2");
}

// One result item in each shipped engine's markup, as the stand-in engine serves them.
std::string Item(const std::string& engine, const std::string& address, const std::string& title) {
  // Baidu, Sogou and 360 send their visible link through a redirect and carry the real address in
  // an attribute: mu, data-url and data-mdurl in turn. Any other name is treated as Bing, whose
  // href holds the address itself.
  if (engine == "baidu") {
    return "<div class=\"result c-container new-pmd\" srcid=\"1599\" mu=\"" + address +
           "\"><h3 class=\"c-title t\"><a href=\"http://www.baidu.com/link?url=Zq9\">" + title +
           "</a></h3><div class=\"c-abstract\">摘要</div></div>";
  }
  if (engine == "sogou") {
    return "<div class=\"vrwrap\" data-url=\"" + address +
           "\"><h3 class=\"vr-title\"><a href=\"/link?url=hedJ\">" + title + "</a></h3></div>";
  }
  if (engine == "360") {
    return "<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"https://www.so.com/link?m=e\" "
           "data-mdurl=\"" +
           address + "\">" + title + "</a></h3></li>";
  }
  return "<li class=\"b_algo\"><h2><a href=\"" + address + "\" h=\"ID=SERP,5061\">" + title +
         "</a></h2></li>";
}

// Titles are numbered from one and hold an <em> tag, so the shown title of the third item is "第3条
// 标题".
std::string ResultPage(const std::string& engine, const std::vector<std::string>& addresses) {
  std::string page = "<html><body><div id=\"content_left\">";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    page += Item(engine, addresses[i], "第" + std::to_string(i + 1) + "条 <em>标题</em>");
  }
  return page + "</div></body></html>";
}

std::map<std::string, EngineDescription> Shipped() {
  std::map<std::string, EngineDescription> engines;
  for (EngineDescription& engine : ReadEngineFolders(
           {SHIPPED_ENGINES}, [](const std::string& line) { ADD_FAILURE() << line; })) {
    engines.emplace(engine.name, std::move(engine));
  }
  return engines;
}

TEST(PageIndexingTest, EachShippedEngineSaysWhetherThePageIsAmongItsFirstItems) {
  // The asked address holds a bare "&", while the items write "&amp;" inside attributes, so a
  // match requires the attribute text to be decoded first. The other addresses share its host, or
  // differ from it only in the id.
  const std::string asked = "https://shop.example.com/item?id=7&c=2";
  const std::vector<std::string> others = {"https://other.example.com/",
                                           "https://shop.example.com/",
                                           "https://shop.example.com/item?id=8&amp;c=2"};
  const std::map<std::string, EngineDescription> engines = Shipped();
  ASSERT_EQ(engines.size(), 4u);
  for (const auto& [name, engine] : engines) {
    SCOPED_TRACE(name);
    struct Case {
      std::string what;
      std::string page;
      IndexingVerdict verdict;
      std::string title;
    };
    const std::vector<Case> cases = {
        {"third item",
         ResultPage(name, {others[0], others[1], "https://shop.example.com/item?id=7&amp;c=2"}),
         IndexingVerdict::indexed, "第3条 标题"},
        {"shown as http://www.",
         ResultPage(name, {"http://www.shop.example.com/item?id=7&amp;c=2"}),
         IndexingVerdict::indexed, "第1条 标题"},
        {"other pages only", ResultPage(name, others), IndexingVerdict::not_indexed, ""},
        {"no results", "<html><body>" + engine.zero_markers.front() + "…</body></html>",
         IndexingVerdict::not_indexed, ""},
        {"an unknown layout", "<html><body><p>搜索结果</p></body></html>",
         IndexingVerdict::unreadable, ""},
    };
    for (const Case& c : cases) {
      const PageIndexing read = ReadPageIndexing(c.page, engine, asked);
      EXPECT_EQ(read.verdict, c.verdict) << c.what;
      EXPECT_EQ(read.title, c.title) << c.what;
    }
  }
}

TEST(PageIndexingTest, OnlyTheFirstItemsCheckedAreLookedAt) {
  EngineDescription engine = BuiltInBaidu();
  // With items_checked set to 2, the third item is ignored even though it is on the page; raising
  // the setting to 3 finds it. shown_address is the address as the page wrote it.
  engine.items_checked = 2;
  const std::string page =
      ResultPage("baidu", {"https://a.test/1", "https://a.test/2", "https://a.test/3"});
  EXPECT_EQ(ReadPageIndexing(page, engine, "https://a.test/2").verdict, IndexingVerdict::indexed);
  const PageIndexing third = ReadPageIndexing(page, engine, "https://a.test/3");
  EXPECT_EQ(third.verdict, IndexingVerdict::not_indexed);
  engine.items_checked = 3;
  const PageIndexing found = ReadPageIndexing(page, engine, "https://a.test/3");
  EXPECT_EQ(found.verdict, IndexingVerdict::indexed);
  EXPECT_EQ(found.shown_address, "https://a.test/3");
}

}  // namespace
}  // namespace app
