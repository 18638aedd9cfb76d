/*
 * Keeps a list's cells in blocks that each hold up to kRowsPerBlock rows, every row being columns_
 * cells side by side. Row finds a row's block by division and its place in the block by remainder.
 * Append and DropLastRow change only the last block, adding or dropping a block at each multiple
 * of kRowsPerBlock. Insert and Erase build on them by moving cells one row at a time. A change to
 * the number of columns rebuilds every row into a new ListCells and moves it into this one.
 */
#include "directui/controls/list_cells.h"

#include <utility>

namespace directui {

std::span<ListCell> ListCells::Row(std::size_t row) {
  std::vector<ListCell>& block = blocks_[row / kRowsPerBlock];
  // With 3 columns, row 1000 lies in block 1 (1000 / 512), at cells 488 * 3 = 1464 to 1466 of that
  // block.
  return std::span<ListCell>(block).subspan(row % kRowsPerBlock * columns_, columns_);
}

std::span<ListCell> ListCells::LastRow() {
  return Row(rows_ - 1);
}

void ListCells::Append() {
  if (rows_ % kRowsPerBlock == 0) {
    blocks_.emplace_back();
    // Reserving a full block lets every later resize of it stay within capacity, so cells already
    // in the block are not moved.
    blocks_.back().reserve(kRowsPerBlock * columns_);
  }
  blocks_.back().resize(blocks_.back().size() + columns_);
  ++rows_;
}

void ListCells::Insert(std::size_t row) {
  Append();
  // Every row from `row` on moves down by one, the last first.
  for (std::size_t r = rows_ - 1; r > row; --r) {
    const std::span<ListCell> to = Row(r);
    const std::span<ListCell> from = Row(r - 1);
    for (std::size_t c = 0; c < columns_; ++c) to[c] = std::move(from[c]);
  }
  // After the shift this row holds moved-from cells, so each one is reset to empty text and icon
  // -1.
  for (ListCell& cell : Row(row)) cell = ListCell{};
}

void ListCells::Erase(std::size_t row) {
  // Each row below `row` moves up by one, the first first; the last row, now a duplicate, is then
  // dropped.
  for (std::size_t r = row; r + 1 < rows_; ++r) {
    const std::span<ListCell> to = Row(r);
    const std::span<ListCell> from = Row(r + 1);
    for (std::size_t c = 0; c < columns_; ++c) to[c] = std::move(from[c]);
  }
  DropLastRow();
}

void ListCells::DropLastRow() {
  std::vector<ListCell>& block = blocks_.back();
  block.resize(block.size() - columns_);
  --rows_;
  // Dropping row 513 leaves rows_ at 512 and block 1 empty, so the block goes; Append makes a new
  // one once rows_ is again a multiple of 512.
  if (rows_ % kRowsPerBlock == 0) blocks_.pop_back();
}

void ListCells::Clear() {
  // Swapping with an empty vector gives back the blocks' memory, which clear alone would keep.
  std::vector<std::vector<ListCell>>().swap(blocks_);
  rows_ = 0;
}

void ListCells::InsertColumn(std::size_t inserted, int icon) {
  ListCells wider;
  wider.columns_ = columns_ + 1;
  for (std::size_t r = 0; r < rows_; ++r) {
    wider.Append();
    const std::span<ListCell> from = Row(r);
    const std::span<ListCell> to = wider.LastRow();
    for (std::size_t c = 0, out = 0; c < wider.columns_; ++c) {
      if (c == inserted) {
        // The new column's cell keeps its empty text and only takes the icon.
        to[c].icon = icon;
      } else {
        to[c] = std::move(from[out++]);
      }
    }
  }
  *this = std::move(wider);
}

void ListCells::DeleteColumn(std::size_t deleted) {
  ListCells narrower;
  narrower.columns_ = columns_ - 1;
  for (std::size_t r = 0; r < rows_; ++r) {
    narrower.Append();
    const std::span<ListCell> from = Row(r);
    const std::span<ListCell> to = narrower.LastRow();
    for (std::size_t c = 0, out = 0; c < columns_; ++c) {
      if (c != deleted) to[out++] = std::move(from[c]);
    }
  }
  *this = std::move(narrower);
}

}  // namespace directui
