// Vertical scrolling of the list's rows: the rows surface's pixels are moved by the change of
// offset and only the rows that came into view are painted, as long as the surface still shows
// every row in view as a fresh paint would. The query run follows the list down one row per
// result, so this is the list's busiest path.
#include "directui/controls/list_view.h"
#include "directui/core/element/element_paint.h"
#include "platform/gfx/surface_ops.h"

namespace directui {

namespace gfx = platform::gfx;
namespace lg = list_geometry;

Ex_ListView::RowsPicture Ex_ListView::PictureNow(lg::RowRange range) const {
  return {.layout = Layout(),
          .range = range,
          .host_colour = host != nullptr ? host->background_colour : 0};
}

void Ex_ListView::ForgetRow(int row) {
  if (rows_picture_ && row >= rows_picture_->range.first && row <= rows_picture_->range.last) {
    ForgetRowsPicture();
  }
}

void Ex_ListView::ForgetRowsFrom(int row) {
  if (rows_picture_ && row <= rows_picture_->range.last) ForgetRowsPicture();
}

void Ex_ListView::ScrollRows() {
  if (!MoveRowsPicture()) PaintRows(false, true);
  ShowView();
}

bool Ex_ListView::MoveRowsPicture() {
  if (!rows_picture_ || !rows_graphics) return false;
  const RowsPicture before = *rows_picture_;
  const RowsPicture after =
      PictureNow(lg::VisibleRows(Layout(), static_cast<int>(view.height)));
  // Anything but the offset changed: the rows must be painted afresh.
  RowsPicture moved = before;
  moved.layout.vertical_offset = after.layout.vertical_offset;
  moved.range = after.range;
  if (moved != after) return false;
  const int shift = after.layout.vertical_offset - before.layout.vertical_offset;
  const int height = rows_surface.height();
  if (shift >= height || -shift >= height) return false;
  if (shift != 0) {
    gfx::CopyArea(rows_surface, 0, shift, rows_surface, {0, 0, rows_surface.width(), height});
  }
  first_visible = after.range.first;
  last_visible = after.range.last;
  rows_picture_ = after;
  for (int row = first_visible; row <= last_visible; ++row) {
    if (!lg::RowWhollyPainted(before.layout, before.range, row, height)) {
      PaintRow(row, false);
      continue;
    }
    // A moved row's check box moved with it.
    if (check_boxes != 0 && Valid(row, std::nullopt) && !columns.empty() &&
        columns.front().width > 0) {
      StoreCheckBoxPlace(Row(row), FirstCellBox(Row(row), GetRowRect(row)));
    }
  }
  return true;
}

void Ex_ListView::ShowView() {
  // A transition plays over the whole element.
  if (transition_steps != 0 && transition_interval != 0) {
    ComposeView();
    return;
  }
  // The header, the frame and the ground around the view stay as they are.
  PushViewArea(view);
}

}  // namespace directui
