/*
 * Implements Graphics over a cairo context created on the target bitmap's surface. The Graphics
 * holds its own reference to that surface and flushes it when destroyed. Every drawing call checks
 * its coordinates and then calls ready(), which replaces a context cairo has put into its error
 * state and puts the clip back. Shape calls then reset the matrix, antialiasing and operator in
 * begin_shapes, build a path, and set the source from a brush or pen. The clip is kept as a pixel
 * Region, and apply_clip turns it into cairo rectangles each time it changes or the context is
 * replaced.
 */
#include "platform/gfx/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/base/device_scale.h"
#include "platform/gfx/path_region.h"

namespace platform::gfx {

namespace {

// cairo takes each channel as a double from 0 to 1, with straight alpha, so nothing is
// premultiplied here.
void SetColour(cairo_t* cr, Argb c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                        AlphaOf(c) / 255.0);
}

// A linear gradient varies along one axis only, so only a flip along that axis matters: a
// horizontal gradient with tile_flip_y repeats without mirroring.
cairo_extend_t GradientExtend(const LinearGradientBrush& b) {
  if (b.wrap == WrapMode::clamp) return CAIRO_EXTEND_PAD;
  const bool flips =
      b.wrap == WrapMode::tile_flip_xy ||
      (b.mode == LinearGradientMode::horizontal && b.wrap == WrapMode::tile_flip_x) ||
      (b.mode == LinearGradientMode::vertical && b.wrap == WrapMode::tile_flip_y);
  return flips ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT;
}

void AddStop(cairo_pattern_t* p, double offset, Argb c) {
  cairo_pattern_add_color_stop_rgba(p, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0,
                                    BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

// Rounds halves upward, negatives included: 2.5 becomes 3 and -2.5 becomes -2.
int RoundEdge(float v) {
  return static_cast<int>(std::floor(v + 0.5f));
}

bool Smoothed(SmoothingMode m) {
  return m == SmoothingMode::anti_alias || m == SmoothingMode::high_quality;
}

// Every high-quality mode maps to cairo's GOOD filter. Default, bilinear and any value outside the
// switch fall through to BILINEAR.
cairo_filter_t FilterFor(InterpolationMode mode) {
  switch (mode) {
    case InterpolationMode::nearest_neighbor:
      return CAIRO_FILTER_NEAREST;
    case InterpolationMode::low_quality:
      return CAIRO_FILTER_FAST;
    case InterpolationMode::high_quality:
    case InterpolationMode::bicubic:
    case InterpolationMode::high_quality_bilinear:
    case InterpolationMode::high_quality_bicubic:
      return CAIRO_FILTER_GOOD;
    case InterpolationMode::default_mode:
    case InterpolationMode::bilinear:
      break;
  }
  return CAIRO_FILTER_BILINEAR;
}

bool Whole(float v) {
  return std::floor(v) == v;
}

}  // namespace

void Graphics::ContextRelease::operator()(cairo_t* cr) const {
  cairo_destroy(cr);
}
void Graphics::SurfaceRelease::operator()(cairo_surface_t* s) const {
  cairo_surface_destroy(s);
}

Graphics::Graphics(Bitmap& target) {
  if (target.empty()) return;
  cairo_t* cr = cairo_create(target.surface());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return;
  }
  // Holding a reference of its own keeps the pixels alive while the Graphics exists, and lets
  // ready() build a new context on them later.
  surface_.reset(cairo_surface_reference(target.surface()));
  context_.reset(cr);
  width_ = target.width();
  height_ = target.height();
  scale_ = target.scale();
}

Graphics::~Graphics() {
  // Flushing hands drawing cairo has queued on to the pixel buffer before anyone reads the
  // bitmap's pixels.
  if (surface_) cairo_surface_flush(surface_.get());
}

// A replacement context starts without a clip, so apply_clip restores the Region. The other
// settings are set afresh by each drawing call.
bool Graphics::ready() {
  if (!context_) return false;
  if (cairo_status(context_.get()) == CAIRO_STATUS_SUCCESS) return true;
  cairo_t* cr = cairo_create(surface_.get());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  context_.reset(cr);
  apply_clip();
  return true;
}

void Graphics::begin_shapes() {
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  // The half-pixel shift puts whole coordinates on pixel centres: a fill of (0, 0, 10, 10) spans
  // device 0.5 to 10.5.
  cairo_translate(cr, 0.5, 0.5);
  cairo_new_path(cr);
  cairo_set_antialias(cr, Smoothed(smoothing_) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // source_copy replaces the pixels, alpha included, rather than blending over them.
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
}

void Graphics::set_source(const Brush& brush) {
  cairo_t* cr = context_.get();
  if (const auto* solid = std::get_if<SolidBrush>(&brush)) {
    SetColour(cr, solid->colour);
    return;
  }
  const auto& g = std::get<LinearGradientBrush>(brush);
  // If the rectangle is unusable, or has no positive length along the gradient's direction, the
  // gradient falls back to its start colour instead of becoming a degenerate pattern.
  if (!IsSane(g.rect)) {
    SetColour(cr, g.from);
    return;
  }
  const bool vertical = g.mode == LinearGradientMode::vertical;
  const double length = vertical ? g.rect.height : g.rect.width;
  if (!(length > 0)) {
    SetColour(cr, g.from);
    return;
  }
  // The pattern's points are taken in the current user space, half-pixel shift included, so the
  // gradient lines up with the shapes.
  cairo_pattern_t* p =
      vertical ? cairo_pattern_create_linear(g.rect.x, g.rect.y, g.rect.x, g.rect.bottom())
               : cairo_pattern_create_linear(g.rect.x, g.rect.y, g.rect.right(), g.rect.y);
  AddStop(p, 0, g.from);
  AddStop(p, 1, g.to);
  cairo_pattern_set_extend(p, GradientExtend(g));
  cairo_set_source(cr, p);
  // cairo_set_source keeps its own reference, so the pattern stays alive after this release.
  cairo_pattern_destroy(p);
}

void Graphics::set_pen(const Pen& pen) {
  cairo_t* cr = context_.get();
  SetColour(cr, pen.colour);
  // A width of zero or less draws one pixel wide; larger widths are capped at kMaxCoordinate.
  const double w = pen.width > 0 ? std::min<double>(pen.width, kMaxCoordinate) : 1.0;
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // The patterns are in multiples of the line width: a dash pen 2 wide draws 6 on and 2 off.
  static constexpr double kDash[] = {3, 1};
  static constexpr double kDot[] = {1, 1};
  static constexpr double kDashDot[] = {3, 1, 1, 1};
  static constexpr double kDashDotDot[] = {3, 1, 1, 1, 1, 1};
  std::span<const double> pattern;
  switch (pen.dash) {
    case DashStyle::solid:
      break;
    case DashStyle::dash:
      pattern = kDash;
      break;
    case DashStyle::dot:
      pattern = kDot;
      break;
    case DashStyle::dash_dot:
      pattern = kDashDot;
      break;
    case DashStyle::dash_dot_dot:
      pattern = kDashDotDot;
      break;
  }
  // Six slots hold the longest pattern. Solid leaves the pattern empty, and a count of 0 turns
  // dashing off.
  double scaled[6];
  for (std::size_t i = 0; i < pattern.size(); ++i) scaled[i] = pattern[i] * w;
  cairo_set_dash(cr, scaled, static_cast<int>(pattern.size()), 0);
}

void Graphics::clear(Argb colour) {
  if (!ready()) return;
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  // SOURCE writes the colour as given, so a transparent colour erases; the clip still limits the
  // paint.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColour(cr, colour);
  cairo_paint(cr);
}

void Graphics::fill_rectangle(const Brush& brush, const RectF& r) {
  // A fill needs a positive width and height, while draw_rectangle accepts zero, so a zero-width
  // rectangle strokes as a line.
  if (!IsSane(r) || r.empty() || !ready()) return;
  begin_shapes();
  cairo_rectangle(context_.get(), r.x, r.y, r.width, r.height);
  set_source(brush);
  cairo_fill(context_.get());
}

void Graphics::draw_rectangle(const Pen& pen, const RectF& r) {
  if (!IsSane(r) || r.width < 0 || r.height < 0 || !ready()) return;
  begin_shapes();
  cairo_rectangle(context_.get(), r.x, r.y, r.width, r.height);
  set_pen(pen);
  cairo_stroke(context_.get());
}

void Graphics::draw_line(const Pen& pen, PointF from, PointF to) {
  if (!IsSane(from) || !IsSane(to) || !ready()) return;
  begin_shapes();
  cairo_move_to(context_.get(), from.x, from.y);
  cairo_line_to(context_.get(), to.x, to.y);
  set_pen(pen);
  cairo_stroke(context_.get());
}

void Graphics::fill_polygon(const Brush& brush, std::span<const PointF> points, FillMode mode) {
  // Going through Path puts polygons under the same sanity checks and fill rule as other paths.
  Path path(mode);
  path.add_polygon(points);
  fill_path(brush, path);
}

void Graphics::draw_polygon(const Pen& pen, std::span<const PointF> points) {
  Path path;
  path.add_polygon(points);
  draw_path(pen, path);
}

void Graphics::fill_path(const Brush& brush, const Path& path) {
  if (path.empty() || !path.sane() || !ready()) return;
  begin_shapes();
  // alternate maps to even-odd; any other mode fills by winding.
  cairo_set_fill_rule(context_.get(), path.fill_mode() == FillMode::alternate
                                          ? CAIRO_FILL_RULE_EVEN_ODD
                                          : CAIRO_FILL_RULE_WINDING);
  path.append_to(context_.get());
  set_source(brush);
  cairo_fill(context_.get());
}

void Graphics::draw_path(const Pen& pen, const Path& path) {
  if (path.empty() || !path.sane() || !ready()) return;
  begin_shapes();
  path.append_to(context_.get());
  set_pen(pen);
  cairo_stroke(context_.get());
}

void Graphics::draw_image(const Bitmap& image, const RectF& destination) {
  draw_image(image, destination,
             {0, 0, static_cast<float>(image.width()), static_cast<float>(image.height())});
}

void Graphics::draw_image(const Bitmap& image, const RectF& destination, const RectF& source,
                          const std::optional<ImageAttributes>& attributes) {
  if (image.empty() || !IsSane(destination) || !IsSane(source) || destination.empty() ||
      source.empty() || !ready()) {
    return;
  }
  // Alpha is clamped to the range 0 to 1, and an image with alpha 0 is not drawn at all.
  const double alpha = attributes ? std::clamp(attributes->alpha_scale, 0.0f, 1.0f) : 1.0;
  if (alpha <= 0) return;
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
  // A whole-pixel source area inside the image becomes its own surface, so that stretching
  // repeats its edge pixels rather than fading out or reaching past the area.
  const bool whole_area = Whole(source.x) && Whole(source.y) && Whole(source.width) &&
                          Whole(source.height) && source.x >= 0 && source.y >= 0 &&
                          source.right() <= image.width() && source.bottom() <= image.height();
  // Coordinates on the sub-surface start at the area's corner, which is why the matrix offset
  // below leaves out source.x and source.y when sub is used.
  cairo_surface_t* sub = whole_area
                             ? cairo_surface_create_for_rectangle(
                                   image.surface(), source.x, source.y, source.width, source.height)
                             : nullptr;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub ? sub : image.surface());
  // The matrix maps user space to image space. A destination of (10, 10, 200, 100) from a source
  // of (0, 0, 100, 50) gives sx = sy = 0.5 and offsets of -5, so user x 10 reads image x 0.
  const double sx = source.width / destination.width;
  const double sy = source.height / destination.height;
  cairo_matrix_t m;
  cairo_matrix_init(&m, sx, 0, 0, sy, (sub ? 0.0 : source.x) - destination.x * sx,
                    (sub ? 0.0 : source.y) - destination.y * sy);
  cairo_pattern_set_matrix(pattern, &m);
  // A one-to-one copy on whole coordinates uses NEAREST so that no pixel is blurred with its
  // neighbours.
  const bool one_to_one =
      sx == 1 && sy == 1 && Whole(destination.x) && Whole(destination.y) && image.scale() == scale_;
  // A picture drawn for more pixels than this bitmap has a unit is made smaller with care.
  const bool denser = image.scale() > scale_ && interpolation_ == InterpolationMode::default_mode;
  cairo_pattern_set_filter(pattern, one_to_one ? CAIRO_FILTER_NEAREST
                                    : denser   ? CAIRO_FILTER_GOOD
                                               : FilterFor(interpolation_));
  // PAD repeats the sub-area's edge pixels when it is scaled; NONE leaves everything outside the
  // image transparent.
  cairo_pattern_set_extend(pattern, sub && !one_to_one ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_set_source(cr, pattern);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
  // Partial alpha is clipped to the destination and painted with alpha. Save and restore then drop
  // that temporary clip and leave the Region clip in place.
  if (alpha >= 1.0) {
    cairo_fill(cr);
  } else {
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
  cairo_pattern_destroy(pattern);
  // The pattern is released before sub, and both are released after the draw.
  if (sub) cairo_surface_destroy(sub);
}

void Graphics::combine_clip(const Region& region, CombineMode mode) {
  if (!ready()) return;
  if (mode == CombineMode::replace) {
    clip_ = region;
  } else {
    // With no clip, the whole bitmap stands in as the current clip, so intersecting with a
    // rectangle gives that rectangle's part inside the bitmap.
    const Region current = clip_ ? *clip_ : Region::from_rect({0, 0, width_, height_});
    clip_ = current.combine(region, mode);
  }
  apply_clip();
}

void Graphics::set_clip(const RectF& r, CombineMode mode) {
  if (!IsSane(r)) return;
  // Each edge is rounded on its own: (1.4, 2.5, 10, 10) becomes left 1, top 3, right 11, bottom
  // 13.
  const Rect pixels{RoundEdge(r.x), RoundEdge(r.y), RoundEdge(r.right()), RoundEdge(r.bottom())};
  combine_clip(Region::from_rect(pixels), mode);
}

void Graphics::set_clip(const Path& path, CombineMode mode) {
  if (!path.sane()) return;
  // The path is turned into a pixel Region limited to the bitmap.
  combine_clip(RegionFromPath(path, {0, 0, width_, height_}), mode);
}

void Graphics::set_clip(const Region& region, CombineMode mode) {
  combine_clip(region, mode);
}

// No ready() check is made here; apply_clip returns at once when there is no context.
void Graphics::reset_clip() {
  clip_.reset();
  apply_clip();
}

void Graphics::apply_clip() {
  if (!context_) return;
  cairo_t* cr = context_.get();
  cairo_reset_clip(cr);
  if (!clip_) return;
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  // Each edge on a whole device pixel: at a scale such as 1.5 a unit edge falls inside a pixel,
  // and a clip that covered part of it would blend what is drawn with what was there before, so
  // a part painted alone would differ from the same part painted with its neighbours. Edges
  // round alike, so clips that touch in units share no pixel and leave none out.
  const auto edge = [this](int units) {
    return scale_ == 1.0 ? units : platform::ToDevice(units, scale_) / scale_;
  };
  for (const Rect& r : clip_->rects()) {
    const double left = edge(r.left);
    const double top = edge(r.top);
    cairo_rectangle(cr, left, top, edge(r.right) - left, edge(r.bottom) - top);
  }
  // An empty region adds no rectangles, so a zero-size one is added and the clip then shuts out
  // every pixel.
  if (clip_->empty()) cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
}

RectF Graphics::visible_clip_bounds() const {
  Rect b{0, 0, width_, height_};
  // Intersecting with the bitmap keeps the bounds within it, even when the clip reaches past its
  // edges.
  if (clip_) b = clip_->combine(Region::from_rect(b), CombineMode::intersect).bounds();
  return {static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.width()),
          static_cast<float>(b.height())};
}

}  // namespace platform::gfx
