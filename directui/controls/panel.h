#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "directui/core/base/rect_f.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/element/element.h"
#include "platform/gfx/font.h"
#include "platform/gfx/string_format.h"

namespace directui {

// Where a panel's title sits in its top edge.
inline constexpr int kTitleLeft = 0;
inline constexpr int kTitleCentre = 1;
inline constexpr int kTitleRight = 2;

// Panel::Create's options; each one not given takes the default noted.
struct PanelOptions {
  std::optional<std::string> title{};       // code page 936; empty
  std::optional<Argb> title_colour{};       // MakeArgb (0, 210)
  std::optional<std::string> font_name{};   // the family of DefaultFont
  std::optional<float> font_size{};         // 12 pixels
  std::optional<int> font_style{};          // 0 regular
  std::optional<int> text_effect{};         // 0 plain
  std::optional<Argb> glow_colour{};        // 0 = automatic
  std::optional<int> title_align{};         // kTitleLeft
  std::optional<Argb> background_colour{};  // 0 = none
  std::optional<Argb> frame_colour{};       // MakeArgb (0, 80)
  std::optional<int> rounded{};             // the frame style of the window's host
  std::optional<int> visible{};             // 1
};

// A framed area with a one-line title set into the top edge of its one-pixel frame, which is
// left open behind the title; square or rounded (corner 6), with an optional fill.
//
// Accessors given a value repaint the panel; called from another thread they run on the
// window's thread.
class Panel : public Element {
 public:
  Panel() = default;
  ~Panel() override = default;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  virtual void UpdateTextSize(Element* element);
  // The handle, or null when the parent has no host.
  virtual Element* Create(ElementParent parent, float x, float y, float width, float height,
                          const PanelOptions& options = {});
  virtual std::string SetText(std::optional<std::string> title = std::nullopt);
  virtual std::u16string SetTextWide(std::optional<std::u16string> title = std::nullopt);
  virtual Argb SetTextColour(std::optional<Argb> colour = std::nullopt);
  virtual Argb SetBackgroundColour(std::optional<Argb> colour = std::nullopt);
  virtual int SetTitleAlign(std::optional<int> alignment = std::nullopt);
  virtual Argb SetFrameColour(std::optional<Argb> colour = std::nullopt);
  virtual void Paint(Element* element);

  // The font the panel draws with: its own, else DefaultFont; null when there is neither.
  const platform::gfx::Font* CurrentFont() const;

  // --- fields -------------------------------------------------------------------------------
  std::u16string title{};
  int title_align = kTitleLeft;
  std::optional<platform::gfx::Font> own_font{};  // none: DefaultFont
  Argb title_colour = 0;
  std::unique_ptr<platform::gfx::StringFormat> string_format{};
  int text_effect = 0;
  Argb glow_colour = 0;
  Argb background_colour = 0;
  Argb frame_colour = 0;
  int rounded = 0;
  int title_width = 0;   // measured, rounded
  int title_height = 0;  // measured, rounded
};

// Where the frame and the title go in a panel's paint rectangle.
struct PanelGeometry {
  RectF frame{};  // its top edge runs through the middle of the title
  RectF title{};  // the gap in the frame; the text is drawn 5 pixels wider
};
PanelGeometry PanelLayout(const RectF& paint_rect, int title_width, int title_height,
                          int alignment);

}  // namespace directui
