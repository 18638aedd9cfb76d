// Engines as files: what a file must hold, how a bad one is named, which file wins, and how
// each shipped engine reads its result pages' count sentences and block signs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/search/data_engine.h"
#include "app/search/engine_catalog.h"
#include "app/search/engine_description.h"
#include "web/code_page_text.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test gets a fresh temporary folder of its own, so files written by one test are never read
// by another; within a test, files of the same name overwrite each other.
class EngineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the name must be a writable array rather
    // than a string literal; it returns null on failure, and the assertion then stops SetUp before
    // root_ is set.
    char folder[] = "/tmp/shoulu-engines-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
  }
  // remove_all deletes the whole tree, including subfolders such as installed/ and user/ that a
  // test creates.
  void TearDown() override { fs::remove_all(root_); }

  // Missing parent folders are created, so a relative path like "installed/sogou.ini" works. The
  // stream is binary, so the bytes reach the file unchanged, including ones that are not UTF-8.
  // The temporary stream closes at the end of the statement, before the returned path is read.
  std::string Write(const std::string& relative, std::string_view text) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The returned reporter appends each complaint line to reports; tests then count those lines to
  // check that a bad file gave exactly one.
  EngineReport Collect() {
    return [this](const std::string& line) { reports.push_back(line); };
  }

  fs::path root_;
  std::vector<std::string> reports;
};

// Reads the folders named by SHIPPED_ENGINES and fails the test on any complaint, since shipped
// files must read cleanly. The map keys the engines by name, so iterating over it runs in name
// order.
std::map<std::string, EngineDescription> Shipped() {
  std::map<std::string, EngineDescription> engines;
  for (EngineDescription& engine : ReadEngineFolders(
           {SHIPPED_ENGINES}, [](const std::string& line) { ADD_FAILURE() << line; })) {
    engines.emplace(engine.name, std::move(engine));
  }
  return engines;
}

constexpr char kGood[] =
    "[engine]\n"
    "name = mine\n"
    "title = 我的\n"
    "home = https://search.test\n"
    "query = https://search.test/find?q={query}&x=1\n"
    "count_before = 共约|共\n"
    "count_after = 条\n";

TEST_F(EngineFilesTest, AGoodFileGivesItsEngine) {
  // Block hosts are split on ";" and markers on "|", with spaces around each item trimmed: "没有找到 |
  // 无结果" gives two clean items. "GBK" here and "gbk" in a later test both give the same encoding.
  const std::optional<EngineDescription> engine = ReadEngineFile(
      Write("mine.ini", std::string(kGood) + "encoding = GBK\n"
                                             "block_hosts = verify.test; check.test\n"
                                             "block_paths = /captcha/;/robot\n"
                                             "block_markers = 请输入验证码|异常访问\n"
                                             "zero_markers = 没有找到 | 无结果\n"
                                             "user_agent = Agent/1.0\n"),
      Collect());
  ASSERT_TRUE(engine.has_value());
  EXPECT_THAT(reports, IsEmpty());
  EXPECT_EQ(engine->name, "mine");
  EXPECT_EQ(engine->title, "我的");
  EXPECT_EQ(engine->encoding, PageEncoding::gbk);
  EXPECT_THAT(engine->count_before, ElementsAre("共约", "共"));
  EXPECT_THAT(engine->block_hosts, ElementsAre("verify.test", "check.test"));
  EXPECT_THAT(engine->block_paths, ElementsAre("/captcha/", "/robot"));
  EXPECT_THAT(engine->block_markers, ElementsAre("请输入验证码", "异常访问"));
  EXPECT_THAT(engine->zero_markers, ElementsAre("没有找到", "无结果"));
  EXPECT_EQ(engine->user_agent, "Agent/1.0");
}

