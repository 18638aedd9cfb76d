#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace directui {

struct ListCell {
  std::string text;
  int icon = -1;
};

// The cells of a list's rows, a row's columns side by side, rows counted from 0. Rows are kept
// in blocks of kRowsPerBlock, so a row costs no allocation of its own, growing never moves what
// is there, and a cleared list's blocks go back to the heap for the next fill to take.
class ListCells {
 public:
  static constexpr std::size_t kRowsPerBlock = 512;

  std::size_t rows() const { return rows_; }
  std::size_t columns() const { return columns_; }

  std::span<ListCell> Row(std::size_t row);
  // Appends a row of empty cells.
  void Append();
  // Inserts a row of empty cells before `row` (at most rows()).
  void Insert(std::size_t row);
  void Erase(std::size_t row);
  void Clear();
  // Lays every row out for one more column at `inserted` (its cells get `icon`), or one fewer
  // without `deleted`; the other cells keep their rows and columns.
  void InsertColumn(std::size_t inserted, int icon);
  void DeleteColumn(std::size_t deleted);

 private:
  std::span<ListCell> LastRow();
  void DropLastRow();

  std::vector<std::vector<ListCell>> blocks_;
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
};

}  // namespace directui
