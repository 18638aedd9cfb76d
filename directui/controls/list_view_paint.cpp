// The list's layout and painting: header, body and view rectangles, the scroll bars' places,
// the background, header and rows surfaces, the composed view and single rows pushed to the
// window.
#include <algorithm>
#include <cmath>

#include "directui/controls/list_view.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/layout_image_text.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_paint.h"
#include "platform/gfx/prepared_text.h"
#include "platform/text/gb_characters.h"
#include "resources/pictures.h"

namespace directui {

namespace gfx = platform::gfx;
namespace lg = list_geometry;

namespace {

// Lays out and paints the list: UpdateLayout divides the element into header, body and view, and
// PaintBackground, PaintHeader and PaintRows fill three off-screen surfaces that ComposeView draws
// onto the element with the horizontal offset. PaintRow repaints single rows in place on the rows
// surface and, when pushed, copies the row's part of the view to the element and sends it to the
// host window as an invalidated rectangle. shown_view_ and rows_picture_ record what the composed
// view and the rows surface were painted from, and are reset or forgotten when a surface changes.
// In report style PaintHeader also decides whether the horizontal bar shows and how tall the view
// is, so it runs before PaintRows reads view.height. kFrameHighlight is the translucent line drawn
// just inside borders above the dashed style.
constexpr Argb kFrameHighlight = 0x33FFFFFF;
constexpr float kCheckBoxRoom = 18;

// The four check-box states side by side, decoded once for every list of the process.
// The check boxes drawn nearest the screen's scale; their measures are in units either way.
const gfx::Image* CheckBoxPicture(double screen_scale) {
  // Function-local statics decode each scale's picture on the first call and keep it for the
  // process.
  static const ImagePtr at_one =
      LoadImageFromBytes(resources::CheckBoxes(), {.add_signature = true});
  static const ImagePtr at_two =
      LoadImageFromBytes(resources::CheckBoxes2x(), {.add_signature = true, .scale = 2});
  // Only the choice between the two decoded pictures is made on each call.
  const ScaledPictureBytes nearest =
      NearestPicture(resources::CheckBoxes(), resources::CheckBoxes2x(), screen_scale);
  return nearest.scale == 2 ? at_two.get() : at_one.get();
}

// The size the whole text takes where it was prepared.
RectF SizeOf(const gfx::PreparedText& prepared, std::u16string_view text) {
  // The bounds of the region covering every character give the text's width and height; their
  // place is dropped so the result sits at the origin.
  const RectF bounds = prepared.range_region({0, static_cast<int>(text.size())}).bounds();
  return {0, 0, bounds.width, bounds.height};
}

// The prepared text in its colour in the rectangle truncated to whole pixels, as a text without
// effects is drawn.
void DrawPrepared(gfx::Graphics& g, gfx::PreparedText& prepared, const RectF& rect, Argb colour,
                  const gfx::StringFormat& format) {
  // Truncation toward zero: a rectangle at 10.7, 4.2 sized 80.9 by 17.5 draws into 10, 4, 80 by
  // 17.
  const RectF box{std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.width),
                  std::trunc(rect.height)};
  g.draw_prepared(prepared, box, format, CreateSolidBrush(colour));
}

// The start of a cell's text that a box `width` pixels wide can show: no glyph is narrower than
// a pixel, so the rest would only cost its layout before the ellipsis hides it.
std::string_view VisiblePart(std::string_view text, float width) {
  // One character per whole pixel plus two: a box 50.5 wide keeps at most 52 characters, and a
  // negative width keeps 2.
  const std::size_t most = static_cast<std::size_t>(std::max(width, 0.0f)) + 2;
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < most; ++characters) {
    // Stepping by CharacterLength counts characters rather than bytes; the min keeps a last step
    // from reaching past the end.
    end += platform::text::CharacterLength(text, end);
  }
  return text.substr(0, std::min(end, text.size()));
}

