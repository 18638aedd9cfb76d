#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "directui/core/base/image_ptr.h"
#include "directui/core/base/rect_f.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/element/element.h"
#include "platform/os/geometry.h"
#include "platform/os/icon.h"

namespace directui {

// How a picture places its image.
inline constexpr int kPlaceNatural = 0;    // its own size at the top-left corner
inline constexpr int kPlaceStretched = 1;  // stretched to the element
inline constexpr int kPlaceCentred = 2;    // its own size, centred
inline constexpr int kPlaceNineGrid = 3;   // cut along the nine-grid centre

// Picture::Create's options; each one not given takes the default noted.
struct PictureOptions {
  std::optional<int> playing{};                          // 0
  std::optional<Argb> background_colour{};               // 0 = none
  std::optional<int> fix_zero_delays{};                  // 0
  std::optional<int> placement{};                        // kPlaceStretched
  std::optional<platform::os::Rect> nine_grid_centre{};  // all zero
  std::optional<std::uint32_t> border{};                 // 0 = none
  std::optional<int> visible{};                          // 1
  // A still image drawn again at 2 pixels a unit: shown instead on a screen of 1.5 or more.
  std::span<const std::uint8_t> image_at_two{};  // none
};

// Picture::CreateFromIcon's options.
struct IconPictureOptions {
  std::optional<Argb> background_colour{};  // 0 = none
  std::optional<int> placement{};           // kPlaceStretched
  std::optional<std::uint32_t> border{};    // 0 = none
  std::optional<int> visible{};             // 1
};

// An image in an element: an encoded picture (PNG, JPEG, GIF; an animated GIF plays its frames
// at their own delays on the element's timer) or an icon, over an optional background colour,
// placed in one of four ways, with an optional border. The image can be swapped with an element
// transition. The decoded image is kept for the picture's life: frames are selected, never
// decoded again.
//
// Accessors given a value repaint the picture; called from another thread they run on the
// window's thread.
class Picture : public Element {
 public:
  Picture() = default;
  ~Picture() override = default;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  // The handle, or null when the parent has no host. Bytes that do not decode give a picture
  // without an image: it draws only its background colour and border.
  virtual Element* Create(ElementParent parent, float x, float y, float width, float height,
                          std::span<const std::uint8_t> image_bytes,
                          const PictureOptions& options = {});
  virtual Element* CreateFromIcon(ElementParent parent, float x, float y, float width, float height,
                                  const platform::os::Icon* icon,
                                  const IconPictureOptions& options = {});
  // Given a value: from frame 1 again. Answers whether it plays.
  virtual int SetPlaying(std::optional<int> playing = std::nullopt);
  // Given bytes: stores and shows them, as a transition of `steps` steps `interval_ms` apart when
  // a kind is given; with repaint 0 the image is stored without being drawn. Answers a copy of
  // the stored bytes.
  virtual std::vector<std::uint8_t> SetImage(
      std::optional<std::span<const std::uint8_t>> image_bytes = std::nullopt,
      std::optional<int> transition_kind = std::nullopt, int steps = 5, int interval_ms = 60,
      int repaint = 1);
  virtual Argb SetBackgroundColour(std::optional<Argb> colour = std::nullopt);
  virtual void Paint(Element* element);

  // --- fields -------------------------------------------------------------------------------
  std::vector<std::uint8_t> image_bytes{};
  ImagePtr image{};
  int playing = 0;
  std::uint32_t border = 0;
  int current_frame = 0;  // 1-based frame to show next; 0 = no image
  int frame_count = 0;    // 1 for a still image
  Argb background_colour = 0;
  std::vector<std::int32_t> frame_delays{};  // hundredths of a second
  int placement = kPlaceStretched;
  int fix_zero_delays = 0;
  platform::os::Rect nine_grid_centre{};
  int image_transition = -1;  // the kind of the image change painting now; -1 none

 private:
  // Replaces the image by the decoded bytes, its frames and delays.
  void Load(std::span<const std::uint8_t> bytes);
  // Shows the denser drawing of a still image instead when a screen of `scale` is dense enough
  // for it.
  void PreferDenser(std::span<const std::uint8_t> at_two, double scale);
  void FixZeroDelays();
  void StopTimer();
  void DrawImage(platform::gfx::Graphics& graphics, const RectF& r);
  // After a paint: the next frame, and the timer armed for as long as this one stays.
  void ScheduleNextFrame();
  int DelayOf(int frame) const;
  Element* Init(ElementParent parent, const RectF& rect, std::optional<int> visible);
};

}  // namespace directui
