// The text element's message handler: which state each message draws.
#include "directui/controls/text_element.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"

namespace directui {

namespace os = platform::os;

namespace {

// Number of steps FadeTo hands to SetAnimation before drawing; EXM_TRANSITIONEND later sets the
// animation back to 0.
constexpr int kFadeSteps = 4;

}  // namespace

LRESULT TextElement::HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                                   LPARAM lparam) {
  // Any hook answer other than -1 is returned as it is, and none of the default drawing below
  // runs; -1 means the hook passed.
  const LRESULT hooked = OnMessage(element, message, wparam, lparam);
  if (hooked != -1) return hooked;
  switch (message) {
    case os::WM_CREATE:
      RegisterMnemonic();
      break;
    case os::WM_DESTROY:
      OnDestroy();
      break;
    case os::WM_PAINT:
      DrawState();
      break;
    case os::WM_LBUTTONDOWN:
      // Only a focusable element draws pressed on a press and returns to hot on release, since the
      // pointer is still over it.
      if (focusable != 0) DrawState(kStatePressed);
      break;
    case os::WM_LBUTTONUP:
      if (focusable != 0) DrawState(kStateHot);
      break;
    case EXM_SETFOCUS:
      DrawState(kStateFocused);
      break;
    case EXM_MOUSEENTER:
      FadeTo(kStateHot);
      break;
    case EXM_KILLFOCUS:
    case EXM_MOUSELEAVE:
      FadeTo(kStateNormal);
      break;
    case EXM_PRERENDER:
      // Only elements of the button kind redraw their current state before rendering.
      if (kind == kKindButton) DrawState();
      break;
    case EXM_TRANSITIONEND:
      SetAnimation(0);
      break;
    default:
      break;
  }
  // After its own handling the method still answers -1, the same value a hook uses to pass.
  return -1;
}

void TextElement::FadeTo(int state) {
  // The animation count is set first and the state is drawn after it.
  SetAnimation(kFadeSteps);
  DrawState(state);
}

void TextElement::OnDestroy() {
  // Once the format is gone, later paints fall back to the plain format that FormatOrPlain keeps.
  string_format_.reset();
  ReleaseFont();
  // The host would otherwise keep clicking an element that is gone.
  UnregisterMnemonic();
}

}  // namespace directui