gfx::StringAlignment AlignmentOf(int alignment) {
  // 1 centres, 2 aligns to the far side, and any other value, 0 included, aligns to the near side.
  return alignment == 1   ? gfx::StringAlignment::center
         : alignment == 2 ? gfx::StringAlignment::far
                          : gfx::StringAlignment::near;
}

RectF CheckBoxSquare(const RectF& first_box) {
  // The square sits at the box's left edge, centred vertically in it.
  return {first_box.x, first_box.y + (first_box.height - kCheckBoxSide) / 2, kCheckBoxSide,
          kCheckBoxSide};
}

RectF Intersection(const RectF& a, const RectF& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float bottom = std::min(a.y + a.height, b.y + b.height);
  // Boxes that do not overlap give a zero width or height, which PaintViewArea treats as nothing
  // to paint.
  return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

}  // namespace

const gfx::Font* ListView::ListFont() const {
  // The list's own font comes before the framework default; with neither the result is null and no
  // text is measured or drawn.
  if (own_font) return &*own_font;
  return DefaultFont ? &*DefaultFont : nullptr;
}

lg::RowLayout ListView::Layout() const {
  return {.style = style,
          .row_height = row_height,
          .item_width = item_width,
          .items_per_line = items_per_line,
          .row_width = style == lg::kStyleReport ? total_width : static_cast<int>(view.width),
          .vertical_offset = vertical_offset};
}

RectF ListView::GetRowRect(int row) {
  return OnWindowThread([&] { return lg::RowRect(Layout(), row); });
}

int ListView::RowState(int row, std::optional<int> state) {
  return OnWindowThread([&] {
    // An invalid row reads as state 0 and nothing is stored.
    if (!Valid(row, std::nullopt)) return 0;
    // Only a different state is stored and then ForgetRow is called; asking for the row's current
    // state changes nothing.
    if (state && *state != Row(row).state) {
      Row(row).state = *state;
      ForgetRow(row);
    }
    return Row(row).state;
  });
}

// --- layout ---------------------------------------------------------------------------------

void ListView::UpdateLayout() {
  RectF r{0, 0, bounds.width, bounds.height};
  InflateRectF(2, 2, -4, -4, r);
  inner = header = body = r;
  const gfx::Font* font = ListFont();
  const int base_height = static_cast<int>(std::trunc((font ? font->line_height() : 0) + 3));
  header.height = static_cast<float>(
      lg::HeaderHeight(base_height, IconHeightOf(header_images), header_hidden != 0));
  // The body is what the header leaves below it; the view starts as the body and is narrowed or
  // shortened later for the scroll bars.
  body.y += header.height;
  body.height -= header.height;
  view = body;
  row_height = lg::RowHeight(style, base_height, IconHeightOf(row_images));
  if (style == lg::kStyleIconGrid) {
    // Icon-grid cells are 20 wider than a row is tall, and a line holds as many whole cells as the
    // view's width allows: a 300-wide view with 60-wide cells holds 5.
    item_width = row_height + 20;
    items_per_line = static_cast<int>(view.width / static_cast<float>(item_width));
  }
}

void ListView::CreateScrollBars() {
  // Both bars start hidden at a placeholder 10 by 10; PlaceScrollBars, PaintHeader and
  // UpdateVerticalRange size and show them.
  horizontal_bar.Create(this, bounds.x, bounds.y, 10, 10,
                        {.orientation = kScrollBarHorizontal, .visible = 0});
  vertical_bar.Create(this, bounds.x, bounds.y, 10, 10,
                      {.orientation = kScrollBarVertical, .visible = 0});
  // Bar movements reach the list only through OnHScroll and OnVScroll.
  horizontal_bar.SetChangeHandler(
      [this](RoutineArg, RoutineArg position) { OnHScroll(static_cast<int>(position)); });
  vertical_bar.SetChangeHandler(
      [this](RoutineArg, RoutineArg position) { OnVScroll(static_cast<int>(position)); });
  horizontal_bar.StepSize(5);
  first_visible = last_visible = 1;
}

