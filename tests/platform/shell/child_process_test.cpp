#include "platform/shell/child_process.h"

#include <gtest/gtest.h>

#include "platform/shell/child_wait.h"
#include "platform/shell/program_search.h"

namespace platform::shell {
namespace {

TEST(ChildProcessTest, OutputLargerThanAPipeIsCollectedWhole) {
  const std::optional<std::string> head = FindProgram("head");
  ASSERT_TRUE(head.has_value());
  auto child = ChildProcess::Start(*head, {"-c", "1000000", "/dev/zero"});
  ASSERT_NE(child, nullptr);

  ASSERT_TRUE(BlockingWait()(child->ended()));
  EXPECT_EQ(child->exit_status(), 0);
  EXPECT_EQ(child->output(), std::string(1000000, '\0'));
}

TEST(ChildProcessTest, AnArgumentIsNeverReadByAShell) {
  const std::optional<std::string> echo = FindProgram("echo");
  ASSERT_TRUE(echo.has_value());
  const std::string text = "a; b $(id) `id` | c > d '\"";
  auto child = ChildProcess::Start(*echo, {text});
  ASSERT_NE(child, nullptr);

  child->wait();
  EXPECT_EQ(child->output(), text + "\n");
}

TEST(ChildProcessTest, EndingARunningChildReapsIt) {
  const std::optional<std::string> sleep = FindProgram("sleep");
  ASSERT_TRUE(sleep.has_value());
  auto child = ChildProcess::Start(*sleep, {"600"});
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->has_ended());

  child->terminate();
  EXPECT_TRUE(child->has_ended());
  EXPECT_TRUE(child->ended().is_signalled());
  EXPECT_EQ(child->exit_status(), std::nullopt);
}

TEST(ChildProcessTest, AProgramThatCannotRunIsNoChild) {
  EXPECT_EQ(ChildProcess::Start("/nonexistent/program", {}), nullptr);
}

}  // namespace
}  // namespace platform::shell
