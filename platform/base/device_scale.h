#pragma once

#include <cmath>

#include "platform/base/geometry.h"

namespace platform {

// Layout units ↔ device pixels at a scale factor (device pixels per unit, 1 or more). Edges and
// sizes round to the nearest pixel, so a w-unit wide bitmap and a w-unit wide window are the
// same number of pixels wide wherever they start.
inline int ToDevice(int units, double scale) {
  return static_cast<int>(std::lround(units * scale));
}

// Each edge to its nearest pixel edge: areas that touch in units touch in pixels.
inline Rect ToDevice(const Rect& r, double scale) {
  return {ToDevice(r.left, scale), ToDevice(r.top, scale), ToDevice(r.right, scale),
          ToDevice(r.bottom, scale)};
}

// A window's bounds: its origin to the nearest pixel and its size as a bitmap of that many
// units has it, so what is drawn for the window covers it exactly.
inline Rect ToDeviceBounds(const Rect& r, double scale) {
  const int left = ToDevice(r.left, scale);
  const int top = ToDevice(r.top, scale);
  return {left, top, left + ToDevice(r.right - r.left, scale),
          top + ToDevice(r.bottom - r.top, scale)};
}

inline Point ToDevice(Point p, double scale) {
  return {ToDevice(p.x, scale), ToDevice(p.y, scale)};
}

// The unit a device pixel lies in.
inline int ToUnits(int pixels, double scale) {
  return static_cast<int>(std::floor(pixels / scale + 1e-9));
}

inline Point ToUnits(Point p, double scale) {
  return {ToUnits(p.x, scale), ToUnits(p.y, scale)};
}

// The size in units of something `pixels` wide that ToDevice made.
inline int SizeToUnits(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels / scale));
}

// Every unit the device rectangle touches.
inline Rect ToUnitsCovering(const Rect& r, double scale) {
  return {ToUnits(r.left, scale), ToUnits(r.top, scale),
          static_cast<int>(std::ceil(r.right / scale - 1e-9)),
          static_cast<int>(std::ceil(r.bottom / scale - 1e-9))};
}

}  // namespace platform
