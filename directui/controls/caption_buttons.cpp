/*
 * Draws the caption buttons from one sprite strip and carries out their clicks. Create records the
 * button code and starts in the normal look. HandleMessage sends paint, mouse and bounds messages
 * to PaintState with a target look and a number of fade steps, and sends EXM_CLICK to OnClick.
 * PaintState picks the sprite cell through CaptionSpriteRect and stores the look once drawn.
 * OnClick posts close, maximise or restore, or minimise to the host window.
 */
#include "directui/controls/caption_buttons.h"

#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_paint.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/messages.h"

namespace directui {

namespace os = platform::os;

namespace {

// Every sprite cell lies on the same row: top 2, height 19.
constexpr float kSpriteTop = 2;
constexpr float kSpriteHeight = 19;

// The x offsets of one button's three pictures. For the 28-wide cells they are 29 apart, as in
// 294, 323 and 352 for minimise.
struct SpriteColumns {
  float width;
  float normal;
  float hot;
  float pressed;
};

std::optional<SpriteColumns> ColumnsOf(std::uint32_t code, bool maximised) {
  switch (code) {
    case CF_CLOSE:
      return SpriteColumns{39, 0, 40, 80};
    case CF_MAXIMIZE:
      // The maximise button has a second set of pictures for a window that is already maximised.
      return maximised ? SpriteColumns{28, 207, 236, 265} : SpriteColumns{28, 120, 149, 178};
    case CF_MINIMIZE:
      return SpriteColumns{28, 294, 323, 352};
    case CF_DROPDOWN:
      return SpriteColumns{28, 381, 410, 439};
    case CF_SKIN:
      return SpriteColumns{28, 468, 497, 526};
    case CF_MESSAGE:
      return SpriteColumns{28, 555, 584, 613};
    case CF_SETTINGS:
      return SpriteColumns{28, 642, 671, 700};
    default:
      return std::nullopt;
  }
}

}  // namespace

// Any look other than hot or pressed draws the normal picture. An unknown code gives an empty
// rectangle, which PaintState skips. For example, CF_CLOSE hot gives {40, 2, 39, 19}.
RectF CaptionSpriteRect(std::uint32_t code, int look, bool maximised) {
  const std::optional<SpriteColumns> columns = ColumnsOf(code, maximised);
  if (!columns) return {};
  const float x = look == kCaptionHot       ? columns->hot
                  : look == kCaptionPressed ? columns->pressed
                                            : columns->normal;
  return {x, kSpriteTop, columns->width, kSpriteHeight};
}

Element* CaptionButtons::Create(ElementParent parent, float x, float y, float width, float height,
                                std::uint32_t code, std::optional<int> visible) {
  button_code = code;
  // State starts at normal, so only a forced paint draws the first normal picture.
  state = kCaptionNormal;
  return InitElement({.parent = parent,
                      .bounds = {x, y, width, height},
                      .kind = kKindCaptionButtons,
                      .visible = visible.value_or(1),
                      .focusable = 0,
                      .transition_interval = kCaptionFadeInterval});
}

std::uint32_t CaptionButtons::GetButtonCode() const {
  return button_code;
}

LRESULT CaptionButtons::HandleMessage(Element* element, std::uint32_t message, WPARAM, LPARAM) {
  switch (message) {
    case os::WM_DESTROY:
      button_code = 0;
      state = kCaptionNormal;
      return -1;
    case os::WM_PAINT:
      // Forced, so the normal picture is drawn even when the stored state is already normal.
      PaintState(element, kCaptionNormal, true, 0);
      return -1;
    case os::WM_LBUTTONDOWN:
      PaintState(element, kCaptionPressed, false, 0);
      return -1;
    case os::WM_LBUTTONUP:
      PaintState(element, kCaptionHot, false, 0);
      return -1;
    case EXM_MOUSEENTER:
      // Entering and leaving fade over their step counts; press and release switch at once with 0
      // steps.
      PaintState(element, kCaptionHot, false, kCaptionFadeInSteps);
      return -1;
    case EXM_MOUSELEAVE:
      PaintState(element, kCaptionNormal, false, kCaptionFadeOutSteps);
      return -1;
    case EXM_CLICK:
      OnClick();
      return -1;
    case EXM_QUERYCAPTURE:
      return 0;  // the button takes the press and the capture
    case EXM_BOUNDSCHANGED:
      // Maximised or restored: the picture follows.
      if (button_code == CF_MAXIMIZE) PaintState(element, kCaptionNormal, true, 0);
      return -1;
    default:
      return -1;
  }
}

void CaptionButtons::OnClick() {
  // Nothing happens while the button is disabled or has no host window.
  if (disabled != 0 || !host_window) return;
  os::Desktop& desktop = *host_window.desktop;
  const os::Window window = host_window.window;
  switch (button_code) {
    case CF_CLOSE:
      desktop.post_message(window, os::WM_CLOSE, 0, 0);
      break;
    case CF_MAXIMIZE:
      desktop.post_message(window, os::WM_SYSCOMMAND,
                           desktop.is_zoomed(window) ? os::SC_RESTORE : os::SC_MAXIMIZE, 0);
      break;
    case CF_MINIMIZE:
      // Minimise is posted only when the window is not already iconic.
      if (!desktop.is_iconic(window))
        desktop.post_message(window, os::WM_SYSCOMMAND, os::SC_MINIMIZE, 0);
      break;
    default:
      break;  // the host's click routine is all these do
  }
}

void CaptionButtons::PaintState(Element*, int look, bool force, int steps) {
  // An unchanged look returns before SetAnimation unless forced.
  if (look == state && !force) return;
  SetAnimation(steps);
  ElementPaintContext context;
  // If painting cannot begin, state is left as it was, so the next request for this look still
  // paints.
  if (!BeginElementPaint(this, context, std::nullopt, true)) return;
  const bool maximised = host_window && host_window.desktop->is_zoomed(host_window.window);
  const RectF source = CaptionSpriteRect(button_code, look, maximised);
  // A zero width means an unknown code; with no sprite image nothing is drawn, but the paint still
  // ends and the state is still stored.
  if (source.width > 0 && SpriteImage) {
    DrawImageRect(*context.graphics, SpriteImage.get(), context.rect, source);
  }
  EndElementPaint(this, context);
  state = look;
}

}  // namespace directui
