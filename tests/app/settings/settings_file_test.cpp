#include "app/settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/platform/shell/stub_programs.h"
#include "web/code_page_text.h"

namespace app {
namespace {

using platform::shell::testing::ReadFile;
using platform::shell::testing::TempFolder;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Read {
  QuerySettings settings;
  std::vector<std::string> report;
};

Read ReadText(const TempFolder& folder, const std::string& text) {
  const std::string path = folder / "shoulu.ini";
  WriteFile(path, text);
  Read read;
  read.settings =
      ReadQuerySettings(path, [&](const std::string& line) { read.report.push_back(line); });
  return read;
}

// Every value a key's meaning allows is taken as given.
TEST(QuerySettingsFile, TakesEveryValueTheKeysAllow) {
  struct Case {
    std::string line;
    QuerySettings settings;
  };
  const Case cases[] = {
      {"cooldown = 2", {.cooldown_s = 2}},
      {"cooldown=0.5", {.cooldown_s = 0.5}},
      {"cooldown = 86400", {.cooldown_s = 86400}},
      {"max_blocks = 1", {.max_blocks = 1}},
      {"max_blocks = 40", {.max_blocks = 40}},
      {"layout_guard = 0", {.layout_guard = 0}},
      {"layout_guard = 1", {.layout_guard = 1}},
      {"layout_guard = 1000", {.layout_guard = 1000}},
      {"pages_kept_mb = 0", {.pages_kept_mb = 0}},
      {"pages_kept_mb = 1048576", {.pages_kept_mb = 1'048'576}},
      {"delay = 2.5", {.delay = {.low_s = 2.5, .high_s = 2.5}}},
      {"delay = 3-7", {.delay = {.low_s = 3, .high_s = 7}}},
      {"delay = 0", {}},
      {"delay = 3600", {.delay = {.low_s = 3600, .high_s = 3600}}},
      {"delay = 0-3600", {.delay = {.low_s = 0, .high_s = 3600}}},
      {"delay = auto", {.delay = {.automatic = true}}},
      {"delay = 自动", {.delay = {.automatic = true}}},
      {"template = site:{keyword}", {.query_template = "site:{keyword}"}},
      {"template = \"{keyword}\" 收录", {.query_template = "\"{keyword}\" 收录"}},
      {"proxy_file = /srv/proxies.txt", {.proxy_file = "/srv/proxies.txt"}},
      {"proxy_file = ~/proxies.txt", {.proxy_file = "~/proxies.txt"}},
      {"proxy_file =", {}},
      {"mode = pages", {.mode = ListMode::pages}},
      {"mode = keywords", {.mode = ListMode::keywords}},
      {"mode = auto", {}},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    const Read read = ReadText(folder, "# mine\n[query]\n" + c.line + "\n");
    EXPECT_EQ(read.settings, c.settings) << c.line;
    EXPECT_THAT(read.report, ::testing::IsEmpty()) << c.line;
  }
}

// A bad value or an unknown key is reported once, naming the file, the key and the value, and
// that key keeps its default; the good values beside them are taken.
TEST(QuerySettingsFile, ReportsBadValuesAndUnknownKeysAndKeepsTheirDefaults) {
  const TempFolder folder;
  const Read read = ReadText(folder,
                             "[query]\n"
                             "cooldown = soon\n"
                             "max_blocks = 0\n"
                             "delay = 7-3\n"
                             "template = site:\n"
                             "proxy = x\n"
                             "[other]\n"
                             "anything = 1\n");
  EXPECT_EQ(read.settings, QuerySettings{});
  const std::string path = folder / "shoulu.ini";
  ASSERT_EQ(read.report.size(), 5u);
  const std::pair<std::string, std::string> named[] = {{"cooldown", "soon"},
                                                       {"max_blocks", "0"},
                                                       {"delay", "7-3"},
                                                       {"template", "site:"},
                                                       {"proxy", "x"}};
  for (std::size_t i = 0; i < read.report.size(); ++i) {
    EXPECT_THAT(read.report[i], HasSubstr(path)) << read.report[i];
    EXPECT_THAT(read.report[i], HasSubstr(named[i].first + " = \"" + named[i].second + "\""));
  }
  EXPECT_THAT(read.report[0], HasSubstr("using 300"));
  EXPECT_THAT(read.report[4], HasSubstr("ignored"));

  const Read mixed = ReadText(folder, "[query]\ncooldown = -1\ndelay = 1-2\nmax_blocks = 2x\n");
  EXPECT_EQ(mixed.settings, (QuerySettings{.delay = {.low_s = 1, .high_s = 2}}));
  EXPECT_EQ(mixed.report.size(), 2u);
}

// A cool-down longer than a day or a pause longer than an hour is a mistake, never a wish: it
// is refused with the bounds named, and the key keeps its default.
TEST(QuerySettingsFile, ValuesPastTheirBoundsAreRefused) {
  struct Case {
    std::string line;
    std::string said;
  };
  const Case cases[] = {
      {"cooldown = 86400.5", "from 0 to 86400; using 300"},
      {"cooldown = 12000000000", "from 0 to 86400; using 300"},
      {"delay = 3601", "from 0 to 3600"},
      {"delay = 1-3600.5", "from 0 to 3600"},
      {"delay = 5000-6000", "from 0 to 3600"},
      {"layout_guard = 1001", "layout_guard = \"1001\" not a whole number of pages from 0"},
      {"layout_guard = -1", "from 0 (never halt) to 1000; using 5"},
      {"layout_guard = five", "from 0 (never halt) to 1000; using 5"},
      {"pages_kept_mb = 1048577", "from 0 (keep no pages) to 1048576; using 256"},
      {"pages_kept_mb = -1", "pages_kept_mb = \"-1\" not a whole number of megabytes"},
      {"pages_kept_mb = 1.5", "from 0 (keep no pages) to 1048576; using 256"},
      {"mode = page", "mode = \"page\" is not pages, keywords or auto; using auto"},
      {"mode = Pages", "is not pages, keywords or auto"},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    const Read read = ReadText(folder, "[query]\n" + c.line + "\n");
    EXPECT_EQ(read.settings, QuerySettings{}) << c.line;
    ASSERT_EQ(read.report.size(), 1u) << c.line;
    EXPECT_THAT(read.report[0], HasSubstr(c.said)) << read.report[0];
  }
}

// The settings file has no working folder: a proxy list is named by a whole path.
TEST(QuerySettingsFile, AProxyListNamedByARelativePathIsReported) {
  const TempFolder folder;
  const Read read = ReadText(folder, "[query]\nproxy_file = proxies.txt\n");
  EXPECT_EQ(read.settings, QuerySettings{});
  ASSERT_EQ(read.report.size(), 1u);
  EXPECT_THAT(read.report[0], HasSubstr("proxy_file = \"proxies.txt\" is not an absolute path"));
}

TEST(QuerySettingsFile, AMissingFileIsTheDefaultsAndABrokenOneIsSaidOnce) {
  const TempFolder folder;
  std::vector<std::string> report;
  const auto note = [&](const std::string& line) { report.push_back(line); };
  EXPECT_EQ(ReadQuerySettings(folder / "none.ini", note), QuerySettings{});
  EXPECT_TRUE(report.empty());
  const Read broken = ReadText(folder, "[query\ncooldown = 2\n");
  EXPECT_EQ(broken.settings, QuerySettings{});
  ASSERT_EQ(broken.report.size(), 1u);
  EXPECT_THAT(broken.report[0], HasSubstr(folder / "shoulu.ini"));
}

// What is written is read back; comments, other groups and keys the program does not know
// stay as they were.
TEST(QuerySettingsFile, WritingKeepsCommentsAndWhatItDoesNotKnow) {
  const TempFolder folder;
  const std::string path = folder / "conf/shoulu.ini";
  std::filesystem::create_directories(folder / "conf");
  WriteFile(path,
            "# shoulu's settings\n[query]\n# how long to wait\ncooldown = 120\nfuture_key = 7\n"
            "[window]\nwidth = 3\n");
  std::string error;
  ASSERT_TRUE(WriteQuerySettings(path, {{"delay", "3-7"}, {"cooldown", "600"}}, error)) << error;
  const std::string text = ReadFile(path).value_or("");
  EXPECT_THAT(text, HasSubstr("# shoulu's settings\n"));
  EXPECT_THAT(text, HasSubstr("# how long to wait\ncooldown=600\n"));
  EXPECT_THAT(text, HasSubstr("future_key=7"));
  EXPECT_THAT(text, HasSubstr("[window]\nwidth=3"));
  std::vector<std::string> report;
  const QuerySettings read =
      ReadQuerySettings(path, [&](const std::string& l) { report.push_back(l); });
  EXPECT_EQ(read.cooldown_s, 600);
  EXPECT_EQ(read.delay, (DelayRange{.low_s = 3, .high_s = 7}));
  EXPECT_EQ(report.size(), 1u) << "the unknown key is still reported";

  // A new file and its folder are made; nothing is left beside it.
  const std::string fresh = folder / "new/deeper/shoulu.ini";
  ASSERT_TRUE(WriteQuerySettings(fresh, {{"template", "site:{keyword}"}}, error)) << error;
  EXPECT_EQ(ReadQuerySettings(fresh, [](const std::string&) {}).query_template, "site:{keyword}");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "new/deeper"),
                          std::filesystem::directory_iterator()),
            1);

  // A file that cannot be read is not overwritten.
  WriteFile(path, "[query\n");
  EXPECT_FALSE(WriteQuerySettings(path, {{"cooldown", "1"}}, error));
  EXPECT_EQ(ReadFile(path), "[query\n");
}

TEST(QuerySettingsFile, LivesInTheUsersConfigFolder) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = saved_config != nullptr ? saved_config : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/shoulu/shoulu.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  EXPECT_EQ(SettingsFilePath(), home + "/.config/shoulu/shoulu.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath(), home + "/.config/shoulu/shoulu.ini");
  if (saved_config != nullptr) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(QueryTemplate, PutsTheKeywordInEveryPlace) {
  const std::string keyword = web::Utf8ToGbk("手机");
  EXPECT_EQ(ApplyQueryTemplate("{keyword}", keyword), keyword);
  EXPECT_EQ(ApplyQueryTemplate("site:{keyword}", keyword), "site:" + keyword);
  EXPECT_EQ(ApplyQueryTemplate("\"{keyword}\" 或 {keyword}", keyword),
            "\"" + keyword + "\" " + web::Utf8ToGbk("或") + " " + keyword);
}

}  // namespace
}  // namespace app