void ListView::PlaceScrollBars() {
  const RectF& b = body;
  // When the content is taller than the body, the vertical bar takes the right 10 pixels and the
  // horizontal bar stops 10 short of the corner.
  const float corner = static_cast<float>(content_height) - b.height > 1e-7f ? 10.0f : 0.0f;
  // Bars are placed in the host's coordinates, which are the element's origin plus the body's, and
  // are inset by 1 along their length.
  horizontal_bar.Move({.x = bounds.x + b.x + 1,
                       .y = bounds.y + b.y + b.height - 10,
                       .width = b.width - 2 - corner,
                       .height = 10,
                       .redraw = false});
  vertical_bar.Move({.x = bounds.x + b.x + b.width - 10,
                     .y = bounds.y + b.y + 1,
                     .width = 10,
                     .height = b.height - 2,
                     .redraw = false});
}

// --- surfaces -------------------------------------------------------------------------------

void ListView::PaintBackground() {
  const int width = static_cast<int>(bounds.width);
  const int height = static_cast<int>(bounds.height);
  // The background covers the whole element, and shown_view_ is reset because the composed view no
  // longer matches it.
  background_surface_ = gfx::Bitmap::create(width, height, canvas.scale());
  shown_view_.reset();
  // ground_even_ stays false when the surface cannot be created.
  ground_even_ = false;
  if (background_surface_.empty()) return;
  gfx::Graphics g(background_surface_);
  if (background_colour != 0) g.clear(background_colour);
  if (border != 0) {
    RectF frame = MakeRectF(0, 0, width, height);
    DrawBorder(g, frame, border);
    // Styles above dashed get a second, translucent white line one pixel inside the first.
    if (border > kBorderDashed) {
      InflateRectF(1, 1, -2, -2, frame);
      DrawBorder(g, frame, kFrameHighlight);
    }
  }
  ground_even_ = GroundIsEvenDownTheBody();
}

void ListView::PaintHeader(bool force) {
  RectF q{0, 0, header.width, header.height};
  // Columns wider than the header widen its surface to total_width, so the header can scroll
  // sideways with the rows.
  if (static_cast<float>(total_width) - header.width > 1e-7f) {
    q.width = static_cast<float>(total_width);
  }
  // The surface, and in report style the horizontal bar and the view's height, are rebuilt only
  // when forced, missing or of another width: 600 of columns in a 400-wide body shows the bar,
  // shortens the view by 10 and sets a maximum of 600 minus the view's width minus 2.
  if (force || header_surface.empty() || header_surface.width() != static_cast<int>(q.width)) {
    header_surface =
        gfx::Bitmap::create(static_cast<int>(q.width), static_cast<int>(q.height), canvas.scale());
    if (style == lg::kStyleReport) {
      const bool wide = q.width - body.width > 1e-7f;
      horizontal_bar.SetVisible(wide ? 1 : 0);
      view.height = wide ? body.height - 10 : body.height;
      if (wide) {
        horizontal_bar.Maximum(static_cast<int>(q.width - view.width) - 2);
        horizontal_bar.PageSize(static_cast<int>(view.width));
      }
    }
  }
  if (header_surface.empty()) return;
  gfx::Graphics g(header_surface);
  g.clear(0);
  FillGradientRect(g, q, kHeaderTop, kHeaderBottom, gfx::LinearGradientMode::vertical);
  if (columns.empty()) return;
  g.set_text_rendering_hint(gfx::TextRenderingHint::anti_alias_grid_fit);
  RectF cell = q;
  // Titles keep off the separator line drawn 2 pixels above the bottom.
  cell.height -= 2;
  float x = 0;
  for (const ListColumn& column : columns) {
    cell.x = x;
    cell.width = static_cast<float>(column.width);
    // The position advances before the width test, so a zero-width column takes no room and draws
    // nothing, not even its divider.
    x += static_cast<float>(column.width);
    if (column.width <= 0) continue;
    RectF box = cell;
    InflateRectF(1, 1, -1, -1, box);
    const gfx::Image* icon = IconOf(header_images, column.icon);
    const std::u16string title = AnsiToWide(column.title);
    gfx::PreparedText& prepared = PrepareText(g, title, box);
    const ImageTextRects placed =
        LayoutImageAndText(icon, 4, box, SizeOf(prepared, title), 1, 0, 0);
    DrawImageAt(g, icon, placed.image, false);
    if (!title.empty()) {
      string_format.alignment = AlignmentOf(column.alignment);
      DrawPrepared(g, prepared, placed.text,
                   header_text_colour != 0 ? header_text_colour : kListTextColour, string_format);
    }
    // Each column ends with a divider one pixel inside its right edge.
    DrawLine(g, kListLineColour, box.x + box.width - 1, box.y + 2, box.x + box.width - 1,
             box.y + box.height - 3);
  }
  DrawLine(g, kListLineColour, q.x, q.height - 2, q.x + q.width, q.height - 2);
}

