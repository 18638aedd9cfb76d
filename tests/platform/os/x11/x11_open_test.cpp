/*
 * Checks the result of OpenDisplay in three cases. With DISPLAY removed or empty, there is no
 * connection and the error is one line that mentions DISPLAY. With an unreachable name, the error
 * repeats that name. With DISPLAY naming the shared test server, there is a connection with an
 * open descriptor and no error text. DisplayVariable sets DISPLAY for one test through
 * ScopedEnvironment.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/os/x11/connection.h"
#include "platform/os/x11/private_x_server.h"
#include "support/scoped_environment.h"

namespace {

using platform::os::x11::DisplayOpenResult;
using platform::os::x11::OpenDisplay;

// DISPLAY set or removed for one test.
class DisplayVariable : public test_support::ScopedEnvironment {
 public:
  explicit DisplayVariable(const char* value) : ScopedEnvironment("DISPLAY", value) {}
};

TEST(OpenDisplayTest, WithoutDisplayTheErrorSaysSoOnOneLine) {
  // The cast gives both list elements the type const char*, which the braced list needs. A bare
  // nullptr next to "" would not deduce.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    DisplayVariable display(value);
    const DisplayOpenResult result = OpenDisplay();
    EXPECT_EQ(result.connection, nullptr);
    EXPECT_NE(result.error.find("DISPLAY"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

TEST(OpenDisplayTest, AnUnreachableDisplayIsNamedInTheError) {
  const DisplayOpenResult result = OpenDisplay(":4093");
  EXPECT_EQ(result.connection, nullptr);
  // The name must appear exactly as it was passed.
  EXPECT_NE(result.error.find(":4093"), std::string::npos) << result.error;
}

TEST(OpenDisplayTest, TheDisplayVariableIsUsedWhenNoNameIsGiven) {
  const std::string& name = x11_testing::SharedServer().name();
  ASSERT_FALSE(name.empty());
  DisplayVariable display(name.c_str());
  const DisplayOpenResult result = OpenDisplay();
  ASSERT_NE(result.connection, nullptr) << result.error;
  EXPECT_TRUE(result.error.empty());
  // A non-negative descriptor shows the connection holds an open socket to the server.
  EXPECT_GE(result.connection->fd(), 0);
}

}  // namespace
