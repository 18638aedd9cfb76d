#include "app/window/settings_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings/settings_file.h"
#include "tests/platform/shell/stub_programs.h"
#include "tests/support/scoped_environment.h"

namespace app {
namespace {

using platform::shell::testing::ReadFile;
using platform::shell::testing::StubPrograms;
using platform::shell::testing::TempFolder;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SettingsFormTest : public ::testing::Test {
 protected:
  SettingsFormTest() {
    WriteFile(path, "# mine\n[query]\n# the first wait\ncooldown = 120\nextra = 1\n");
  }

  std::string Answer(const std::vector<std::string>& fields) {
    std::string answer;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) answer += kFormSeparator;
      answer += fields[i];
    }
    return answer;
  }

  QuerySettings Settings() const {
    return ReadQuerySettings(path, [](const std::string&) {});
  }

  // zenity as the settings flow meets it: the list of engines answers `engines` (or is
  // cancelled), its arguments kept apart; every other dialog does as `others` says.
  void AddZenity(platform::shell::testing::StubBehaviour others,
                 const std::optional<std::string>& engines = "baidu") {
    others.also = "if [ \"$1\" = --list ]; then printf '%s\\0' \"$@\" > '" + list_record + "'; " +
                  (engines ? "printf '%s\\n' '" + *engines + "'; exit 0; fi\n"
                           : std::string("exit 1; fi\n")) +
                  others.also;
    stubs.Add("zenity", others);
  }
  // The arguments the list of engines was shown with; empty if it was not.
  std::vector<std::string> ListArguments() const {
    std::vector<std::string> arguments;
    const std::string bytes = ReadFile(list_record).value_or("");
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] == '\0') {
        arguments.push_back(bytes.substr(start, at - start));
        start = at + 1;
      }
    }
    return arguments;
  }

  TempFolder folder;
  StubPrograms stubs;
  std::string path = folder / "shoulu.ini";
  std::string list_record = folder / "list.args";
  // The engine files are the shipped ones alone, none of the person's.
  test_support::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder / "config").c_str()};
};

// The form shows each current value; what the person fills in is written, an empty field
// keeps its value, and the file keeps its comments and the keys it does not know.
TEST_F(SettingsFormTest, AFilledFormIsWrittenAndTheRestKept) {
  AddZenity({.answer = Answer({"", "5", "3-7", "site:{keyword}"})});
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  EXPECT_THAT(stubs.Arguments("zenity"),
              ::testing::Optional(
                  ElementsAre("--forms", "--title=查询设置", "--text=留空的项保持当前值",
                              std::string("--separator=") + kFormSeparator,
                              "--add-entry=被拦截后的冷却秒数（当前 120）",
                              "--add-entry=连续被拦截几次后暂停（当前 3）",
                              "--add-entry=两次查询间隔秒数，如 2.5、3-7 或 自动（当前 0）",
                              "--add-entry=查询模板，{keyword} 为关键词（当前 {keyword}）")));
  EXPECT_EQ(Settings(), (QuerySettings{.cooldown_s = 120,
                                       .max_blocks = 5,
                                       .delay = {.low_s = 3, .high_s = 7},
                                       .query_template = "site:{keyword}"}));
  const std::string text = ReadFile(path).value_or("");
  EXPECT_THAT(text, HasSubstr("# mine\n"));
  EXPECT_THAT(text, HasSubstr("# the first wait\ncooldown=120\n"));
  EXPECT_THAT(text, HasSubstr("extra=1"));

  // The next form shows the values now in the file.
  AddZenity({.exit_status = 1});
  EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const auto arguments = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_EQ(arguments.size(), 8u);
  EXPECT_EQ(arguments[6], "--add-entry=两次查询间隔秒数，如 2.5、3-7 或 自动（当前 3-7）");
}

// A value a key cannot take is not written; the person is told, the good ones are written.
TEST_F(SettingsFormTest, ABadValueIsRefusedWithAMessage) {
  AddZenity({.answer = Answer({"soon", "", "2.5", ""})});
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("cooldown = \"soon\""));
  const auto warning = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_FALSE(warning.empty());
  EXPECT_EQ(warning[0], "--warning");
  EXPECT_EQ(Settings().cooldown_s, 120);
  EXPECT_EQ(Settings().delay, (DelayRange{.low_s = 2.5, .high_s = 2.5}));
}

// The form takes the bounds the file takes: a day of cool-down, an hour between requests.
TEST_F(SettingsFormTest, ValuesPastTheirBoundsAreRefused) {
  AddZenity({.answer = Answer({"86401", "", "0-3601", ""})});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("cooldown = \"86401\" not a number of seconds from 0 to 86400"));
  EXPECT_THAT(said, HasSubstr("delay = \"0-3601\" not seconds from 0 to 3600"));
  EXPECT_EQ(Settings().cooldown_s, 120);
  EXPECT_EQ(Settings().delay, DelayRange{});

  AddZenity({.answer = Answer({"86400", "", "0-3600", ""})});
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  EXPECT_EQ(Settings().cooldown_s, 86400);
  EXPECT_EQ(Settings().delay, (DelayRange{.low_s = 0, .high_s = 3600}));
}

