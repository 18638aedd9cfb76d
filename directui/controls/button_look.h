#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "directui/core/base/rect_f.h"
#include "directui/core/drawing/colour.h"
#include "platform/gfx/graphics.h"

namespace directui {

// The visual states a text element draws.
inline constexpr int kStateDisabled = -1;
inline constexpr int kStateNormal = 0;
inline constexpr int kStateHot = 1;
inline constexpr int kStatePressed = 2;
inline constexpr int kStateFocused = 3;

// Whether there is a look for the state (-1 to 3).
bool HasLookFor(int state);

// The six colours of a state's default face, in the order they are painted.
struct ButtonLook {
  Argb face = 0;             // fill under the gradient
  Argb gradient_top = 0;     // tinted with the host's colour
  Argb gradient_bottom = 0;  // tinted with the host's colour
  Argb outer_border = 0;
  Argb inner_border = 0;
  Argb bottom_line = 0;
  friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// The look of a state on a host whose background colour is `host_colour` (red in the lowest
// byte); none for a state without one.
std::optional<ButtonLook> LookForState(int state, std::uint32_t host_colour);

// Paints the face, gradient, borders and bottom line on a canvas of the rectangle's size
// (the rectangle is the whole canvas, at 0, 0). Rounded corners leave the corner pixels
// untouched; square ones draw them.
void PaintButtonFace(platform::gfx::Graphics& graphics, const RectF& canvas, const ButtonLook& look,
                     bool rounded);

// The area the caption and image are laid out and clipped in: the canvas less one pixel round.
RectF ContentClipRect(const RectF& canvas);

// The dashed keyboard-focus rectangle.
RectF FocusRect(const RectF& canvas);

// Where a state draws what was laid out at `rect`: a pressed face pushes its content one
// pixel right and down.
RectF ContentRectForState(const RectF& rect, int state);

}  // namespace directui
