#include "platform/os/choice/display_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/headless/headless_display.h"
#include "support/scoped_environment.h"

namespace platform::os {
namespace {

// The x11 backend is asked for a display name no server can have, so these tests see the
// choice, not a screen.
class DisplayChoiceTest : public ::testing::Test {
 private:
  test_support::ScopedEnvironment display_{"DISPLAY", ":"};
  // The scale comes from these; the tests below set them themselves.
  test_support::ScopedEnvironment scale_{"SHOULU_SCALE", nullptr};
  test_support::ScopedEnvironment gdk_scale_{"GDK_SCALE", nullptr};
  test_support::ScopedEnvironment gdk_dpi_scale_{"GDK_DPI_SCALE", nullptr};
};

TEST_F(DisplayChoiceTest, NamesPickTheirBackendAndAnythingElseKeepsTheDefault) {
  struct Case {
    std::optional<std::string_view> setting;
    std::string_view chosen;
    bool warned;
  };
  const Case cases[] = {
      {std::nullopt, "x11", false},    {"", "x11", false},       {"x11", "x11", false},
      {"headless", "headless", false}, {"wayland", "x11", true}, {"X11", "x11", true},
      {"headless ", "x11", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting.value_or("(not set)")));
    const DisplayChoice choice = OpenDisplayBackend(c.setting);
    EXPECT_EQ(choice.name, c.chosen);
    EXPECT_EQ(!choice.warning.empty(), c.warned);
    if (c.warned) {
      EXPECT_NE(choice.warning.find(std::string(*c.setting)), std::string::npos);
      EXPECT_NE(choice.warning.find("headless"), std::string::npos) << "names what is known";
    }
    // Either a backend, or one line saying why there is none.
    EXPECT_NE(choice.backend == nullptr, choice.error.empty());
  }
}

TEST_F(DisplayChoiceTest, TheHeadlessChoiceIsAVirtualScreen) {
  const DisplayChoice choice = OpenDisplayBackend("headless");
  ASSERT_NE(choice.backend, nullptr);
  EXPECT_NE(dynamic_cast<headless::HeadlessDisplay*>(choice.backend.get()), nullptr);
  EXPECT_GT(choice.backend->screen_size().width, 0);
}

TEST_F(DisplayChoiceTest, TheScaleFactorPutsTheDisplaysPixelsUnderUnits) {
  struct Case {
    const char* shoulu_scale;
    const char* gdk_scale;
    double scale;
    bool warned;
  };
  for (const Case& c : {Case{nullptr, nullptr, 1.0, false}, Case{"2", nullptr, 2.0, false},
                        Case{"1.5", "3", 1.5, false}, Case{nullptr, "2", 2.0, false},
                        Case{"6", nullptr, 4.0, false}, Case{"twice", nullptr, 1.0, true}}) {
    SCOPED_TRACE(std::string(c.shoulu_scale ? c.shoulu_scale : "-") + " " +
                 (c.gdk_scale ? c.gdk_scale : "-"));
    test_support::ScopedEnvironment shoulu{"SHOULU_SCALE", c.shoulu_scale};
    test_support::ScopedEnvironment gdk{"GDK_SCALE", c.gdk_scale};
    const DisplayChoice choice = OpenDisplayBackend("headless");
    ASSERT_NE(choice.backend, nullptr);
    EXPECT_EQ(choice.scale, c.scale);
    EXPECT_EQ(choice.backend->scale(), c.scale);
    EXPECT_EQ(!choice.warning.empty(), c.warned) << choice.warning;
    if (c.warned) {
      EXPECT_NE(choice.warning.find("SHOULU_SCALE"), std::string::npos);
    }
    // The headless screen is 1920 x 1080 device pixels.
    EXPECT_EQ(choice.backend->screen_size().width, static_cast<int>(1920 / c.scale));
  }
}

TEST_F(DisplayChoiceTest, AnX11DisplayThatCannotBeOpenedIsReportedNotCrashed) {
  const DisplayChoice choice = OpenDisplayBackend(std::nullopt);
  EXPECT_EQ(choice.backend, nullptr);
  EXPECT_FALSE(choice.error.empty());
}

TEST(DisplayBackendNames, TheDefaultComesFirst) {
  const auto names = DisplayBackendNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), kDefaultDisplayBackend);
}

}  // namespace
}  // namespace platform::os
