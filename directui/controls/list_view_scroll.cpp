// Vertical scrolling of the list's rows: the rows surface's pixels are moved by the change of
// offset and only the rows that came into view are painted, as long as the surface still shows
// every row in view as a fresh paint would. The query run follows the list down one row per
// result, so this is the list's busiest path.
#include <algorithm>

#include "directui/controls/list_view.h"
#include "directui/core/element/element_paint.h"
#include "platform/base/device_scale.h"
#include "platform/gfx/surface_ops.h"

namespace directui {

namespace gfx = platform::gfx;
namespace lg = list_geometry;

namespace {

// Pixels moved by part of a pixel would land between where painting puts them.
bool WholeDevicePixels(int units, double scale) {
  return units * scale == platform::ToDevice(units, scale);
}

}  // namespace

ListView::RowsPicture ListView::PictureNow(lg::RowRange range) const {
  return {.layout = Layout(),
          .range = range,
          .host_colour = host != nullptr ? host->background_colour : 0};
}

void ListView::ForgetRow(int row) {
  if (rows_picture_ && row >= rows_picture_->range.first && row <= rows_picture_->range.last) {
    ForgetRowsPicture();
  }
}

void ListView::ForgetRowsFrom(int row) {
  if (rows_picture_ && row <= rows_picture_->range.last) ForgetRowsPicture();
}

ListView::ShownView ListView::ViewNow() const {
  return {.canvas = canvas.surface(),
          .canvas_width = canvas.width(),
          .canvas_height = canvas.height(),
          .body = body,
          .view = view,
          .horizontal_offset = horizontal_offset};
}

bool ListView::GroundIsEvenDownTheBody() const {
  const gfx::Rect area =
      gfx::Rect{static_cast<int>(body.x), static_cast<int>(body.y),
                static_cast<int>(body.x + body.width), static_cast<int>(body.y + body.height)}
          .intersect({0, 0, background_surface_.width(), background_surface_.height()});
  if (area.empty()) return false;
  const gfx::Rect device = platform::ToDevice(area, background_surface_.scale());
  const std::uint32_t* pixels = background_surface_.pixels();
  const auto stride = static_cast<std::size_t>(background_surface_.stride()) / 4;
  const std::uint32_t* top = pixels + static_cast<std::size_t>(device.top) * stride;
  for (int y = device.top + 1; y < device.bottom; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    if (!std::equal(row + device.left, row + device.right, top + device.left)) return false;
  }
  return true;
}

void ListView::ScrollRows() {
  const bool view_shown = shown_view_ && *shown_view_ == ViewNow();
  const int offset_before = rows_picture_ ? rows_picture_->layout.vertical_offset : 0;
  if (!MoveRowsPicture()) {
    PaintRows(false, true);
    ShowView();
    return;
  }
  if (!view_shown || !MoveShownView(vertical_offset - offset_before)) ShowView();
}

bool ListView::MoveRowsPicture() {
  if (!rows_picture_ || !rows_graphics_) return false;
  const RowsPicture before = *rows_picture_;
  const RowsPicture after = PictureNow(lg::VisibleRows(Layout(), static_cast<int>(view.height)));
  // Anything but the offset changed: the rows must be painted afresh.
  RowsPicture moved = before;
  moved.layout.vertical_offset = after.layout.vertical_offset;
  moved.range = after.range;
  if (moved != after) return false;
  const int shift = after.layout.vertical_offset - before.layout.vertical_offset;
  const int height = rows_surface_.height();
  if (shift >= height || -shift >= height || !WholeDevicePixels(shift, rows_surface_.scale())) {
    return false;
  }
  if (shift != 0) {
    gfx::CopyArea(rows_surface_, 0, shift, rows_surface_, {0, 0, rows_surface_.width(), height});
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
      StoreCheckBoxPlace(Row(row), FirstCellBox(Row(row), lg::RowRect(Layout(), row)));
    }
  }
  return true;
}

bool ListView::MoveShownView(int shift) {
  // A transition plays over the whole element; an uneven ground would not move with the rows.
  if (!ground_even_ || (transition_steps != 0 && transition_interval != 0)) return false;
  const int x = static_cast<int>(view.x);
  const int y = static_cast<int>(view.y);
  const int width = static_cast<int>(view.width);
  const int height = static_cast<int>(view.height);
  if (RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
            static_cast<float>(height)} != view ||
      shift >= height || -shift >= height || !WholeDevicePixels(shift, canvas.scale())) {
    return false;
  }
  // The pixels that stay in view move; the strip they leave is composed afresh.
  if (shift < 0) {
    gfx::CopyArea(canvas, x, y, canvas, {x, y - shift, x + width, y + height});
    PaintViewArea({view.x, view.y + view.height + static_cast<float>(shift), view.width,
                   static_cast<float>(-shift)});
  } else if (shift > 0) {
    gfx::CopyArea(canvas, x, y + shift, canvas, {x, y, x + width, y + height - shift});
    PaintViewArea({view.x, view.y, view.width, static_cast<float>(shift)});
  }
  PushArea(view);
  shown_view_ = ViewNow();
  return true;
}

void ListView::ShowView() {
  // A transition plays over the whole element.
  if (transition_steps != 0 && transition_interval != 0) {
    ComposeView();
    return;
  }
  // The header, the frame and the ground around the view stay as they are.
  PushViewArea(view);
}

}  // namespace directui