// Each fault is named with the file, its line and its key, and the engine is left out.
TEST_F(EngineFilesTest, ABadFileIsNamedByLineAndKeyAndLeftOut) {
  struct Case {
    std::string text;
    std::string where;  // "LINE: KEY" expected after the file's path
  };
  const Case cases[] = {
      {"[engine]\ntitle = x\nquery = https://a/{query}\ncount_before = a\ncount_after = b\n",
       ":1: name: is missing"},
      {std::string(kGood) + "encoding = latin1\n", ":8: encoding:"},
      {"[engine]\nname = mine\ntitle = t\nquery = https://a/s?q=x\ncount_before = a\n"
       "count_after = b\n",
       ":4: query:"},
      {"[engine]\nname = mine\ntitle = t\nquery = ftp://a/{query}\ncount_before = a\n"
       "count_after = b\n",
       ":4: query:"},
      {std::string(kGood) + "count_befor = x\n", ":8: count_befor: is not a key"},
      {"[engine]\nname = mine\ntitle = t\nquery = https://a/{query}\ncount_after = b\n",
       ":1: count_before: is missing"},
      {"[engine]\nname = mine\ntitle = t\nquery = https://a/{query}\ncount_before = |\n"
       "count_after = b\n",
       ":5: count_before: is missing"},
      {"[engine]\nname = Mine!\n", ":2: name:"},
      {std::string(kGood) + "home = search.test\n", ":8: home:"},
      {std::string(kGood) + "block_paths = captcha\n", ":8: block_paths:"},
      {std::string(kGood) + "block_hosts = https://verify.test/\n", ":8: block_hosts:"},
      {"[engine]\nname = mine\nthis line is no key\n", ":3: is neither"},
      {"[other]\nname = mine\n", ":1: has no group [engine]"},
      {"[engine]\nname = baidu\ntitle = 百度\nquery = https://a/{query}\n", ":4: query:"},
      {"[engine]\nname = mine\ntitle = \xFF\xFE\n", ":3: title:"},
      {std::string(kGood) + "item_start = <li>\nitem_address_before = href=\"\n",
       ":1: item_address_after: is missing"},
      {std::string(kGood) + "item_address_before = href=\"\nitem_address_after = \"\n",
       ":1: item_start: is missing"},
      {std::string(kGood) + "items_checked = 0\n", ":8: items_checked:"},
      {std::string(kGood) + "items_checked = ten\n", ":8: items_checked:"},
  };
  for (const Case& c : cases) {
    // The list is cleared for each case so that the size check counts only this file's complaint;
    // every case rewrites the same bad.ini.
    reports.clear();
    const std::string path = Write("bad.ini", c.text);
    EXPECT_FALSE(ReadEngineFile(path, Collect()).has_value()) << c.text;
    ASSERT_EQ(reports.size(), 1u) << c.text;
    // Appending the expected text to the path checks that the report names both the file and the
    // place: the path followed directly by ":LINE: KEY".
    EXPECT_THAT(reports[0], HasSubstr(path + c.where)) << c.text;
    EXPECT_THAT(reports[0], HasSubstr("left out"));
  }
}

// The user's folder comes last and replaces an engine of the same name; a bad file is left
// out without taking the others with it.
TEST_F(EngineFilesTest, ALaterFolderWinsByNameAndABadFileLeavesTheRest) {
  // This file is called sogou.ini but holds kGood, whose name is "mine", so the engine's name
  // comes from the file's content, not from its file name.
  Write("installed/sogou.ini", std::string(kGood) + "");
  Write("installed/other.ini",
        "[engine]\nname = other\ntitle = 其他\nquery = https://o/{query}\ncount_before = a\n"
        "count_after = b\n");
  std::string mine = kGood;
  // The user's copy of "mine" differs only in its title, so the title shows which file won.
  mine.replace(mine.find("我的"), std::string("我的").size(), "我的新");
  Write("user/any-name.ini", mine);
  // This file claims the name "other" but has no title; it is left out, so the installed "other"
  // survives untouched.
  Write("user/broken.ini", "[engine]\nname = other\n");
  // The "missing" folder does not exist and adds no report, since only broken.ini's complaint is
  // counted below.
  const std::vector<EngineDescription> engines = ReadEngineFolders(
      {(root_ / "installed").string(), (root_ / "missing").string(), (root_ / "user").string()},
      Collect());
  // The result comes in name order, "mine" then "other", whatever the order of the folders.
  ASSERT_EQ(engines.size(), 2u);
  EXPECT_EQ(engines[0].name, "mine");
  EXPECT_EQ(engines[0].title, "我的新");
  EXPECT_EQ(engines[1].name, "other");
  EXPECT_EQ(engines[1].title, "其他");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0], HasSubstr("broken.ini:1: title: is missing"));
}

