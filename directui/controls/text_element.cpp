// Creation, the caption and its mnemonic, and the property setters of the text element.
#include "directui/controls/text_element.h"

#include <algorithm>
#include <utility>

#include "directui/controls/mnemonic.h"
#include "directui/controls/string_format.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host_record.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

constexpr int kDefaultTextAlpha = 210;
constexpr float kDefaultFontSize = 12.0f;
constexpr int kTransitionInterval = 60;  // ms per cross-fade step

// DefaultFont is read like an optional: this is null when it holds no font.
const gfx::Font* SharedDefaultFont() {
  return DefaultFont ? &*DefaultFont : nullptr;
}

// The wrapper is made without ownership and TakeHandle moves the format out, so the wrapper's
// destructor frees nothing. The format keeps captions on one line and untrimmed, with the "&"
// prefix shown as an underline.
std::unique_ptr<gfx::StringFormat> CaptionFormat() {
  StringFormat wrapper;
  wrapper.Create({.flags = gfx::kStringFormatNoWrap, .language = 0, .owns = 0});
  wrapper.Align(gfx::StringAlignment::near);
  wrapper.Trimming(gfx::StringTrimming::none);
  wrapper.HotkeyPrefix(gfx::HotkeyPrefix::show);
  return wrapper.TakeHandle();
}

}  // namespace

TextElement::~TextElement() {
  // Only while the window still names the host is its record alive to be cleaned.
  if (handle == nullptr || host == nullptr || GetHostRecord(host_window) != host) return;
  // Every entry for this element is removed, however many were registered.
  std::erase_if(host->hotkeys, [this](const HotkeyEntry& entry) { return entry.element == this; });
}

Element* TextElement::Create(ElementParent parent, int x, int y, int width, int height,
                             std::string_view caption, const TextElementOptions& options) {
  if (handle != nullptr) return handle;
  text_colour_ = options.text_colour.value_or(MakeArgb(0, kDefaultTextAlpha));
  // Giving any one font option builds the element's own font, with the rest defaulted. For
  // example, giving only font_size 16 yields DefaultFont's family at 16 pixels, style 0.
  if (!options.font_name && !options.font_size && !options.font_style) {
    // An own font left from before is freed before the shared one is taken.
    ReleaseFont();
    font_ = SharedDefaultFont();
  } else {
    ReplaceFont(options.font_name ? std::string_view(*options.font_name)
                                  : std::string_view(GetFontFamilyName(SharedDefaultFont())),
                options.font_size.value_or(kDefaultFontSize), options.font_style.value_or(0));
  }
  string_format_ = CaptionFormat();
  // The caption is stored without registering its mnemonic; only SetCaptionWide sends it to the
  // host.
  caption_ = AnsiToWide(caption);
  text_effect_ = options.text_effect;
  glow_colour_ = options.glow_colour;
  rounded_ = options.rounded.value_or(HostFrameStyle(parent));
  state_ = kStateNormal;
  return InitElement({.parent = parent,
                      .bounds = MakeRectF(x, y, width, height),
                      .kind = kKindButton,
                      .visible = options.visible,
                      .focusable = 1,
                      .cursor = std::nullopt,
                      .transition_interval = kTransitionInterval,
                      .transition_steps = 0,
                      .transition_kind = 0});
}

void TextElement::RegisterMnemonic() {
  if (!host_window) return;
  host_window.desktop->send_message(host_window.window, EXM_SETHOTKEY, HandleParam(),
                                    static_cast<LPARAM>(MnemonicOf(caption_)));
}

void TextElement::UnregisterMnemonic() {
  if (!host_window) return;
  host_window.desktop->send_message(host_window.window, EXM_SETHOTKEY, HandleParam(), 0);
}

std::string TextElement::SetCaption(std::optional<std::string_view> text) {
  // Narrow text goes through the wide setter, so comparison, mnemonic registration and repaint
  // happen in one place.
  if (text) SetCaptionWide(AnsiToWide(*text));
  return WideToAnsi(caption_);
}

std::u16string TextElement::SetCaptionWide(std::optional<std::u16string_view> text) {
  // An equal caption neither re-registers the mnemonic nor repaints.
  if (text && *text != caption_) {
    caption_ = *text;
    RegisterMnemonic();
    Repaint();
  }
  return caption_;
}