// The delay field takes 自动 (or auto): the pace is then found by each egress itself.
TEST_F(SettingsFormTest, TheDelayFieldTakesAuto) {
  AddZenity({.answer = Answer({"", "", "自动", ""})});
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  EXPECT_EQ(Settings().delay, DelayRange{.automatic = true});
  EXPECT_THAT(ReadFile(path).value_or(""), HasSubstr("delay=自动\n"));
}

TEST_F(SettingsFormTest, ACancelledOrEmptyFormChangesNothing) {
  const std::string before = ReadFile(path).value_or("");
  for (const platform::shell::testing::StubBehaviour& behaviour :
       {platform::shell::testing::StubBehaviour{.exit_status = 1},
        platform::shell::testing::StubBehaviour{.answer = Answer({"", "", "", ""})}}) {
    AddZenity(behaviour);
    EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
    EXPECT_EQ(ReadFile(path), before);
  }
}

// Before the form, the list of engines: every known engine a row, the chosen ones checked and
// first in their order. The checked ones are written in the list's order, with the form's
// values, the file's comments kept.
TEST_F(SettingsFormTest, TheCheckedEnginesAreWrittenWithTheForm) {
  WriteFile(path, "# mine\n[query]\n# asked in this order\nengines = sogou,baidu\n");
  AddZenity({.answer = Answer({"60", "", "", ""})}, "sogou,bing");
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const std::vector<std::string> list = ListArguments();
  ASSERT_GE(list.size(), 10u);
  EXPECT_THAT(
      std::vector<std::string>(list.begin(), list.begin() + 10),
      ElementsAre("--list", "--checklist", "--title=查询设置",
                  "--text=要查询的搜索引擎（至少选一个）", "--column=查询", "--column=name",
                  "--column=搜索引擎", "--hide-column=2", "--print-column=2", "--separator=,"));
  const std::vector<std::string> rows(list.begin() + 10, list.end());
  ASSERT_EQ(rows.size(), 12u) << "four engines are shipped";
  EXPECT_THAT(std::vector<std::string>(rows.begin(), rows.begin() + 6),
              ElementsAre("TRUE", "sogou", "搜狗", "TRUE", "baidu", "百度"));
  for (std::size_t at = 6; at < rows.size(); at += 3) {
    EXPECT_EQ(rows[at], "FALSE");
    EXPECT_THAT(rows[at + 1], ::testing::AnyOf("360", "bing"));
  }
  EXPECT_EQ(Settings().engines, (std::vector<std::string>{"sogou", "bing"}));
  EXPECT_EQ(Settings().cooldown_s, 60);
  EXPECT_THAT(ReadFile(path).value_or(""),
              HasSubstr("# asked in this order\nengines=sogou,bing\n"));
}

// Nothing checked keeps the engines there were and says so; the form's values are written.
// A cancelled list changes nothing and shows no form.
TEST_F(SettingsFormTest, NoEngineCheckedKeepsTheCurrentOnesAndACancelChangesNothing) {
  WriteFile(path, "[query]\nengines = bing\n");
  AddZenity({.answer = Answer({"", "7", "", ""})}, "");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("至少要选一个搜索引擎，仍用 bing"));
  const auto warning = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_FALSE(warning.empty());
  EXPECT_EQ(warning[0], "--warning");
  EXPECT_EQ(Settings().engines, std::vector<std::string>{"bing"});
  EXPECT_EQ(Settings().max_blocks, 7);

  const std::string before = ReadFile(path).value_or("");
  AddZenity({.answer = Answer({"1", "1", "1", "x"})}, std::nullopt);
  EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(stubs.Arguments("zenity"), ListArguments()) << "a form came after the cancel";
}

// The chosen proxy list is saved when every line is an egress; a list with a bad line is not,
// and the warning names the line without quoting it.
TEST_F(SettingsFormTest, AChosenProxyListIsSavedOnlyWhenUsable) {
  const std::string good = folder / "good.txt";
  const std::string bad = folder / "bad.txt";
  WriteFile(good, "# mine\n127.0.0.1:8080:alice:pa:ss\ndirect\n");
  WriteFile(bad, "127.0.0.1:8080\nhost:80:erin\n");
  stubs.Add("zenity", {.answer = bad});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ChooseProxyList(path, platform::shell::BlockingWait()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("line 2: "));
  EXPECT_EQ(said.find("erin"), std::string::npos) << said;
  const auto warning = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_FALSE(warning.empty());
  EXPECT_EQ(warning[0], "--warning");
  EXPECT_EQ(Settings().proxy_file, "");

  stubs.Add("zenity", {.answer = good});
  EXPECT_TRUE(ChooseProxyList(path, platform::shell::BlockingWait()));
  EXPECT_EQ(Settings().proxy_file, good);
  EXPECT_EQ(Settings().cooldown_s, 120) << "the other keys are kept";
  const auto dialog = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(dialog[0], "--file-selection");
}

}  // namespace
}  // namespace app
