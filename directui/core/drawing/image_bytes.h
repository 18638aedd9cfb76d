#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "directui/core/base/image_ptr.h"
#include "directui/core/base/rect_f.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/image.h"

namespace directui {

struct ImageLoadOptions {
  // The bytes are PNG data stored without the 8-byte signature: put it back before decoding.
  bool add_signature = false;
  // Hand back the decoded image as it is, every frame of an animation kept and selectable (what
  // a playing picture needs). Otherwise the result is a 32-bit ARGB copy of the picture.
  bool keep_stream = false;
  // Pixels a unit the picture was drawn at (a picture for high-density screens has 2): the
  // copy measures its pixels divided by it, so it takes the place of the picture at 1.
  double scale = 1.0;
};

// Of a picture drawn at 1 and at 2 pixels a unit, the one nearest a screen of `scale`.
struct ScaledPictureBytes {
  std::span<const std::uint8_t> bytes;
  double scale = 1.0;
};
ScaledPictureBytes NearestPicture(std::span<const std::uint8_t> at_one,
                                  std::span<const std::uint8_t> at_two, double scale);

// Decodes a PNG, JPEG or GIF picture. Null for empty bytes (nothing is allocated then) and for
// bytes that do not decode.
ImagePtr LoadImageFromBytes(std::span<const std::uint8_t> bytes, ImageLoadOptions options = {});

// Disposes of what a stream-keeping load returned and leaves the holder empty. The decoder reads
// every frame at once, so no memory or stream stays behind the image.
void FreeStreamImage(ImagePtr& image);

// Pixels; 0 without an image.
int GetImageWidth(const platform::gfx::Image* image);
int GetImageHeight(const platform::gfx::Image* image);

// Draws the image's active frame, or the source area of it, into the destination, scaled.
// Without a source the whole image is drawn. Nothing without an image.
void DrawImageRect(platform::gfx::Graphics& graphics, const platform::gfx::Image* image,
                   const RectF& destination, std::optional<RectF> source = std::nullopt,
                   const std::optional<platform::gfx::ImageAttributes>& attributes = std::nullopt);

}  // namespace directui
