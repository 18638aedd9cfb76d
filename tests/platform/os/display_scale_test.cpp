#include "platform/os/display_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {
namespace {

using Text = std::optional<std::string_view>;

TEST(DisplayScaleTest, TheFirstUsableSourceDecidesAndTheResultIsClamped) {
  struct Case {
    Text shoulu, xft, gdk, gdk_dpi;
    double scale;
    std::string_view warned_about;  // empty: no warning
  };
  const Case cases[] = {
      {{}, {}, {}, {}, 1.0, ""},
      {"1.5", "192", "3", {}, 1.5, ""},
      {"2", {}, {}, {}, 2.0, ""},
      {" 1.25 ", {}, {}, {}, 1.25, ""},
      {{}, "192", "3", {}, 2.0, ""},
      {{}, "144", {}, {}, 1.5, ""},
      {{}, "96", "2", {}, 1.0, ""},
      {{}, {}, "2", {}, 2.0, ""},
      {{}, {}, "2", "0.75", 1.5, ""},
      {{}, {}, {}, "1.5", 1.5, ""},
      // Outside 1..4: clamped, no warning.
      {"8", {}, {}, {}, 4.0, ""},
      {"0.5", "192", {}, {}, 1.0, ""},
      {{}, "72", {}, {}, 1.0, ""},
      {{}, {}, "3", "2", 4.0, ""},
      // Unusable: named once, passed over for the next source.
      {"big", "192", {}, {}, 2.0, "SHOULU_SCALE=big"},
      {"", {}, "2", {}, 2.0, "SHOULU_SCALE="},
      {"2x", {}, {}, {}, 1.0, "SHOULU_SCALE=2x"},
      {"-2", {}, {}, {}, 1.0, "SHOULU_SCALE=-2"},
      {"0", {}, {}, {}, 1.0, "SHOULU_SCALE=0"},
      {"nan", {}, {}, {}, 1.0, "SHOULU_SCALE=nan"},
      {"inf", {}, {}, {}, 1.0, "SHOULU_SCALE=inf"},
      {"1e1", {}, {}, {}, 1.0, "SHOULU_SCALE=1e1"},
      {{}, "lots", "2", {}, 2.0, "Xft.dpi=lots"},
      {{}, {}, "two", "1.5", 1.5, "GDK_SCALE=two"},
      {{}, {}, "2", "x", 2.0, "GDK_DPI_SCALE=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shoulu.value_or("-")) + " " + std::string(c.xft.value_or("-")) +
                 " " + std::string(c.gdk.value_or("-")) + " " +
                 std::string(c.gdk_dpi.value_or("-")));
    const ScaleDecision d = DecideScale({.shoulu_scale = c.shoulu,
                                         .xft_dpi = c.xft,
                                         .gdk_scale = c.gdk,
                                         .gdk_dpi_scale = c.gdk_dpi});
    EXPECT_DOUBLE_EQ(d.scale, c.scale);
    if (c.warned_about.empty()) {
      EXPECT_EQ(d.warning, "");
    } else {
      EXPECT_NE(d.warning.find(c.warned_about), std::string::npos) << d.warning;
      EXPECT_EQ(d.warning.find('\n'), std::string::npos) << "one line: " << d.warning;
    }
  }
}

TEST(DisplayScaleTest, ResourcesAreFoundByTheirWholeName) {
  const std::string_view database =
      "Xft.antialias:\t1\nXft.dpiX:\t1\n*background:  grey\nXft.dpi:\t192\nXcursor.size: 48";
  EXPECT_EQ(FindResource(database, "Xft.dpi"), "192");
  EXPECT_EQ(FindResource(database, "Xcursor.size"), "48");
  EXPECT_EQ(FindResource(database, "*background"), "grey");
  EXPECT_EQ(FindResource(database, "Xft.dp"), std::nullopt);
  EXPECT_EQ(FindResource("", "Xft.dpi"), std::nullopt);
  EXPECT_EQ(FindResource("Xft.dpi 192\n", "Xft.dpi"), std::nullopt);
}

}  // namespace
}  // namespace platform::os
