// The list's cells across the edges of their blocks: rows inserted, erased and columns changed
// keep every other row's cells.
#include "directui/controls/list_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace directui {
namespace {

// The row counts below are built from the block size so that cases land on the first and last rows
// of a block.
constexpr std::size_t kBlock = ListCells::kRowsPerBlock;

// A list of `rows` rows whose cells read "<row>:<column>".
ListCells Numbered(std::size_t rows, std::size_t columns) {
  ListCells cells;
  // The second argument is the icon the new column's cells get, here -1, as the column test below
  // shows.
  for (std::size_t c = 0; c < columns; ++c) cells.InsertColumn(c, -1);
  for (std::size_t r = 0; r < rows; ++r) {
    cells.Append();
    for (std::size_t c = 0; c < columns; ++c) {
      cells.Row(r)[c].text = std::to_string(r) + ":" + std::to_string(c);
    }
  }
  return cells;
}

// Every row's cells joined by spaces.
std::vector<std::string> Texts(ListCells& cells) {
  // Each cell adds its text and a space, so a row of two empty cells reads as two spaces.
  std::vector<std::string> texts;
  for (std::size_t r = 0; r < cells.rows(); ++r) {
    std::string line;
    for (const ListCell& cell : cells.Row(r)) line += cell.text + " ";
    texts.push_back(line);
  }
  return texts;
}

TEST(ListCellsTest, RowsInsertedAndErasedAtTheEdgesOfBlocksKeepTheOtherRows) {
  struct Case {
    const char* name;
    bool insert;
    std::size_t row;
  };
  const Case cases[] = {
      {"inserted first", true, 0},
      {"inserted last in a block", true, kBlock - 1},
      {"inserted first in a block", true, kBlock},
      {"inserted at the end", true, 2 * kBlock + 1},
      {"erased first", false, 0},
      {"erased last in a block", false, kBlock - 1},
      {"erased first in a block", false, kBlock},
      {"erased at the end", false, 2 * kBlock},
  };
  for (const Case& c : cases) {
    // 2 * kBlock + 1 rows fill two blocks and leave one row in a third; inserting at 2 * kBlock +
    // 1 appends, and erasing at 2 * kBlock removes that lone row.
    ListCells cells = Numbered(2 * kBlock + 1, 2);
    std::vector<std::string> expected = Texts(cells);
    if (c.insert) {
      cells.Insert(c.row);
      // The expected texts change the same way, with an inserted row holding empty cells.
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.row), "  ");
    } else {
      cells.Erase(c.row);
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(c.row));
    }
    EXPECT_EQ(cells.rows(), expected.size()) << c.name;
    EXPECT_EQ(Texts(cells), expected) << c.name;
  }
}

TEST(ListCellsTest, ColumnsInsertedAndDeletedKeepEveryRowsCells) {
  ListCells cells = Numbered(kBlock + 3, 2);
  // The new column at 1 has icon 0 and empty text, while the old second column moves to 2 and
  // keeps icon -1.
  cells.InsertColumn(1, 0);
  ASSERT_EQ(cells.columns(), 3u);
  for (const std::size_t r : {std::size_t{0}, kBlock - 1, kBlock, kBlock + 2}) {
    const auto row = cells.Row(r);
    EXPECT_EQ(row[0].text, std::to_string(r) + ":0");
    EXPECT_EQ(row[1].text, "");
    EXPECT_EQ(row[1].icon, 0);
    EXPECT_EQ(row[2].text, std::to_string(r) + ":1");
    EXPECT_EQ(row[2].icon, -1);
  }
  // Deleting column 0 twice removes the first column and then the inserted empty one, leaving the
  // old second column.
  cells.DeleteColumn(0);
  cells.DeleteColumn(0);
  ASSERT_EQ(cells.columns(), 1u);
  EXPECT_EQ(cells.Row(kBlock + 2)[0].text, std::to_string(kBlock + 2) + ":1");
  // Rows outlive their last column, and take cells again when one comes.
  cells.DeleteColumn(0);
  EXPECT_EQ(cells.rows(), kBlock + 3);
  EXPECT_TRUE(cells.Row(kBlock).empty());
  cells.InsertColumn(0, 0);
  EXPECT_EQ(cells.Row(kBlock + 2).size(), 1u);
  cells.Clear();
  EXPECT_EQ(cells.rows(), 0u);
}

}  // namespace
}  // namespace directui
