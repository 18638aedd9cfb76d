/*
 * Builds and paints the default button face. LookForState turns a state from -1 to 3 into one row
 * of kLookTable, puts the host colour in place of each kHostColour entry and joins each colour
 * with its alpha through MakeArgb. PaintButtonFace then paints fill, gradient, outer border, inner
 * border and bottom line in that order. The rectangle helpers derive the content clip, the focus
 * rectangle and the pressed offset from the canvas.
 */
#include "directui/controls/button_look.h"

#include "directui/core/drawing/clip_region.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/round_rect.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

constexpr std::uint32_t kFaceGrey = 0xECECEC;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Stands for the host's background colour in the table.
constexpr std::uint32_t kHostColour = 0xFFFFFFFFu;

constexpr float kClipCorner = 4;
constexpr float kFaceCorner = 3;

struct LookEntry {
  std::uint32_t colour;  // red in the lowest byte, or kHostColour
  int alpha;
};

// One row per state, in the order -1 (disabled), 0 normal, 1 hot, 2 pressed, 3 focused; the
// columns are the ButtonLook fields in order.
constexpr std::array<std::array<LookEntry, 6>, 5> kLookTable{{
    {{{kWhite, 51}, {kHostColour, 51}, {kHostColour, 51}, {kBlack, 35}, {kWhite, 30}, {kBlack, 0}}},
    {{{kFaceGrey, 204},
      {kHostColour, 0},
      {kHostColour, 102},
      {kBlack, 80},
      {kWhite, 51},
      {kBlack, 25}}},
    {{{kFaceGrey, 204},
      {kHostColour, 21},
      {kHostColour, 153},
      {kBlack, 70},
      {kWhite, 51},
      {kBlack, 30}}},
    {{{kFaceGrey, 204},
      {kHostColour, 153},
      {kHostColour, 21},
      {kBlack, 70},
      {kWhite, 51},
      {kBlack, 10}}},
    {{{kFaceGrey, 204},
      {kHostColour, 51},
      {kHostColour, 153},
      {kBlack, 80},
      {kWhite, 61},
      {kBlack, 25}}},
}};

// The one inset used for both the inner border ring and ContentClipRect, so the two stay aligned.
RectF Shrunk(RectF rect) {
  InflateRectF(1, 1, -2, -2, rect);
  return rect;
}

}  // namespace

// The range -1 to 3 matches the five rows of kLookTable; LookForState depends on this check to
// keep its index in bounds.
bool HasLookFor(int state) {
  return state >= kStateDisabled && state <= kStateFocused;
}

std::optional<ButtonLook> LookForState(int state, std::uint32_t host_colour) {
  if (!HasLookFor(state)) return std::nullopt;
  // The row is the state plus one: pressed (2) reads row 3, disabled (-1) reads row 0.
  const auto& row = kLookTable[static_cast<std::size_t>(state - kStateDisabled)];
  const auto colour = [&](std::size_t column) {
    const LookEntry& entry = row[column];
    // Only the two gradient columns hold kHostColour in every row. For example, the hot state's
    // gradient_top is the host colour at alpha 21.
    return MakeArgb(entry.colour == kHostColour ? host_colour : entry.colour, entry.alpha);
  };
  return ButtonLook{colour(0), colour(1), colour(2), colour(3), colour(4), colour(5)};
}

void PaintButtonFace(gfx::Graphics& graphics, const RectF& canvas, const ButtonLook& look,
                     bool rounded) {
  const float w = canvas.width;
  const float h = canvas.height;
  // The face leaves out the canvas's last row.
  RectF face{0, 0, w, h - 1};
  if (rounded) {
    // The clip path has a corner of 4, wider than the face's 3. It is set before the fills so
    // those keep off the corner pixels.
    SetClipPath(graphics, RoundRectPath({0, 0, w, h}, kClipCorner, gfx::FillMode::alternate),
                gfx::CombineMode::replace);
  }
  FillRoundRect(graphics, face, kFaceCorner, look.face);
  FillGradientRect(graphics, face, look.gradient_top, look.gradient_bottom,
                   gfx::LinearGradientMode::vertical);
  if (rounded) {
    // The clip is cleared before the borders so they are not cut by the rounded path.
    graphics.reset_clip();
    DrawRoundRect(graphics, face, kFaceCorner, look.outer_border, gfx::DashStyle::solid);
    // The face is shrunk here and stays shrunk, so the bottom line below is placed from the inner
    // rectangle.
    face = Shrunk(face);
    DrawRoundRect(graphics, face, kFaceCorner, look.inner_border, gfx::DashStyle::solid);
  } else {
    // A colour above the named styles is itself the border's colour.
    DrawBorder(graphics, face, look.outer_border);
    face = Shrunk(face);
    DrawBorder(graphics, face, look.inner_border);
  }
  // The line runs from the shrunk face's x to its width, two units below its height.
  DrawLine(graphics, look.bottom_line, face.x, face.height + 2, face.width, face.height + 2);
}

RectF ContentClipRect(const RectF& canvas) {
  return Shrunk(canvas);
}

RectF FocusRect(const RectF& canvas) {
  RectF rect = canvas;
  // The inset takes one unit more off the height than off the width.
  InflateRectF(2, 2, -4, -5, rect);
  return rect;
}

RectF ContentRectForState(const RectF& rect, int state) {
  // Only the pressed state moves content, keeping the size: {10, 5, 60, 20} becomes {11, 6, 60,
  // 20}.
  if (state != kStatePressed) return rect;
  return {rect.x + 1, rect.y + 1, rect.width, rect.height};
}

}  // namespace directui