void ListView::PaintRows(bool recreate, bool paint) {
  SettleLate();
  if (recreate) {
    ForgetRowsPicture();
    shown_view_.reset();
    rows_graphics_.reset();
    // The rows surface is as wide as the body in icon-grid style and as wide as all the columns
    // otherwise, and as tall as the body.
    const int width = style == lg::kStyleIconGrid ? static_cast<int>(body.width) : total_width;
    rows_surface_ = gfx::Bitmap::create(width, static_cast<int>(body.height), canvas.scale());
    if (!rows_surface_.empty()) {
      // rows_graphics_ stays empty when the surface cannot be created, and PaintRow then only
      // forgets rows.
      rows_graphics_ = std::make_unique<gfx::Graphics>(rows_surface_);
      rows_graphics_->set_smoothing_mode(gfx::SmoothingMode::anti_alias);
      rows_graphics_->set_text_rendering_hint(gfx::TextRenderingHint::anti_alias_grid_fit);
    }
  }
  // The visible range is recomputed on every call, whether or not it paints.
  const lg::RowRange range = lg::VisibleRows(Layout(), static_cast<int>(view.height));
  first_visible = range.first;
  last_visible = range.last;
  if (paint) {
    for (int row = first_visible; row <= last_visible; ++row) PaintRow(row, false);
    // rows_picture_ records what the surface was painted under; PaintRow compares it with the
    // present conditions.
    if (rows_graphics_) rows_picture_ = PictureNow(range);
  }
}

void ListView::ComposeView() {
  SettleLate();
  ElementPaintContext context;
  if (!BeginElementPaint(this, context, std::nullopt, true) || context.graphics == nullptr) {
    return;
  }
  gfx::Graphics& g = *context.graphics;
  if (header_hidden == 0) {
    // The header is clipped one pixel short on the right and bottom and drawn shifted by the
    // horizontal offset.
    g.set_clip({header.x, header.y, header.width - 1, header.height - 1});
    DrawImageAt(g, &header_surface,
                {header.x + static_cast<float>(horizontal_offset), header.y, 0, 0}, false);
    // Everything else leaves the header as it is.
    g.set_clip(context.rect, gfx::CombineMode::exclusive_or);
  }
  // The background is drawn at the paint rectangle's origin, under the rows.
  DrawImageAt(g, &background_surface_, {context.rect.x, context.rect.y, 0, 0}, false);
  // Clipping to the view keeps the rows off the strips the scroll bars take when they show.
  g.set_clip(view);
  DrawImageAt(g, &rows_surface_, {body.x + static_cast<float>(horizontal_offset), body.y, 0, 0},
              false);
  g.reset_clip();
  EndElementPaint(this, context);
  // shown_view_ records the view just composed.
  shown_view_ = ViewNow();
}

