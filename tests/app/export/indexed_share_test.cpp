// A list of pages in an export: each site's share of pages indexed, and the window's page cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keywords/indexed_share.h"
#include "app/query/page_cell.h"

namespace app {
namespace {

ExportRow Page(std::string address, RowOutcome first, RowOutcome second) {
  return {.keyword = std::move(address), .outcome = first, .more = {{.outcome = second}}};
}

TEST(IndexedShareTest, EachSitesShareOfItsCheckedPagesPerEngine) {
  const ExportEngine engines[] = {{.name = "baidu", .title = "百度"},
                                  {.name = "bing", .title = "必应"}};
  const std::vector<ExportRow> rows = {
      Page("https://shop.a.com/1", RowOutcome::indexed, RowOutcome::not_indexed),
      Page("https://b.org/x", RowOutcome::not_indexed, RowOutcome::blocked),
      // www. and the scheme are one site.
      Page("http://www.shop.a.com/2", RowOutcome::indexed, RowOutcome::indexed),
      // Not known: neither checked nor indexed.
      Page("https://shop.a.com/3", RowOutcome::unreadable_items, RowOutcome::timed_out),
      Page("https://shop.a.com/4", RowOutcome::not_indexed, RowOutcome::not_queried),
      Page("no address", RowOutcome::indexed, RowOutcome::indexed),
  };
  const std::vector<SiteShare> shares = IndexedShares(rows, engines);
  const std::vector<SiteShare> expected = {
      {.site = "shop.a.com", .engine_title = "百度", .checked = 3, .indexed = 2},
      {.site = "shop.a.com", .engine_title = "必应", .checked = 2, .indexed = 1},
      {.site = "b.org", .engine_title = "百度", .checked = 1, .indexed = 0},
      {.site = "b.org", .engine_title = "必应", .checked = 0, .indexed = 0},
  };
  EXPECT_EQ(shares, expected);
  // An engine that checked none of a site's pages has no share to show.
  EXPECT_EQ(IndexedSharesLine(shares),
            "收录率 shop.a.com 百度 2/3 66.7%, shop.a.com 必应 1/2 50.0%, b.org 百度 0/1 0.0%");
  EXPECT_EQ(IndexedSharesLine({}), "");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The window's cell of a page carries its title for a copy and the export to take back.
TEST(PageCellTest, AWindowCellHoldsTheStatusAndTheTitle) {
  EXPECT_EQ(PageCellText(RowOutcome::indexed, "商品 详情"), "已收录 商品 详情");
  EXPECT_EQ(TitleOfPageCell(RowOutcome::indexed, "已收录 商品 详情"), "商品 详情");
  EXPECT_EQ(PageCellText(RowOutcome::not_indexed, ""), "未收录");
  EXPECT_EQ(TitleOfPageCell(RowOutcome::not_indexed, "未收录"), "");
  EXPECT_EQ(TitleOfPageCell(RowOutcome::indexed, "12345"), "");
}

}  // namespace
}  // namespace app