template <class T>
T TextElement::Store(T& field, const std::optional<T>& value) {
  if (value && *value != field) {
    field = *value;
    Repaint();
  }
  return field;
}

Argb TextElement::SetTextColour(std::optional<Argb> colour) {
  return Store(text_colour_, colour);
}

int TextElement::SetTextEffect(std::optional<int> effect) {
  return Store(text_effect_, effect);
}

void TextElement::ReplaceFont(std::string_view face, float size_px, int style) {
  std::optional<gfx::Font> made = CreateFontByName(face, size_px, style);
  ReleaseFont();
  owned_font_ = made ? std::make_unique<gfx::Font>(std::move(*made)) : nullptr;
  font_ = owned_font_.get();
}

std::string TextElement::SetFontName(std::optional<std::string_view> face) {
  // A face equal to the current family keeps the font and skips the repaint.
  if (face && *face != GetFontFamilyName(font_)) {
    // With no font, the new one gets 12 pixels and style 0.
    ReplaceFont(*face, font_ != nullptr ? font_->size() : kDefaultFontSize,
                font_ != nullptr ? font_->style() : 0);
    Repaint();
  }
  return GetFontFamilyName(font_);
}

int TextElement::SetFontStyle(std::optional<int> style) {
  const int current = font_ != nullptr ? font_->style() : 0;
  if (style && *style != current) {
    ReplaceFont(GetFontFamilyName(font_), font_ != nullptr ? font_->size() : kDefaultFontSize,
                *style);
    Repaint();
  }
  return font_ != nullptr ? font_->style() : 0;
}

float TextElement::SetFontSize(std::optional<float> size_px) {
  // Without a font the current size reads 0, so any other given size builds a font.
  const float current = font_ != nullptr ? font_->size() : 0.0f;
  if (size_px && *size_px != current) {
    ReplaceFont(GetFontFamilyName(font_), *size_px, font_ != nullptr ? font_->style() : 0);
    Repaint();
  }
  return font_ != nullptr ? font_->size() : 0.0f;
}

const gfx::Font* TextElement::SetFont(std::optional<std::unique_ptr<gfx::Font>> font) {
  if (font) {
    // The shared default is left alone; an own font is freed before the new one is taken.
    ReleaseFont();
    owned_font_ = std::move(*font);
    font_ = owned_font_.get();
    Repaint();
  }
  return font_;
}

const gfx::StringFormat* TextElement::SetStringFormat(
    std::optional<std::unique_ptr<gfx::StringFormat>> format) {
  // unique_ptrs compare by address, so only a null given while none is held counts as unchanged.
  if (format && *format != string_format_) {
    string_format_ = std::move(*format);
    Repaint();
  }
  return string_format_.get();
}

Argb TextElement::SetGlowColour(std::optional<Argb> colour) {
  return Store(glow_colour_, colour);
}

int TextElement::SetRounded(std::optional<int> rounded) {
  return Store(rounded_, rounded);
}

int TextElement::SetAutoTextColour(std::optional<int> automatic) {
  return Store(auto_text_colour_, automatic);
}

std::vector<std::uint8_t> TextElement::SetImage(
    std::optional<std::span<const std::uint8_t>> bytes) {
  // Compared byte by byte, so the same picture stores nothing and does not repaint.
  if (bytes && !std::ranges::equal(*bytes, image_)) {
    image_.assign(bytes->begin(), bytes->end());
    Repaint();
  }
  return image_;
}

int TextElement::SetImageLayout(std::optional<int> layout) {
  return Store(image_layout_, layout);
}

int TextElement::SetContentOffsetX(std::optional<int> x) {
  return Store(content_offset_x_, x);
}

int TextElement::SetContentOffsetY(std::optional<int> y) {
  return Store(content_offset_y_, y);
}

int TextElement::SetImageGap(std::optional<int> gap) {
  return Store(image_gap_, gap);
}

void TextElement::ReleaseFont() {
  // DefaultFont is shared by every element: it stays, and stays in use.
  if (font_ == SharedDefaultFont() && font_ != nullptr) return;
  owned_font_.reset();
  // Cleared together with the reset, so font_ never points at a freed font.
  font_ = nullptr;
}

}  // namespace directui
