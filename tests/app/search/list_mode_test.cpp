// Which lists are pages' addresses, and what each row is asked as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/search/list_mode.h"

namespace app {
namespace {

// Auto picks pages only when every line that is neither blank nor a "#" comment is an http(s)
// address and at least one such line exists. An empty list, or one holding only comments, falls
// back to keywords.
TEST(ListModeTest, AutoTakesAListForPagesOnlyWhenEveryLineIsAnAddress) {
  struct Case {
    std::vector<std::string> lines;
    ListMode decided;
  };
  const Case cases[] = {
      {{"https://a.com/1", "http://b.org/"}, ListMode::pages},
      {{"", "# my shop", "https://a.com/1", ""}, ListMode::pages},
      {{"https://a.com/1", "词一"}, ListMode::keywords},
      {{"https://a.com/1", "site:a.com"}, ListMode::keywords},
      {{"", "# only a comment"}, ListMode::keywords},
      {{}, ListMode::keywords},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideListMode(ListMode::auto_detect, c.lines), c.decided) << c.lines.size();
    // A chosen mode is kept whatever the lines are.
    EXPECT_EQ(DecideListMode(ListMode::keywords, c.lines), ListMode::keywords);
    EXPECT_EQ(DecideListMode(ListMode::pages, c.lines), ListMode::pages);
  }
}

TEST(ListModeTest, APageIsAskedAsItselfAndOnlyAnAddressIsAsked) {
  const QuerySettings keywords{.query_template = "site:{keyword}"};
  QuerySettings pages = keywords;
  pages.mode = ListMode::pages;
  EXPECT_EQ(QueryOf(keywords, "https://a.com/1"), "site:https://a.com/1");
  EXPECT_EQ(QueryOf(pages, "https://a.com/1"), "https://a.com/1");
  EXPECT_TRUE(AsksRow(keywords, "# note"));
  EXPECT_TRUE(AsksRow(pages, "https://a.com/1"));
  EXPECT_FALSE(AsksRow(pages, "# note"));
  EXPECT_FALSE(AsksRow(pages, ""));
}

}  // namespace
}  // namespace app
