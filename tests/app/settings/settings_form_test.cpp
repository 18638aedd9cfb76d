#include "app/window/settings_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/settings/settings_file.h"
#include "tests/platform/shell/stub_programs.h"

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

  TempFolder folder;
  StubPrograms stubs;
  std::string path = folder / "shoulu.ini";
};

// The form shows each current value; what the person fills in is written, an empty field
// keeps its value, and the file keeps its comments and the keys it does not know.
TEST_F(SettingsFormTest, AFilledFormIsWrittenAndTheRestKept) {
  stubs.Add("zenity", {.answer = Answer({"", "5", "3-7", "site:{keyword}"})});
  EXPECT_TRUE(EditQuerySettings(path, platform::shell::BlockingWait()));
  EXPECT_THAT(stubs.Arguments("zenity"),
              ::testing::Optional(
                  ElementsAre("--forms", "--title=查询设置", "--text=留空的项保持当前值",
                              std::string("--separator=") + kFormSeparator,
                              "--add-entry=被拦截后的冷却秒数（当前 120）",
                              "--add-entry=连续被拦截几次后暂停（当前 3）",
                              "--add-entry=两次查询间隔秒数，如 2.5 或 3-7（当前 0）",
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
  stubs.Add("zenity", {.exit_status = 1});
  EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
  const auto arguments = stubs.Arguments("zenity").value_or(std::vector<std::string>{});
  ASSERT_EQ(arguments.size(), 8u);
  EXPECT_EQ(arguments[6], "--add-entry=两次查询间隔秒数，如 2.5 或 3-7（当前 3-7）");
}

// A value a key cannot take is not written; the person is told, the good ones are written.
TEST_F(SettingsFormTest, ABadValueIsRefusedWithAMessage) {
  stubs.Add("zenity", {.answer = Answer({"soon", "", "2.5", ""})});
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

TEST_F(SettingsFormTest, ACancelledOrEmptyFormChangesNothing) {
  const std::string before = ReadFile(path).value_or("");
  for (const platform::shell::testing::StubBehaviour& behaviour :
       {platform::shell::testing::StubBehaviour{.exit_status = 1},
        platform::shell::testing::StubBehaviour{.answer = Answer({"", "", "", ""})}}) {
    stubs.Add("zenity", behaviour);
    EXPECT_FALSE(EditQuerySettings(path, platform::shell::BlockingWait()));
    EXPECT_EQ(ReadFile(path), before);
  }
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
