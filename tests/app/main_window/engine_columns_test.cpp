// The keyword list with several engines chosen: one count column per engine after 关键词,
// titled from the engine files, all of them within the list and their titles drawn.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "app/query/row_outcome.h"
#include "app/window/engine_columns.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

struct Choice {
  std::string engines;
  std::vector<std::u16string> titles;
};

class EngineColumnsTest : public ProgramTest, public ::testing::WithParamInterface<Choice> {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/shoulu-columns-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    config_ = folder;
    std::filesystem::create_directories(config_ / "shoulu");
    std::ofstream(config_ / "shoulu" / "shoulu.ini")
        << "[query]\nengines = " << GetParam().engines << "\n";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ProgramTest::SetUp();
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config_);
  }

  std::filesystem::path config_;
};

TEST_P(EngineColumnsTest, EachEngineHasItsColumnWithinTheList) {
  const std::vector<std::u16string>& titles = GetParam().titles;
  const int engines = static_cast<int>(titles.size());
  ASSERT_EQ(KeywordList->GetColumnCount(), 2 + engines);
  EXPECT_EQ(KeywordList->GetColumnTitle(1), "ID");
  EXPECT_EQ(KeywordList->GetColumnTitle(2), Gbk(u"关键词"));
  int total = 0;
  for (int c = 1; c <= 2 + engines; ++c) total += KeywordList->GetColumnWidth(c);
  // Every column lies within the list, less its scroll bar: none is cut off on the right.
  EXPECT_EQ(total, kKeywordListColumnRoom);
  EXPECT_LT(total + 12, static_cast<int>(KeywordList->bounds.width));
  EXPECT_GE(KeywordList->GetColumnWidth(2), 85) << "a keyword stays readable";
  int left = 12 + KeywordList->GetColumnWidth(1) + KeywordList->GetColumnWidth(2);
  for (int e = 0; e < engines; ++e) {
    SCOPED_TRACE(e);
    const int column = 3 + e;
    EXPECT_EQ(KeywordList->GetColumnTitle(column), Gbk(titles[static_cast<std::size_t>(e)]));
    const int width = KeywordList->GetColumnWidth(column);
    EXPECT_GE(width, 50) << "room for a nine-digit count";
    EXPECT_EQ(KeywordList->columns[static_cast<std::size_t>(column - 1)].alignment, 1);
    // Its title is drawn in its own header cell.
    int dark = 0;
    for (int y = 32; y < 50; ++y) {
      for (int x = left + 2; x < left + width - 2; ++x) dark += (Shown(x, y) & 0xFF) < 110 ? 1 : 0;
    }
    EXPECT_GT(dark, 8);
    left += width;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineColumnsTest,
                         ::testing::Values(Choice{"baidu,sogou", {u"百度", u"搜狗"}},
                                           Choice{"baidu,sogou,360,bing",
                                                  {u"百度", u"搜狗", u"360", u"必应"}}));

TEST(KeywordListColumnWidths, OneEngineKeepsTheListsOwnColumns) {
  const KeywordListWidths one = KeywordListColumnWidths(1, kKeywordListColumnRoom);
  EXPECT_EQ(one.id, 60);
  EXPECT_EQ(one.keyword, 165);
  EXPECT_THAT(one.counts, ::testing::ElementsAre(120));
}

// Every room is filled to the pixel; what a wider list adds goes to the keyword column alone.
TEST(KeywordListColumnWidths, TheKeywordColumnTakesTheExtraWidth) {
  for (const int room : {kKeywordListColumnRoom, kKeywordListColumnRoom + 517}) {
    for (int engines = 1; engines <= 4; ++engines) {
      SCOPED_TRACE(::testing::Message() << engines << " engines in " << room);
      const KeywordListWidths widths = KeywordListColumnWidths(engines, room);
      const KeywordListWidths smallest = KeywordListColumnWidths(engines, kKeywordListColumnRoom);
      EXPECT_EQ(widths.id + widths.keyword +
                    std::accumulate(widths.counts.begin(), widths.counts.end(), 0),
                room);
      EXPECT_EQ(widths.id, smallest.id);
      EXPECT_EQ(widths.counts, smallest.counts);
      EXPECT_EQ(widths.keyword - smallest.keyword, room - kKeywordListColumnRoom);
    }
  }
}

// Another choice of engines moves each engine's counts and outcomes with its column; an engine
// new to the list starts empty, and one left out takes its cells along.
TEST_F(ProgramTest, EachEnginesCellsMoveWithItsColumn) {
  SetEngineColumns({{.name = "baidu", .title = "百度"}});
  for (int i = 1; i <= 2; ++i) {
    const int row = KeywordList->InsertRow();
    KeywordList->SetCellText(row, 2, "k" + std::to_string(i));
    KeywordList->SetCellText(row, 3, std::to_string(i * 11));
    KeywordList->SetRowData(row, static_cast<int>(RowOutcome::count_read));
  }
  KeywordList->SetCellText(2, 3, "");
  KeywordList->SetRowData(2, static_cast<int>(RowOutcome::blocked));

  SetEngineColumns({{.name = "sogou", .title = "搜狗"}, {.name = "baidu", .title = "百度"}});
  ASSERT_EQ(KeywordList->GetColumnCount(), 4);
  EXPECT_EQ(KeywordList->GetColumnTitle(3), Gbk(u"搜狗"));
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "");
  EXPECT_EQ(KeywordList->GetCellText(1, 4), "11");
  EXPECT_EQ(EngineOutcome(KeywordList->GetRowData(1), 0), RowOutcome::not_queried);
  EXPECT_EQ(EngineOutcome(KeywordList->GetRowData(1), 1), RowOutcome::count_read);
  EXPECT_EQ(EngineOutcome(KeywordList->GetRowData(2), 1), RowOutcome::blocked);
  KeywordList->SetCellText(1, 3, "5");
  KeywordList->SetRowData(1,
                          WithEngineOutcome(KeywordList->GetRowData(1), 0, RowOutcome::count_read));

  // The same engines again change nothing; Baidu alone takes its own cells back.
  SetEngineColumns({{.name = "sogou", .title = "搜狗"}, {.name = "baidu", .title = "百度"}});
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "5");
  SetEngineColumns({{.name = "baidu", .title = "百度"}});
  ASSERT_EQ(KeywordList->GetColumnCount(), 3);
  EXPECT_EQ(KeywordList->GetColumnTitle(3), Gbk(u"收录量"));
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "11");
  EXPECT_EQ(KeywordList->GetRowData(1), static_cast<int>(RowOutcome::count_read));
  EXPECT_EQ(KeywordList->GetRowData(2), static_cast<int>(RowOutcome::blocked));
}

}  // namespace
}  // namespace app::testing