TEST_F(EngineFilesTest, TheShippedEnginesAreReadWithoutComplaint) {
  const std::map<std::string, EngineDescription> engines = Shipped();
  std::vector<std::string> names;
  for (const auto& [name, engine] : engines) {
    names.push_back(name);
    EXPECT_FALSE(engine.title.empty());
    // Apart from Baidu, every shipped engine must query over https and carry at least one block
    // host or block path.
    if (name != kBaiduEngineName) {
      EXPECT_TRUE(engine.query.starts_with("https://")) << name;
      EXPECT_FALSE(engine.block_hosts.empty() && engine.block_paths.empty()) << name;
    }
  }
  // The keys are compared byte by byte, so "360" sorts before the alphabetic names.
  EXPECT_THAT(names, ElementsAre("360", "baidu", "bing", "sogou"));
  // Baidu's file says what the program would say without it.
  const EngineDescription built_in = BuiltInBaidu();
  const EngineDescription& baidu = engines.at("baidu");
  EXPECT_EQ(baidu.count_before, built_in.count_before);
  EXPECT_EQ(baidu.count_after, built_in.count_after);
  EXPECT_EQ(baidu.zero_markers, built_in.zero_markers);
  EXPECT_EQ(baidu.block_hosts, built_in.block_hosts);
  EXPECT_EQ(baidu.block_paths, built_in.block_paths);
  EXPECT_EQ(baidu.block_markers, built_in.block_markers);
  EXPECT_EQ(baidu.home, built_in.home);
}

// Page is a plain 200 answer with no redirects, so only the body decides the verdict.
WebResponse Page(std::string body) {
  return WebResponse{.status = 200, .final_address = "https://e.test/s", .body = std::move(body)};
}

// RedirectedTo is a 302 whose single redirect and final address are the target, with an empty
// body, so only an engine's block hosts and paths can call it blocked.
WebResponse RedirectedTo(std::string target) {
  return WebResponse{.status = 302, .final_address = target, .redirects = {target}, .body = {}};
}

// The count sentences of each engine's result pages, written as the engines write them.
TEST_F(EngineFilesTest, EachShippedEngineReadsItsCountSentencesAndBlockSigns) {
  struct Case {
    std::string engine;
    WebResponse response;
    PageVerdict verdict;
    // ASCII digits are the same bytes in GBK, so converting the expected count below changes
    // nothing for digits or for an empty string.
    std::string count;  // UTF-8
  };
  // A zero marker gives the verdict zero with count "0"; a count sentence without a number gives
  // no_count; a fetch that timed out gives timed_out; and an empty 200 body gives no_page.
  const Case cases[] = {
      {"sogou", Page("<p class=\"num-tips\">搜狗已为您找到约1,234,567条相关结果</p>"),
       PageVerdict::count, "1234567"},
      {"sogou", Page("<p class=\"num-tips\">搜狗已为您找到87条相关结果</p>"), PageVerdict::count,
       "87"},
      // A page saying the engine has nothing for the query is a true zero.
      {"sogou", Page("<div>没有找到与您查询相关的网页</div>"), PageVerdict::zero, "0"},
      {"sogou", Page("<div>抱歉，没有找到与“<em>site:a.test</em>”相关的网页。</div>"),
       PageVerdict::zero, "0"},
      {"sogou", Page("<div>搜狗为您找到相关网页</div>"), PageVerdict::no_count, ""},
      {"sogou", RedirectedTo("https://www.sogou.com/antispider/?from=%2Fweb%3Fquery%3Dx"),
       PageVerdict::blocked, ""},
      {"sogou",
       Page("<p>用户您好，我们的系统检测到您网络中存在异常访问请求。<br>"
            "此验证码用于确认这些请求是您的正常行为而不是自动程序发出的</p>"),
       PageVerdict::blocked, ""},
      {"360", Page("<span class=\"nums\">找到相关结果约8,490,000个</span>"), PageVerdict::count,
       "8490000"},
      {"360", Page("<span class=\"nums\">找到相关结果12个</span>"), PageVerdict::count, "12"},
      {"360", Page("<p>抱歉，未找到和您查询相关的网页</p>"), PageVerdict::zero, "0"},
      {"360", Page("<p>找到一些结果</p>"), PageVerdict::no_count, ""},
      {"360", RedirectedTo("https://qcaptcha.so.com/?ret=https%3A%2F%2Fwww.so.com%2Fs"),
       PageVerdict::blocked, ""},
      {"bing", Page("<span class=\"sb_count\">约 1,230,000 个结果</span>"), PageVerdict::count,
       "1230000"},
      {"bing", Page("<span class=\"sb_count\">35 个结果</span>"), PageVerdict::count, "35"},
      {"bing", Page("<li class=\"b_no\">没有与此相关的结果</li>"), PageVerdict::zero, "0"},
      {"bing", Page("<li class=\"b_no\">没有找到与此相关的结果。</li>"), PageVerdict::zero, "0"},
      {"bing", Page("<span class=\"sb_count\">结果</span>"), PageVerdict::no_count, ""},
      {"baidu", Page("<p>抱歉没有找到与“site:a.test”相关的网页。</p>"), PageVerdict::zero, "0"},
      {"baidu", Page("<p>很抱歉，没有找到与“a”相关的网页。</p>"), PageVerdict::zero, "0"},
      {"baidu", Page("<span>百度为您找到相关结果</span>"), PageVerdict::no_count, ""},
      {"bing", RedirectedTo("https://cn.bing.com/turing/captcha/challenge?q=x"),
       PageVerdict::blocked, ""},
      // A count written with 万 or 亿 is the number it means.
      {"360", Page("<span class=\"nums\">找到相关结果约1.2亿个</span>"), PageVerdict::count,
       "120000000"},
      {"sogou", Page("<p>搜狗已为您找到约3万条相关结果</p>"), PageVerdict::count, "30000"},
      {"bing", Page("<span class=\"sb_count\">约 2.5 万个结果</span>"), PageVerdict::count,
       "25000"},
      {"baidu", Page("<span>>百度为您找到相关结果约1.2万个</span>"), PageVerdict::count, "12000"},
      {"bing", WebResponse{.failure = WebResponse::Failure::timed_out}, PageVerdict::timed_out, ""},
      {"bing", Page(""), PageVerdict::no_page, ""},
  };
  const std::map<std::string, EngineDescription> engines = Shipped();
  for (const Case& c : cases) {
    // Each engine is built from its shipped description, with that description's home as the base
    // address.
    const std::unique_ptr<SearchEngine> engine =
        MakeSearchEngine(engines.at(c.engine), engines.at(c.engine).home);
    const PageReading reading = engine->Classify(c.response);
    EXPECT_EQ(reading.verdict, c.verdict) << c.engine << " " << c.response.body;
    EXPECT_EQ(reading.count, web::Utf8ToGbk(c.count)) << c.engine << " " << c.response.body;
  }
}

