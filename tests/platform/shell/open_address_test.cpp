/*
 * These tests check OpenAddress with a stub xdg-open. The address must arrive as one unchanged
 * argument, even when it is empty. The call must return without waiting and leave no child of this
 * process to reap. Only the standard streams may be handed down, and a missing opener must give
 * false and one line on standard error.
 */
#include "platform/shell/open_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>

#include "tests/platform/shell/stub_programs.h"

namespace platform::shell {
namespace {

using ::testing::ElementsAre;

TEST(OpenAddressTest, TheOpenerGetsTheAddressAndRunsDetachedWithoutAZombie) {
  testing::StubPrograms stubs;
  const std::string go = stubs.folder() / "go";
  stubs.Add("xdg-open", {.wait_for = go});
  // Spaces, "&", "?" and non-ASCII text must all arrive as a single argument.
  const std::string address = "https://example.invalid/联系?a=1&b=2 x";

  // The opener is still waiting for `go` when this returns: the caller does not wait for it.
  ASSERT_TRUE(OpenAddress(address));
  ASSERT_TRUE(testing::AwaitFile(stubs.StartedRecord("xdg-open")));
  EXPECT_THAT(stubs.Arguments("xdg-open"), ::testing::Optional(ElementsAre(address)));
  // With WNOHANG, waitpid fails with ECHILD only when this process has no children at all, so the
  // still-running opener is not one of them.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child is left to reap";
  EXPECT_EQ(errno, ECHILD);
  // This lets the waiting stub exit instead of polling until its folder is removed.
  testing::WriteFile(go, "");
}

TEST(OpenAddressTest, TheOpenerGetsNoDescriptorOfTheProgramButItsStandardStreams) {
  testing::StubPrograms stubs;
  const std::string listing = stubs.folder() / "descriptors";
  stubs.Add("xdg-open", {.also = testing::ListDescriptorsTo(listing)});
  const int careless = ::socket(AF_INET, SOCK_STREAM, 0);  // no close-on-exec
  ASSERT_GE(careless, 0);

  ASSERT_TRUE(OpenAddress("https://example.invalid/"));
  ::close(careless);
  // The opener is not waited for, so the test polls for its listing.
  ASSERT_TRUE(testing::AwaitFile(listing));
  EXPECT_THAT(testing::InheritedChannels(*testing::ReadFile(listing)), ::testing::IsEmpty())
      << *testing::ReadFile(listing);
}

TEST(OpenAddressTest, AnEmptyTextIsPassedUnchanged) {
  testing::StubPrograms stubs;
  stubs.Add("xdg-open", {});

  // An empty address still reaches xdg-open as one empty argument.
  ASSERT_TRUE(OpenAddress(""));
  ASSERT_TRUE(testing::AwaitFile(stubs.StartedRecord("xdg-open")));
  EXPECT_THAT(stubs.Arguments("xdg-open"), ::testing::Optional(ElementsAre("")));
}

TEST(OpenAddressTest, AMissingOpenerIsOneLineOnStandardError) {
  testing::StubPrograms stubs;

  ::testing::internal::CaptureStderr();
  const bool opened = OpenAddress("https://example.invalid/");
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(opened);
  EXPECT_THAT(errors, ::testing::HasSubstr("xdg-open"));
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}

}  // namespace
}  // namespace platform::shell
