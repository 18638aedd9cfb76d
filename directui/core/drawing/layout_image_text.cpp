/*
 * Computes where an image and a caption go inside a box for each ImageTextLayout.
 * LayoutImageAndText gathers the sizes, box, offsets and gap into one Inputs. One helper per
 * layout then returns the text and image rectangles. The Inputs methods supply the shared centring
 * arithmetic, and every position is truncated toward zero.
 */
#include "directui/core/drawing/layout_image_text.h"

#include <cmath>

namespace directui {

namespace {

// The offsets are added to every position. Only positions are truncated, never sizes.
struct Inputs {
  float iw, ih;  // image
  float tw, th;  // measured text
  RectF box;
  float ox, oy, gap;

  // For example, box x 10, box width 100, width 31 and offset 0 give trunc(10 + 34.5) = 44.
  float centred_x(float width) const { return std::trunc(ox + box.x + (box.width - width) / 2); }
  float centred_y(float height) const { return std::trunc(oy + box.y + (box.height - height) / 2); }
  // Left edge of an image and a text side by side, centred as one group.
  float group_x() const { return std::trunc(ox + box.x + (box.width - (iw + gap + tw)) / 2); }
};

ImageTextRects ImageLeft(const Inputs& in) {
  const float ix = in.group_x();
  // The text starts right after the image and gap. Its rectangle is 2 taller than the text, so it
  // is centred with that height.
  return {{std::trunc(ix + in.iw + in.gap), in.centred_y(in.th + 2), in.tw + 2, in.th + 2},
          {ix, in.centred_y(in.ih), in.iw, in.ih}};
}

ImageTextRects ImageRight(const Inputs& in) {
  const float tx = in.group_x();
  return {{tx, in.centred_y(in.th + 2), in.tw + 2, in.th + 2},
          {std::trunc(tx + in.tw + in.gap), in.centred_y(in.ih), in.iw, in.ih}};
}

ImageTextRects ImageAbove(const Inputs& in) {
  // The column of image, gap and text is centred as a whole. Box y 0 and height 100 with image 20,
  // gap 4 and text 16 give an image at 30 and text at 54.
  const float iy = std::trunc(in.oy + in.box.y + (in.box.height - in.ih - in.gap - in.th) / 2);
  return {{in.centred_x(in.tw + 2), std::trunc(iy + in.ih + in.gap), in.tw + 2, in.th + 2},
          {in.centred_x(in.iw), iy, in.iw, in.ih}};
}

ImageTextRects Overlaid(const Inputs& in) {
  return {{in.centred_x(in.tw + 2), in.centred_y(in.th + 2), in.tw + 2, in.th + 2},
          {in.centred_x(in.iw), in.centred_y(in.ih), in.iw, in.ih}};
}

// The text takes what the image, the gap and the offset leave of the box's width.
float RemainingWidth(const Inputs& in) {
  // The offset is taken off the width, so the text still ends at about the box's right edge. In a
  // narrow box the width can be negative.
  return in.box.width - in.iw - in.gap - in.ox;
}

ImageTextRects ImageAtLeftEdge(const Inputs& in) {
  const float ix = std::trunc(in.ox + in.box.x);
  return {{std::trunc(ix + in.iw + in.gap), in.centred_y(in.th + 2), RemainingWidth(in), in.th + 2},
          {ix, in.centred_y(in.ih), in.iw, in.ih}};
}

ImageTextRects TextAtLeftEdge(const Inputs& in) {
  const float tx = std::trunc(in.ox + in.box.x);
  const float tw = RemainingWidth(in);
  // Here tx + tw + gap works out to box.x + box.width - iw, so the image's right edge lands on the
  // box's right edge before truncation.
  return {{tx, in.centred_y(in.th + 2), tw, in.th + 2},
          {std::trunc(tx + tw + in.gap), in.centred_y(in.ih), in.iw, in.ih}};
}

ImageTextRects ImageAtTop(const Inputs& in) {
  const float iy = std::trunc(in.oy + in.box.y);
  // Unlike the other layouts, the text rectangle is 5 wider than the text. The image is pinned to
  // the box's top plus the offset instead of centred.
  return {{in.centred_x(in.tw + 5), std::trunc(iy + in.ih + in.gap), in.tw + 5, in.th + 2},
          {in.centred_x(in.iw), iy, in.iw, in.ih}};
}

}  // namespace

ImageTextRects LayoutImageAndText(const platform::gfx::Image* image, int layout, const RectF& box,
                                  const RectF& text_size, int offset_x, int offset_y, int gap) {
  const bool has_image = image != nullptr;
  const Inputs in{has_image ? static_cast<float>(image->width()) : 0.0f,
                  has_image ? static_cast<float>(image->height()) : 0.0f,
                  text_size.width,
                  text_size.height,
                  box,
                  static_cast<float>(offset_x),
                  static_cast<float>(offset_y),
                  static_cast<float>(gap)};
  // A number outside the enum matches no case and falls to the empty result below.
  switch (static_cast<ImageTextLayout>(layout)) {
    case ImageTextLayout::image_left:
      return ImageLeft(in);
    case ImageTextLayout::image_right:
      return ImageRight(in);
    case ImageTextLayout::image_above:
      return ImageAbove(in);
    case ImageTextLayout::overlaid:
      return Overlaid(in);
    case ImageTextLayout::image_at_left_edge:
      return ImageAtLeftEdge(in);
    case ImageTextLayout::text_at_left_edge:
      return TextAtLeftEdge(in);
    case ImageTextLayout::image_at_top:
      return ImageAtTop(in);
  }
  return {};
}

}  // namespace directui