// The page is given in GBK and its count still reads "3000". The query is handed over in GBK, yet
// goes out percent-encoded from UTF-8: 收录 becomes %E6%94%B6%E5%BD%95, the space becomes %20, and
// the template's trailing "&x=1" is kept.
TEST_F(EngineFilesTest, AGbkEngineReadsItsPagesInGbkAndTheQueryGoesOutAsUtf8) {
  std::optional<EngineDescription> description =
      ReadEngineFile(Write("mine.ini", std::string(kGood) + "encoding = gbk\n"), Collect());
  ASSERT_TRUE(description.has_value());
  DataEngine engine(*description);
  EXPECT_EQ(engine.Classify(Page(web::Utf8ToGbk("<b>共约3,000条</b>"))).count, "3000");
  EXPECT_EQ(engine.ResultAddress(web::Utf8ToGbk("收录 a")),
            "https://search.test/find?q=%E6%94%B6%E5%BD%95%20a&x=1");
}

TEST(EngineChoice, NamesAreChosenInTheirOrderAndAnUnknownOneIsNamed) {
  const std::vector<EngineDescription> known = {BuiltInBaidu(), {.name = "sogou"}};
  // Names are split on commas and trimmed; empty items are dropped, but repeats are kept.
  EXPECT_THAT(EngineNames("baidu, sogou,,baidu"), ElementsAre("baidu", "sogou", "baidu"));
  // Choosing follows the order the names were asked in and drops repeats, so "sogou, baidu, sogou"
  // gives sogou then baidu.
  const EngineChoice chosen = ChooseEngines(known, {"sogou", "baidu", "sogou"});
  ASSERT_EQ(chosen.engines.size(), 2u);
  EXPECT_EQ(chosen.engines[0].name, "sogou");
  EXPECT_EQ(chosen.engines[1].name, "baidu");
  // One unknown name empties the whole choice. The error quotes that name and lists the known
  // ones, joined by ", ".
  const EngineChoice unknown = ChooseEngines(known, {"baidu", "google"});
  EXPECT_THAT(unknown.engines, IsEmpty());
  EXPECT_THAT(unknown.error, HasSubstr("\"google\""));
  EXPECT_THAT(unknown.error, HasSubstr("baidu, sogou"));
  // A row's data value holds the outcomes of eight engines at most.
  std::vector<EngineDescription> many;
  std::vector<std::string> names;
  // Nine engines, e0 to e8: choosing the first eight succeeds, and choosing all nine fails.
  for (int i = 0; i < 9; ++i) {
    many.push_back({.name = "e" + std::to_string(i)});
    names.push_back("e" + std::to_string(i));
  }
  EXPECT_EQ(ChooseEngines(many, {names.begin(), names.begin() + 8}).engines.size(), 8u);
  const EngineChoice too_many = ChooseEngines(many, names);
  EXPECT_THAT(too_many.engines, IsEmpty());
  EXPECT_THAT(too_many.error, HasSubstr("more than 8"));
}

}  // namespace
}  // namespace app
