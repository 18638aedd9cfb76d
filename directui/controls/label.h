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

// Label::Create's options; each one not given takes the default noted.
struct LabelOptions {
  std::optional<std::string> text{};                        // code page 936; empty
  std::optional<Argb> text_colour{};                        // MakeArgb (0, 210): black at 210
  std::optional<int> gradient_mode{};                       // 0; -1 = no background fill
  std::optional<Argb> gradient_from{};                      // 0 = transparent
  std::optional<Argb> gradient_to{};                        // 0 = transparent
  std::optional<int> multi_line{};                          // 0
  std::optional<int> auto_text_colour{};                    // 0
  std::optional<std::string> font_name{};                   // the family of DefaultFont
  std::optional<float> font_size{};                         // 12 pixels
  std::optional<int> font_style{};                          // 0 regular
  std::optional<platform::gfx::StringAlignment> align{};    // near
  std::optional<platform::gfx::StringTrimming> trimming{};  // none
  std::optional<int> text_effect{};                         // 0 plain; 3 and 4 glow
  std::optional<Argb> glow_colour{};                        // 0 = automatic
  std::optional<std::uint32_t> border{};                    // 0 = none
  std::optional<int> visible{};                             // 1
};

// The static-text element: a rectangle with an optional border and a two-colour gradient, and
// a text drawn with a font, colour, alignment, trimming and text effect. The text may follow
// the darkness of the window background under it, and may change with an element transition.
//
// Accessors given a value repaint the label; called from another thread they run on the
// window's thread.
class Label : public Element {
 public:
  Label() = default;
  ~Label() override = default;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  virtual void UpdateTextSize();
  // The handle, or null when the parent has no host.
  virtual Element* Create(ElementParent parent, float x, float y, float width, float height,
                          const LabelOptions& options = {});
  // With a transition kind the text is stored and painted as a transition of `steps` steps
  // `interval_ms` apart, even when it is the text shown. Answers the stored text.
  virtual std::string SetText(std::optional<std::string> text = std::nullopt,
                              std::optional<int> transition_kind = std::nullopt, int steps = 5,
                              int interval_ms = 60);
  virtual std::u16string SetTextWide(std::optional<std::u16string> text = std::nullopt,
                                     std::optional<int> transition_kind = std::nullopt,
                                     int steps = 5, int interval_ms = 60);
  virtual Argb SetTextColour(std::optional<Argb> colour = std::nullopt);
  virtual Argb SetGlowColour(std::optional<Argb> colour = std::nullopt);
  virtual Argb SetGradientFrom(std::optional<Argb> colour = std::nullopt);
  virtual Argb SetGradientTo(std::optional<Argb> colour = std::nullopt);
  virtual int SetGradientMode(std::optional<int> mode = std::nullopt);
  // Each makes a new font from the current one with one property changed; answers the family
  // name (code page 936), the style bits or the size in pixels.
  virtual std::string SetFontName(std::optional<std::string> face = std::nullopt);
  virtual int SetFontStyle(std::optional<int> style = std::nullopt);
  virtual float SetFontSize(std::optional<float> size_px = std::nullopt);
  virtual platform::gfx::StringTrimming SetTrimming(
      std::optional<platform::gfx::StringTrimming> trimming = std::nullopt);
  virtual int SetFormatFlags(std::optional<int> flags = std::nullopt);
  // Takes the font; the answer is the font the label draws with (null without any).
  virtual const platform::gfx::Font* SetFont(
      std::optional<platform::gfx::Font> font = std::nullopt);
  // Takes the format; a null one is not taken. The answer is the format in use.
  virtual const platform::gfx::StringFormat* SetStringFormat(
      std::unique_ptr<platform::gfx::StringFormat> format = nullptr);
  virtual platform::gfx::StringAlignment SetAlign(
      std::optional<platform::gfx::StringAlignment> alignment = std::nullopt);
  virtual int SetMultiLine(std::optional<int> multi_line = std::nullopt);
  virtual int SetVerticalAlign(std::optional<int> alignment = std::nullopt);
  virtual int SetTextEffect(std::optional<int> effect = std::nullopt);
  virtual std::uint32_t SetBorder(std::optional<std::uint32_t> border = std::nullopt);
  virtual int SetAutoTextColour(std::optional<int> on = std::nullopt);
  // Goes back to DefaultFont.
  virtual void ReleaseFont();
  virtual void Paint(Element* element);
  // Called with the layout rectangle just before the text is drawn.
  virtual void OnDrawText(const RectF& layout);
  // Called first by HandleMessage; an answer other than -1 ends the message there.
  virtual LRESULT OnMessage(Element* element, std::uint32_t message, WPARAM wparam, LPARAM lparam);
  // Called on WM_CREATE after the text is measured.
  virtual void OnCreate(Element* element);

  // The font the label draws with: its own, else DefaultFont; null when there is neither.
  const platform::gfx::Font* CurrentFont() const;

  // --- fields -------------------------------------------------------------------------------
  std::optional<platform::gfx::Font> own_font{};  // none: DefaultFont
  std::u16string text{};
  Argb text_colour = 0;
  int gradient_mode = -1;
  Argb gradient_from = 0;
  Argb gradient_to = 0;
  int multi_line = 0;
  int vertical_align = 1;  // one line only: 0 top, 1 centre, 2 bottom
  int text_effect = 0;
  std::uint32_t border = 0;
  int auto_text_colour = 0;
  Argb glow_colour = 0;
  std::unique_ptr<platform::gfx::StringFormat> string_format{};
  int text_width = 0;          // measured, rounded
  int text_height = 0;         // measured, rounded
  int transition_pending = 0;  // the next paint runs as a transition
  int pending_interval = 0;
  int pending_steps = 0;

 private:
  void ReplaceFont(std::optional<platform::gfx::Font> font);
  // The text's colour, white or black by the background when it is automatic.
  Argb DrawnTextColour() const;
  RectF TextLayout(const RectF& paint_rect, const RectF& text_box) const;
};

}  // namespace directui
