#pragma once

#include <cstdint>
#include <optional>

#include "directui/core/base/rect_f.h"
#include "directui/core/element/element.h"

namespace directui {

// The looks a caption button paints.
inline constexpr int kCaptionNormal = 0;
inline constexpr int kCaptionHot = 1;
inline constexpr int kCaptionPressed = 2;

// Steps of the cross-fades between looks; presses and releases show at once.
inline constexpr int kCaptionFadeInSteps = 3;
inline constexpr int kCaptionFadeOutSteps = 4;
inline constexpr int kCaptionFadeInterval = 60;  // ms per step

// The part of the caption strip (SpriteImage) that shows the button of a CF_ code in a look;
// the maximise button shows the restore picture while the window is maximised. Looks other
// than hot and pressed use the normal column. An empty rectangle for codes that have no
// picture.
RectF CaptionSpriteRect(std::uint32_t code, int look, bool maximised);

// The buttons of a frameless host's caption: close, maximise/restore and minimise act on the
// window by themselves; drop-down, skin, message and settings only reach the application
// through the host's click routine (kind 1). Each shows its picture from the caption strip in a
// normal, hot or pressed look and cross-fades between looks.
class CaptionButtons : public Element {
 public:
  CaptionButtons() = default;
  ~CaptionButtons() override = default;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  // Paints the look unless it is the one shown and `force` is not set; `steps` above 0 fades to
  // it in that many steps.
  virtual void PaintState(Element* element, int state, bool force = false, int steps = 0);
  // The handle, or null when the parent has no host.
  virtual Element* Create(ElementParent parent, float x, float y, float width, float height,
                          std::uint32_t button_code, std::optional<int> visible = std::nullopt);
  virtual std::uint32_t GetButtonCode() const;

  // --- fields -------------------------------------------------------------------------------
  std::uint32_t button_code = 0;  // one CF_ flag
  int state = kCaptionNormal;     // the look painted last

 private:
  void OnClick();
};

}  // namespace directui