// --- rows -----------------------------------------------------------------------------------

void ListView::PaintRow(int row, bool push) {
  SettleLate();
  // Rows outside the visible range, or without a rows surface, are only forgotten, never painted.
  if (!InVisibleRange(row) || !rows_graphics_) {
    ForgetRow(row);
    return;
  }
  // Painted under other conditions than the rest of the surface, the row leaves it a mixture.
  if (rows_picture_ && *rows_picture_ != PictureNow({first_visible, last_visible})) {
    ForgetRowsPicture();
  }
  ++rows_painted;
  gfx::Graphics& g = *rows_graphics_;
  const RectF r = lg::RowRect(Layout(), row);
  g.set_clip(r);
  // The row's rectangle is cleared to transparent first, so an invalid row leaves a blank strip.
  g.clear(0);
  if (Valid(row, std::nullopt)) PaintRowContent(g, row, r, push);
  g.reset_clip();
  // Only the part of the canvas the row shows in; nothing outside the view is touched.
  if (push) {
    // The row's rectangle moves from rows-surface to element coordinates by the body's origin
    // before it is cut to the view.
    PushViewArea(Intersection({r.x + body.x, r.y + body.y, r.width, r.height}, view));
  } else {
    // A row that is not pushed leaves the composed view out of date until the next ComposeView.
    shown_view_.reset();
  }
}

void ListView::PushViewArea(const RectF& area) {
  // The area reaches the window only when it was painted.
  if (PaintViewArea(area)) PushArea(area);
}

bool ListView::PaintViewArea(const RectF& area) {
  // An empty area, or a paint that cannot begin, paints and pushes nothing.
  if (area.width <= 0 || area.height <= 0) return false;
  ElementPaintContext context;
  if (!BeginElementPaint(this, context, area, false) || context.graphics == nullptr) return false;
  gfx::Graphics& g = *context.graphics;
  g.set_clip(area);
  g.clear(0);
  // Where ComposeView puts them, so the area matches the composed picture.
  DrawImageAt(g, &background_surface_, {0, 0, 0, 0}, false);
  DrawImageAt(g, &rows_surface_, {body.x + static_cast<float>(horizontal_offset), body.y, 0, 0},
              false);
  g.reset_clip();
  EndElementPaint(this, context);
  // Only a repaint of the whole view counts as the shown view.
  if (area == view) shown_view_ = ViewNow();
  return true;
}

void ListView::PushArea(const RectF& area) {
  // Nothing is sent while updates are off, the element is hidden or there is no host window; the
  // area moves into window coordinates by the element's origin.
  if (update_flag == 0 || visible == 0 || !host_window) return;
  RectF in_window{area.x + bounds.x, area.y + bounds.y, area.width, area.height};
  host_window.desktop->send_message(host_window.window, EXM_INVALIDATE, 0,
                                    reinterpret_cast<LPARAM>(&in_window));
}

Argb ListView::HostFill(int alpha) const {
  // An alpha of 51 is a fifth of full and 102 two fifths, giving the default hot and selected
  // fills; without a host the colour part is 0.
  return MakeArgb(host != nullptr ? host->background_colour : 0, alpha);
}

