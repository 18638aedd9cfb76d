#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "directui/controls/button_look.h"
#include "directui/core/base/rect_f.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/element/element.h"
#include "directui/core/element/element_paint.h"
#include "platform/gfx/font.h"
#include "platform/gfx/string_format.h"

namespace directui {

// What Create is given besides the parent, the bounds and the caption. A field left out takes
// the default written beside it; a given 0 is not the same as one left out.
struct TextElementOptions {
  std::optional<Argb> text_colour{};       // MakeArgb(0, 210): black at 210
  std::optional<std::string> font_name{};  // the family of DefaultFont (code page 936)
  std::optional<float> font_size{};        // 12 pixels
  std::optional<int> font_style{};         // 0: regular
  int text_effect = 0;                     // kTextEffectNone, kTextEffectGlow, ...
  Argb glow_colour = 0;                    // 0: chosen from the text colour
  std::optional<int> rounded{};            // the frame style of the parent's host
  int visible = 1;
};

// A captioned, clickable surface: caption with a keyboard mnemonic ("&S"), font, text colour
// and effect, an optional image beside the caption, and the visual states normal, hot,
// pressed, focused and disabled, cross-faded when the mouse comes and goes. Classes derive from
// it and answer its three hooks.
//
// Its operations run on the thread of the host window, as every element operation does; other
// threads go through RunOnWindowThread.
class TextElement : public Element {
 public:
  TextElement() = default;
  // Takes the element's mnemonic out of its host, which would otherwise keep its address.
  ~TextElement() override;

  // Answers -1 for every message, after OnMessage has had its say.
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  // Makes the element (kind 2, focusable, 60 ms transitions) and answers its handle; null when
  // the parent is not a host window or an element of one. A created element stays as it is.
  Element* Create(ElementParent parent, int x, int y, int width, int height,
                  std::string_view caption, const TextElementOptions& options = {});
  // The caption in code page 936 / UTF-16; a different one is stored, its mnemonic registered
  // and the element repainted.
  std::string SetCaption(std::optional<std::string_view> text = std::nullopt);
  std::u16string SetCaptionWide(std::optional<std::u16string_view> text = std::nullopt);
  Argb SetTextColour(std::optional<Argb> colour = std::nullopt);
  int SetTextEffect(std::optional<int> effect = std::nullopt);
  // Each makes a new font from the current one with one property changed, and answers it: the
  // family name (code page 936), the style bits, the size in pixels. A font that cannot be
  // made leaves the element without one; it then draws no text.
  std::string SetFontName(std::optional<std::string_view> face = std::nullopt);
  int SetFontStyle(std::optional<int> style = std::nullopt);
  float SetFontSize(std::optional<float> size_px = std::nullopt);
  // Takes the font (a null one leaves the element without a font); answers the font in use.
  const platform::gfx::Font* SetFont(
      std::optional<std::unique_ptr<platform::gfx::Font>> font = std::nullopt);
  // Takes the format; answers the format in use.
  const platform::gfx::StringFormat* SetStringFormat(
      std::optional<std::unique_ptr<platform::gfx::StringFormat>> format = std::nullopt);
  Argb SetGlowColour(std::optional<Argb> colour = std::nullopt);
  int SetRounded(std::optional<int> rounded = std::nullopt);
  int SetAutoTextColour(std::optional<int> automatic = std::nullopt);
  // Encoded picture bytes; empty for none. Bytes that do not decode lay out as 0 x 0.
  std::vector<std::uint8_t> SetImage(
      std::optional<std::span<const std::uint8_t>> bytes = std::nullopt);
  // 0 to 6, see ImageTextLayout.
  int SetImageLayout(std::optional<int> layout = std::nullopt);
  int SetContentOffsetX(std::optional<int> x = std::nullopt);
  int SetContentOffsetY(std::optional<int> y = std::nullopt);
  int SetImageGap(std::optional<int> gap = std::nullopt);
  // Deletes the element's own font; DefaultFont is shared and stays.
  void ReleaseFont();
  // Paints the element in the state (the stored one when none is given) and stores it; a
  // state without a look (outside -1 to 3) draws nothing and is not stored.
  virtual void DrawState(std::optional<int> state = std::nullopt, bool update = true);
  // Hooks. Answering 0 asks for the default background and borders, resp. the default focus
  // rectangle; OnMessage answering -1 lets the default handling run.
  virtual int OnDrawBackground(ElementPaintContext& context, int state) = 0;
  virtual int OnDrawContent(ElementPaintContext& context, int state, const RectF& text_rect,
                            const RectF& image_rect) = 0;
  virtual LRESULT OnMessage(Element* element, std::uint32_t message, WPARAM wparam,
                            LPARAM lparam) = 0;

  // The state last drawn.
  int state() const { return state_; }
  // The font in use; DefaultFont's when the element was given none, null when none exists.
  const platform::gfx::Font* font() const { return font_; }

 private:
  // Sends the host the character after the caption's first "&" (0: none, which removes it).
  void RegisterMnemonic();
  void UnregisterMnemonic();
  // Starts a cross-fade to the state.
  void FadeTo(int state);
  void OnDestroy();
  // Stores a new font made from the current one's family, size and style with the changes.
  void ReplaceFont(std::string_view face, float size_px, int style);
  Argb CaptionColour() const;
  RectF MeasureCaption(const platform::gfx::Graphics& graphics, const RectF& layout) const;
  // Stores the value and repaints when it differs; answers the value held.
  template <class T>
  T Store(T& field, const std::optional<T>& value);

  int state_ = kStateNormal;
  std::u16string caption_{};
  const platform::gfx::Font* font_ = nullptr;  // &*DefaultFont, owned_font_ or null
  std::unique_ptr<platform::gfx::Font> owned_font_{};
  int text_effect_ = 0;
  Argb text_colour_ = 0;
  int rounded_ = 0;
  std::unique_ptr<platform::gfx::StringFormat> string_format_{};
  Argb glow_colour_ = 0;
  int auto_text_colour_ = 0;
  std::vector<std::uint8_t> image_{};
  int image_layout_ = 0;
  int content_offset_x_ = 0;
  int content_offset_y_ = 0;
  int image_gap_ = 0;
};

}  // namespace directui
