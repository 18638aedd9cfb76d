#pragma once

#include <span>

#include "directui/core/base/rect_f.h"

// The list's row and column geometry as plain functions of plain numbers: painting, hit testing
// and scrolling all ask these, so they can never disagree.
namespace directui::list_geometry {

inline constexpr int kStyleReport = 0;
inline constexpr int kStyleIconGrid = 1;
inline constexpr int kStyleList = 2;

// What places the rows on the rows surface.
struct RowLayout {
  int style = kStyleReport;
  int row_height = 0;
  int item_width = 0;       // icon grid
  int items_per_line = 0;   // icon grid
  int row_width = 0;        // report: the total width; list: the view width
  int vertical_offset = 0;  // 0 or negative
  friend bool operator==(const RowLayout&, const RowLayout&) = default;
};

// The row's rectangle on the rows surface (rows count from 1).
RectF RowRect(const RowLayout& layout, int row);

// The row at a distance y (>= 0) from the top of the content; 1 at the top.
int RowAtOffset(const RowLayout& layout, int y);

// Rows from the first one in view to the last one whose top lies above the view's bottom. The
// range may reach past the last row of the list.
struct RowRange {
  int first = 1;
  int last = 1;
  friend bool operator==(const RowRange&, const RowRange&) = default;
};
RowRange VisibleRows(const RowLayout& layout, int view_height);

// Whether the row, painted with `painted` as one of `range` on a surface of the given height,
// lies there whole: only then do its pixels, moved with the surface by a whole number of
// pixels, equal a fresh painting of the row at its new place.
bool RowWhollyPainted(const RowLayout& painted, RowRange range, int row, int surface_height);

// Report style: the sum of the widths, 12 more for the vertical bar's corner when it exceeds the
// body, and at least the body's width.
int TotalWidth(std::span<const int> widths, int body_width);

// The column (from 1) whose span holds x, measured from the left of the first column; 1 when
// no column does.
int ColumnAt(std::span<const int> widths, float x);

// Within this many pixels of a column's right edge a press in the header takes the divider.
inline constexpr float kDividerGrip = 4;
// A dragged divider leaves its column at least this wide.
inline constexpr int kNarrowestDraggedColumn = 8;

// The column (from 1) whose right edge lies within kDividerGrip of x, measured from the left of
// the first column: the nearest, and of edges that coincide the last, so a column shrunk to
// nothing can be pulled open again. 0 when no edge is that near.
int DividerAt(std::span<const int> widths, float x);

// A vertical offset held between the end of the content and its top.
int LimitVerticalOffset(int offset, int content_height, int view_height);

// Header and row heights from the font's base height and the icon heights (0 without icons).
int HeaderHeight(int base_height, int header_icon_height, bool hidden);
int RowHeight(int style, int base_height, int row_icon_height);

// The icon grid's content height for a row count.
int GridContentHeight(int rows, int inner_width, int item_width, int row_height);

}  // namespace directui::list_geometry
