#include "directui/controls/list_view_geometry.h"

#include <gtest/gtest.h>

namespace directui::list_geometry {
namespace {

TEST(ListGeometryTest, Placeholder) {
  EXPECT_EQ(TotalWidth(std::vector<int>{45, 180, 120}, 355), 355);
}

}  // namespace
}  // namespace directui::list_geometry