void ListView::PaintRowContent(gfx::Graphics& g, int row, const RectF& r, bool push) {
  ListRow& item = Row(row);
  Argb colour = item.text_colour;
  Argb fill = 0;
  // Hot and selected rows take their own fill and text colour when these are set; other states
  // keep the row's text colour and have no fill.
  if (item.state == kRowHot) {
    fill = hot_background != 0 ? hot_background : HostFill(51);
    if (hot_text_colour != 0) colour = hot_text_colour;
  } else if (item.state == kRowSelected) {
    fill = selected_background != 0 ? selected_background : HostFill(102);
    if (selected_text_colour != 0) colour = selected_text_colour;
  }
  const std::span<const ListCell> cells = RowCells(row);
  if (style == lg::kStyleReport) {
    // Report rows fill the whole row rectangle, while the other styles fill only the item's box in
    // PaintItem.
    g.clear(fill);
    PaintReportCells(g, item, cells, r, colour);
  } else {
    // Rows outlive their columns when every column is deleted.
    static const ListCell kNoCell;
    PaintItem(g, cells.empty() ? kNoCell : cells.front(), r, colour, fill);
  }
  // Grid lines stay inside the row, so repainting one row never darkens its neighbour's.
  g.set_clip(r);
  PaintGridLines(g, r);
  // The focus frame is drawn only on pushed repaints.
  if (push) PaintFocusFrame(g, row, r);
}

void ListView::PaintReportCells(gfx::Graphics& g, ListRow& item, std::span<const ListCell> cells,
                                const RectF& r, Argb colour) {
  // Cells start at the row's truncated left edge, and each advances by its column's width,
  // zero-width columns included.
  float x = std::trunc(r.x);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ListColumn& column = columns[c];
    const RectF cell{x, r.y, static_cast<float>(column.width), r.height};
    x += static_cast<float>(column.width);
    if (column.width <= 0) continue;
    RectF box = cell;
    // Only the first column carries the indent and the check box; the others are inset inside
    // their cell.
    if (c == 0) {
      box = FirstCellBox(item, r);
      if (check_boxes != 0) PaintCheckBox(g, item, box);
    } else {
      InflateRectF(1, 1, -3, -2, box);
    }
    const ListCell& data = cells[c];
    const gfx::Image* icon = IconOf(row_images, data.icon);
    const std::u16string text = AnsiToWide(VisiblePart(data.text, box.width));
    gfx::PreparedText& prepared = PrepareText(g, text, box);
    const ImageTextRects placed = LayoutImageAndText(icon, 4, box, SizeOf(prepared, text), 1, 0, 0);
    DrawImageAt(g, icon, placed.image, false);
    // An empty cell still draws its icon but no text.
    if (text.empty()) continue;
    string_format.alignment = AlignmentOf(column.alignment);
    DrawPrepared(g, prepared, placed.text, colour, string_format);
  }
}

gfx::PreparedText& ListView::PrepareText(const gfx::Graphics& g, std::u16string_view text,
                                         const RectF& box) {
  // Measured in the box, then drawn from the same layout where the cell's text goes.
  const gfx::Font* font = ListFont();
  // An empty cell measures nothing and draws nothing: no layout.
  if (!g.valid() || font == nullptr || text.empty()) {
    // no_text_ is reset to an empty preparation and returned by reference, so callers always have
    // something to measure.
    no_text_ = {};
    return no_text_;
  }
  bool laid_out = false;
  // prepared_texts_ keeps prepared layouts, and laid_out tells whether this call had to lay the
  // text out, which is what texts_measured counts.
  gfx::PreparedText& prepared =
      prepared_texts_.prepare(g, text, *font, box, string_format, &laid_out);
  if (laid_out) ++texts_measured;
  return prepared;
}

RectF ListView::FirstCellBox(const ListRow& item, const RectF& r) const {
  const float width = columns.empty() ? 0.0f : static_cast<float>(columns.front().width);
  RectF box{std::trunc(r.x), r.y, width, r.height};
  InflateRectF(1, 1, -3, -2, box);
  // Each indent level moves the box by one row icon's width: indent 2 with 16-pixel icons shifts
  // it 32 to the right and narrows it by as much.
  const auto indent = static_cast<float>(item.indent * IconWidthOf(row_images));
  box.x += indent;
  box.width -= indent;
  return box;
}

