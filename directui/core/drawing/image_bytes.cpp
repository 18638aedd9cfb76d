/*
 * Turns encoded picture bytes into images, and draws and measures them. LoadImageFromBytes decodes
 * through Decode. It then either keeps the decoded image with its frames, or redraws it with
 * ArgbCopy into a new still bitmap at the chosen scale. NearestPicture picks which of two byte
 * sets suits a screen.
 */
#include "directui/core/drawing/image_bytes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/base/device_scale.h"

namespace directui {
namespace {

using platform::gfx::Bitmap;
using platform::gfx::Graphics;
using platform::gfx::Image;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47,
                                                       0x0D, 0x0A, 0x1A, 0x0A};

// With a signature wanted, a new buffer is built with it first, and the caller's bytes are left as
// they are.
std::optional<Image> Decode(std::span<const std::uint8_t> bytes, bool add_signature) {
  if (!add_signature) return Image::decode(bytes);
  std::vector<std::uint8_t> signed_bytes;
  signed_bytes.reserve(kPngSignature.size() + bytes.size());
  signed_bytes.insert(signed_bytes.end(), kPngSignature.begin(), kPngSignature.end());
  signed_bytes.insert(signed_bytes.end(), bytes.begin(), bytes.end());
  return Image::decode(signed_bytes);
}

// A fresh bitmap of the picture's size (in units at the scale) with the picture drawn into it.
std::optional<Image> ArgbCopy(const Image& decoded, double scale) {
  // At scale 1 the picture's own size is kept and SizeToUnits is not called.
  const int width = scale == 1.0 ? decoded.width() : platform::SizeToUnits(decoded.width(), scale);
  const int height =
      scale == 1.0 ? decoded.height() : platform::SizeToUnits(decoded.height(), scale);
  Bitmap copy = Bitmap::create(width, height, scale);
  // A bitmap that cannot be made, or a canvas that cannot be opened on it, gives no image.
  if (copy.empty()) return std::nullopt;
  {
    // The Graphics lives in its own block, so it is gone before the bitmap is moved into the still
    // image.
    Graphics graphics(copy);
    if (!graphics.valid()) return std::nullopt;
    graphics.draw_image(decoded.bitmap(),
                        RectF{0, 0, static_cast<float>(width), static_cast<float>(height)});
  }
  return Image::still(std::move(copy));
}

}  // namespace

ImagePtr LoadImageFromBytes(std::span<const std::uint8_t> bytes, ImageLoadOptions options) {
  if (bytes.empty()) return nullptr;
  std::optional<Image> decoded = Decode(bytes, options.add_signature);
  if (!decoded) return nullptr;
  if (options.keep_stream) return std::make_unique<Image>(std::move(*decoded));
  // Scales outside 1 to 4 count as 1: 1.5 is kept, while 0.5 or 5 becomes 1.
  const double scale = options.scale >= 1.0 && options.scale <= 4.0 ? options.scale : 1.0;
  std::optional<Image> copy = ArgbCopy(*decoded, scale);
  return copy ? std::make_unique<Image>(std::move(*copy)) : nullptr;
}

ScaledPictureBytes NearestPicture(std::span<const std::uint8_t> at_one,
                                  std::span<const std::uint8_t> at_two, double scale) {
  // From 1.5 on the picture at 2 is nearer (or as near, and then its details are kept when it
  // is made smaller rather than lost when the other is made larger).
  if (scale >= 1.5 && !at_two.empty()) return {at_two, 2.0};
  // Scale 1.25 lands here. So does any scale when there are no bytes at 2.
  return {at_one, 1.0};
}

void FreeStreamImage(ImagePtr& image) {
  image.reset();
}

int GetImageWidth(const Image* image) {
  return image != nullptr ? image->width() : 0;
}

int GetImageHeight(const Image* image) {
  return image != nullptr ? image->height() : 0;
}

void DrawImageRect(Graphics& graphics, const Image* image, const RectF& destination,
                   std::optional<RectF> source,
                   const std::optional<platform::gfx::ImageAttributes>& attributes) {
  if (image == nullptr) return;
  // Without a source, the whole image, from its corner at full size, is the source.
  const RectF from = source.value_or(
      RectF{0, 0, static_cast<float>(image->width()), static_cast<float>(image->height())});
  graphics.draw_image(image->bitmap(), destination, from, attributes);
}

}  // namespace directui
