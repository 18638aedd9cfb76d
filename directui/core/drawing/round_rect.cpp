/*
 * Builds a rounded-rectangle path and either fills it with a solid brush or outlines it with a
 * dashed pen. Both drawing calls rebuild the path each time, using the alternate fill mode.
 */
#include "directui/core/drawing/round_rect.h"

#include "directui/core/drawing/fills_and_lines.h"

namespace directui {

namespace gfx = platform::gfx;

gfx::Path RoundRectPath(const RectF& rect, float corner, gfx::FillMode fill_mode) {
  const float d = corner;
  const float right = rect.x + rect.width - d - 1;
  const float bottom = rect.y + rect.height - d - 1;
  gfx::Path path(fill_mode);
  // The arcs run clockwise from the top-left, each sweeping 90 degrees, and the path joins each
  // arc's end to the next arc's start. `corner` is the side of the arc's box, so the radius is
  // half of it.
  path.add_arc({rect.x, rect.y, d, d}, 180, 90);
  path.add_arc({right, rect.y, d, d}, 270, 90);
  path.add_arc({right, bottom, d, d}, 0, 90);
  path.add_arc({rect.x, bottom, d, d}, 90, 90);
  path.close_figure();
  return path;
}

void FillRoundRect(gfx::Graphics& graphics, const RectF& rect, float corner, Argb colour) {
  graphics.fill_path(CreateSolidBrush(colour),
                     RoundRectPath(rect, corner, gfx::FillMode::alternate));
}

void DrawRoundRect(gfx::Graphics& graphics, const RectF& rect, float corner, Argb colour,
                   gfx::DashStyle dash, float pen_width) {
  gfx::Pen pen = CreatePen(colour, pen_width);
  pen.dash = dash;
  graphics.draw_path(pen, RoundRectPath(rect, corner, gfx::FillMode::alternate));
}

}  // namespace directui