void ListView::StoreCheckBoxPlace(ListRow& item, const RectF& first_box) const {
  const RectF square = CheckBoxSquare(first_box);
  // The square is stored in host coordinates: its place in the row plus the element's origin and
  // the view's.
  item.check_x = static_cast<int>(square.x + bounds.x + view.x);
  item.check_y = static_cast<int>(square.y + bounds.y + view.y);
}

void ListView::PaintCheckBox(gfx::Graphics& g, ListRow& item, RectF& box) {
  // The source square in the strip starts at 34 for a checked box and at 0 otherwise.
  const RectF state{item.checked != 0 ? 34.0f : 0.0f, 0, kCheckBoxSide, kCheckBoxSide};
  DrawImageRect(g, CheckBoxPicture(g.scale()), CheckBoxSquare(box), state);
  StoreCheckBoxPlace(item, box);
  // The cell's icon and text start after 18 units of room for the box.
  box.x += kCheckBoxRoom;
  box.width -= kCheckBoxRoom;
}

void ListView::PaintItem(gfx::Graphics& g, const ListCell& first, const RectF& r, Argb colour,
                         Argb fill) {
  RectF box = r;
  // Only icon-grid items are inset; the box is then clipped and filled with the row's fill.
  if (style == lg::kStyleIconGrid) InflateRectF(1, 1, -2, -2, box);
  g.set_clip(box);
  g.clear(fill);
  const gfx::Image* icon = IconOf(row_images, first.icon);
  const std::u16string text = AnsiToWide(VisiblePart(first.text, box.width));
  gfx::PreparedText& prepared = PrepareText(g, text, box);
  const bool list = style == lg::kStyleList;
  const ImageTextRects placed = LayoutImageAndText(icon, arrangement, box, SizeOf(prepared, text),
                                                   list ? 2 : 0, list ? 0 : 3, 2);
  DrawImageAt(g, icon, placed.image, false);
  if (text.empty()) return;
  string_format.alignment = AlignmentOf(columns.front().alignment);
  RectF text_rect = placed.text;
  // The text starts 2 to the left of where the layout placed it and may use the box's full width.
  text_rect.x -= 2;
  text_rect.width = box.width;
  DrawPrepared(g, prepared, text_rect, colour, string_format);
}

void ListView::PaintGridLines(gfx::Graphics& g, const RectF& r) {
  // Bit 2 of grid_lines draws a vertical line at each column's right edge in report style, and bit
  // 1 draws a line along the row's bottom in every style but the icon grid.
  if (style == lg::kStyleReport && (grid_lines & 2) != 0) {
    float x = 0;
    for (const ListColumn& column : columns) {
      if (column.width < 1) continue;
      x += static_cast<float>(column.width);
      DrawLine(g, kListLineColour, x - 1, r.y, x - 1, r.y + r.height);
    }
  }
  if (style != lg::kStyleIconGrid && (grid_lines & 1) != 0) {
    DrawLine(g, kListLineColour, r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1);
  }
}

void ListView::PaintFocusFrame(gfx::Graphics& g, int row, const RectF& r) {
  // The frame is drawn only on the current row, while it is selected and the host's keyboard focus
  // is this list.
  if (host == nullptr || host->keyboard_focus_element != this || row != current_row ||
      Row(row).state != kRowSelected) {
    return;
  }
  RectF frame = r;
  if (style == lg::kStyleReport) {
    int sum = 0;
    // In report style the frame spans the sum of the column widths rather than the row's
    // rectangle.
    for (const ListColumn& column : columns) sum += column.width;
    frame.width = static_cast<float>(sum);
  }
  DrawBorder(g, frame, kBorderDashed);
  // Shown once, on the first repaint after the focus came by keyboard; a full paint would not
  // draw it, so a scroll must not move it.
  host->keyboard_focus_element = nullptr;
  // The rows picture is forgotten because the surface now holds a frame that a full paint would
  // not reproduce.
  ForgetRowsPicture();
}

}  // namespace directui
