/*
 * Maps a point in window coordinates to the edge or corner of a frameless window it would size,
 * giving the WMSZ code and the sizing cursor; a point clear of every band gets the empty zone with
 * code 0.
 */
#include "directui/core/input/sizing_zone.h"

#include "platform/os/messages.h"

namespace directui {

namespace os = platform::os;
using os::CursorShape;

namespace {

constexpr int kTopBand = 8;
constexpr int kLeftBand = 8;
// Corners reach further than the left and top side bands: at x 9 a point in the top band is the
// top-left corner, yet in the middle rows it is no edge at all.
constexpr int kCornerReach = 10;
constexpr int kFarBand = 10;  // right and bottom

SizingZone Zone(os::WPARAM code, CursorShape cursor) {
  return {static_cast<int>(code), cursor};
}

}  // namespace

SizingZone ClassifySizingZone(int x, int y, int width, int height) {
  // Whole pixels: the distances to the far edges need no tolerance.
  const bool near_right = width - x < kFarBand;
  // The top band is tested first, so its corners win; with width 200, x 195 gives 200 − 195 = 5 <
  // 10, so y 3 is the top-right corner, while x 190 gives 10 and is plain top.
  if (y < kTopBand) {
    if (x < kCornerReach) return Zone(os::WMSZ_TOPLEFT, CursorShape::size_nwse);
    if (near_right) return Zone(os::WMSZ_TOPRIGHT, CursorShape::size_nesw);
    return Zone(os::WMSZ_TOP, CursorShape::size_ns);
  }
  if (height - y < kFarBand) {
    if (x < kCornerReach) return Zone(os::WMSZ_BOTTOMLEFT, CursorShape::size_nesw);
    if (near_right) return Zone(os::WMSZ_BOTTOMRIGHT, CursorShape::size_nwse);
    return Zone(os::WMSZ_BOTTOM, CursorShape::size_ns);
  }
  if (x < kLeftBand) return Zone(os::WMSZ_LEFT, CursorShape::size_we);
  if (near_right) return Zone(os::WMSZ_RIGHT, CursorShape::size_we);
  return {};
}

}  // namespace directui
