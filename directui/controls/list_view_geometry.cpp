/*
 * Computes the list's geometry from a RowLayout and column widths using integer arithmetic.
 * RowRect places a 1-based row, and RowAtOffset and VisibleRows invert that placement for a scroll
 * offset. The column helpers map an x position to a column or a divider. No function keeps state,
 * so painting, hit testing and scrolling agree as long as they pass the same layout.
 */
#include "directui/controls/list_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace directui::list_geometry {

namespace {

// A grid without room for one item still lays out one per line rather than dividing by zero.
int PerLine(const RowLayout& layout) {
  return std::max(layout.items_per_line, 1);
}

// Only for division: RowRect and VisibleRows still use the raw row_height.
int Height(const RowLayout& layout) {
  return std::max(layout.row_height, 1);
}

}  // namespace

RectF RowRect(const RowLayout& layout, int row) {
  if (layout.style == kStyleIconGrid) {
    const int i = row - 1;
    const int line = i / PerLine(layout);
    const int place = i % PerLine(layout);
    return {static_cast<float>(place * layout.item_width),
            static_cast<float>(line * layout.row_height + layout.vertical_offset),
            static_cast<float>(layout.item_width), static_cast<float>(layout.row_height)};
  }
  // Report and list rows are full-width strips, with the negative vertical_offset moving them up.
  return {0, static_cast<float>((row - 1) * layout.row_height + layout.vertical_offset),
          static_cast<float>(layout.row_width), static_cast<float>(layout.row_height)};
}

int RowAtOffset(const RowLayout& layout, int y) {
  if (y <= 0) return 1;
  // Rounds down to the first item of the line that holds y. With height 20 and 4 per line, y 45
  // gives 2*4+1 = 9.
  if (layout.style == kStyleIconGrid) return std::max(y / Height(layout) * PerLine(layout) + 1, 1);
  return y / Height(layout) + 1;
}

RowRange VisibleRows(const RowLayout& layout, int view_height) {
  RowRange range;
  // vertical_offset is at most 0, so its negation is the distance scrolled.
  range.first = RowAtOffset(layout, -layout.vertical_offset);
  int last = range.first;
  if (layout.style == kStyleIconGrid) {
    while ((last - 1) / PerLine(layout) * layout.row_height + layout.vertical_offset <
           view_height) {
      // The grid steps a whole line at a time, so the range ends at the last item of the last line
      // in view.
      last += PerLine(layout);
    }
  } else {
    while ((last - 1) * layout.row_height + layout.vertical_offset < view_height) {
      ++last;
      // Rows without height never fill the view.
      if (layout.row_height <= 0) break;
    }
  }
  // The loop stops one past the last row whose top is in view. With height 20, offset -30 and view
  // 50, the loop ends at 5 and the range is 2..4.
  range.last = last - 1;
  return range;
}

bool RowWhollyPainted(const RowLayout& painted, RowRange range, int row, int surface_height) {
  if (row < range.first || row > range.last) return false;
  const RectF r = RowRect(painted, row);
  // Uses the layout the surface was painted with, which may differ from the current one.
  return r.y >= 0 && r.y + r.height <= static_cast<float>(surface_height);
}

int TotalWidth(std::span<const int> widths, int body_width) {
  int total = 0;
  for (const int width : widths) total += width;
  // With widths 100 and 150 and a body of 200, the total is 262.
  return total > body_width ? total + 12 : body_width;
}

int ColumnAt(std::span<const int> widths, float x) {
  float left = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const float right = left + static_cast<float>(widths[i]);
    // A point exactly on a boundary belongs to the left column. With widths 50 and 50, x 50 gives
    // column 1.
    if (left <= x && !(x - right > 1e-7f)) return static_cast<int>(i) + 1;
    left = right;
  }
  return 1;
}

int DividerAt(std::span<const int> widths, float x) {
  int found = 0;
  float nearest = kDividerGrip;
  float edge = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    edge += static_cast<float>(widths[i]);
    const float distance = std::abs(x - edge);
    // Using <= lets a later edge at the same distance win. With widths 30 and 0, x 31 picks column
    // 2.
    if (distance <= nearest) {
      nearest = distance;
      found = static_cast<int>(i) + 1;
    }
  }
  return found;
}

int LimitVerticalOffset(int offset, int content_height, int view_height) {
  // With content 500 and view 200, the offset is held in [-300, 0]. Content no taller than the
  // view gives 0.
  return std::min(std::max(offset, -std::max(content_height - view_height, 0)), 0);
}

int HeaderHeight(int base_height, int header_icon_height, bool hidden) {
  if (hidden) return 0;
  // The taller of the text and the icon decides the height, plus 6.
  if (header_icon_height == 0 || base_height > header_icon_height) return base_height + 6;
  return header_icon_height + 6;
}

int RowHeight(int style, int base_height, int row_icon_height) {
  // Grid items stack the icon above the text.
  if (style == kStyleIconGrid) return base_height + row_icon_height + 8;
  if (row_icon_height != 0 && row_icon_height >= base_height) return row_icon_height + 6;
  return base_height + 3;
}

int GridContentHeight(int rows, int inner_width, int item_width, int row_height) {
  const int per_line = item_width > 0 ? inner_width / item_width : 0;
  if (per_line <= 0) return rows * row_height;
  // Partial lines round up: 10 items at 4 per line take 3 rows.
  return (rows / per_line + (rows % per_line > 0 ? 1 : 0)) * row_height;
}

}  // namespace directui::list_geometry
