#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "directui/core/base/rect_f.h"
#include "directui/core/element/element.h"
#include "directui/core/host/host_options.h"
#include "directui/core/host/host_record.h"
#include "platform/os/cursor_shape.h"
#include "platform/os/desktop.h"

namespace directui {

// What SetBackground is given besides the optional picture and colour.
inline constexpr int kBackgroundPresent = 0;  // present the whole window afterwards
inline constexpr int kBackgroundFadeIn = 1;   // blend the new picture in over 5 × 50 ms
inline constexpr int kBackgroundQuiet = -1;   // neither

inline constexpr std::uint32_t kFadeInterval = 50;  // ms per fade-in step
inline constexpr int kFadeStep = 51;                // alpha added per step

// Turns an ordinary top-level window into the surface of the windowless framework: takes over
// its window procedure, draws the whole frameless window off-screen (background, frame lines,
// shape or drop shadow, then the elements) and copies it to the window, keeps the element
// tree's interaction state and calls the application's notification routines.
//
// One host serves one window at a time, on the thread that owns it. The desktop must outlive
// the host: a host still bound when it goes gives the window its own procedure back.
class Host : public HostRecord {
 public:
  Host() = default;
  ~Host() override;

  // --- message routing ----------------------------------------------------------------------
  LRESULT WindowProc(std::uint32_t message, WPARAM wparam, LPARAM lparam);
  void QueueRedraw(const RectF& area, int mode);
  void SetElementToolTip(Element* element, const std::string* text) override;
  void FadeInTimerProc();
  LRESULT HandleMnemonic(std::uint32_t message, WPARAM character, LPARAM lparam);
  void HandleKeyDown(std::uint32_t message, WPARAM key, LPARAM lparam);
  void Detach();
  void HandleSize(WPARAM size_type, LPARAM lparam);
  int SetHotkey(Element* element, std::uint32_t character);
  // Window-wide shortcuts, asked before the focused element hears a key. A chord bound again
  // is rebound; an element that is not alive here, or an empty action, removes the chord.
  // Answers 1 when the chord is bound.
  int SetShortcut(KeyChord chord, Element* element);
  int SetShortcut(KeyChord chord, Routine action);
  // The elements Tab and Shift+Tab go round, in this order, in place of every root element
  // that takes the focus (a picture, say, need not be a stop). Elements not alive are left out.
  void SetTabOrder(std::span<Element* const> elements);
  void HandleMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam);
  int HandleSizingBorder(std::uint32_t message, LPARAM lparam);

  // Binds the host to the window: 1 on success; 0, changing nothing, for a missing or dead
  // window or while the host is bound to a window already.
  int Attach(platform::os::Desktop& desktop, platform::os::Window window,
             const HostOptions& options = {});
  int DragMove(std::optional<int> value = std::nullopt);
  // Takes effect at the next background render.
  int FrameStyle(std::optional<int> value = std::nullopt);
  // Renders the background and composes every element; see kBackgroundPresent and the others
  // for `mode`. A picture that does not decode leaves the host without one.
  int SetBackground(std::optional<std::span<const std::uint8_t>> image_bytes = std::nullopt,
                    std::optional<std::int64_t> colour = std::nullopt,
                    int mode = kBackgroundPresent, bool prerender_off = false);
  void LayoutCaption();
  void SetShadowColour(std::int64_t colour);
  void SetFocusElement(Element* element, bool keyboard = false);
  // The whole window when no area is given.
  void Present(std::optional<RectF> area = std::nullopt);
  LRESULT Show(std::optional<int> effect = std::nullopt,
               std::optional<int> duration_ms = std::nullopt);
  void SetCloseEffect(int effect);
  void SetDefaultCursor(platform::os::CursorShape cursor);

  Routine SetPaintHandler(Routine routine);
  Routine SetMessageFilter(Routine routine);
  Routine SetSizeHandler(Routine routine);
  Routine SetMouseDownHandler(Routine routine);
  Routine SetMouseUpHandler(Routine routine);
  Routine SetClickHandler(Routine routine);
  Routine SetDoubleClickHandler(Routine routine);
  Routine SetRightDownHandler(Routine routine);
  Routine SetRightUpHandler(Routine routine);
  Routine SetMouseLeaveHandler(Routine routine);
  Routine SetMouseEnterHandler(Routine routine);
  Routine SetFocusHandler(Routine routine);
  Routine SetBlurHandler(Routine routine);

  // Whether the host has taken over a window procedure (Attach until Detach).
  bool attached() const { return subclassed_; }

  // The topmost visible, enabled element under the point (window coordinates), the deepest
  // child first; null over bare background.
  Element* HitTest(int x, int y) const;

 private:
  platform::os::Desktop& desktop() const { return *window.desktop; }
  platform::os::Window handle() const { return window.window; }
  // Hands the message to the window procedure the host took over.
  LRESULT PassOn(std::uint32_t message, WPARAM wparam, LPARAM lparam);

  // Attach's steps.
  void StoreOptions(const HostOptions& options);
  void StripFrame(const HostOptions& options);
  void CreateSurfaces();
  void CreateCaptionElements();
  void CreateToolTipWindow();
  // Detach's clean-up of the element messages still queued for the window.
  void DropPostedElementMessages();

  // Background render steps.
  void TakeBackgroundPicture(std::optional<std::span<const std::uint8_t>> image_bytes,
                             std::optional<std::int64_t> colour);
  void DrawSkin();
  void DrawFramedBackground(int width, int height);
  void DrawFrameLines(int width, int height);
  void ShapeWindow(int width, int height);
  void StartFadeIn();
  const platform::gfx::Image* BackgroundPicture() const;

  // Message table rows that take more than a line.
  LRESULT OnActivate(WPARAM wparam, LPARAM lparam);
  LRESULT OnSetText(WPARAM wparam, LPARAM lparam);
  LRESULT OnSetCursor(WPARAM wparam, LPARAM lparam);
  LRESULT OnGetMinMaxInfo(LPARAM lparam);
  LRESULT OnMouseLeave(WPARAM wparam, LPARAM lparam);
  LRESULT OnTimer(WPARAM wparam, LPARAM lparam);
  LRESULT OnBoundsChanged(WPARAM wparam, LPARAM lparam);
  LRESULT OnInvalidate(WPARAM wparam, LPARAM lparam);
  LRESULT OnUpdateLayered(WPARAM wparam, LPARAM lparam);
  void PaintFromSurface();
  void PlayCloseEffect();

  // Mouse and keyboard input.
  void EnterElement(Element* element, Element* previous, WPARAM wparam, LPARAM lparam);
  void ToggleMaximise();
  // Whether a double click on the caption maximises: CF_MAXIMIZE, or the option without it.
  bool CaptionMaximises() const;
  // HandleMouse without the tooltip relay.
  void RouteMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam);
  void HandleCapturedMouse(std::uint32_t message, WPARAM wparam, LPARAM lparam);
  // A wheel notch goes to the element under the pointer, or the nearest of its parents that
  // scrolls; the keyboard focus stays where it is.
  void RouteWheel(WPARAM wparam, LPARAM lparam);
  void HandleLeftPress(Element* element, WPARAM wparam, LPARAM lparam);
  void PressElement(Element* element, WPARAM wparam, LPARAM lparam);
  void RelayToToolTip(std::uint32_t message, WPARAM wparam, LPARAM lparam);
  // Whether the edges size the window now: sizable, nothing pressed, not maximised.
  bool EdgesSize() const;
  // The sizing cursor when the pointer rests in an edge zone of the window.
  std::optional<platform::os::CursorShape> SizingCursorUnderPointer() const;
  // Tab goes to the next root element that takes the focus, Shift+Tab to the one before.
  void MoveFocusWithTab(bool backwards);
  // MoveFocusWithTab over the tab order the application gave.
  void MoveFocusInTabOrder(bool backwards);
  void ClickFocusedElement();
  // Clicks the element as Enter on it would: the element's click, then the click routine.
  void ClickByKeyboard(Element* element, WPARAM wparam, LPARAM lparam);
  // Runs the shortcut bound to the key and the modifiers held; false when none is bound.
  bool RunShortcut(WPARAM key);
  int StoreShortcut(ShortcutEntry entry);

  bool subclassed_ = false;
  // The lending host's picture when a skin source window provides one.
  const platform::gfx::Image* lent_image_ = nullptr;
};

// The host bound to the window, when it is an Host.
Host* GetHost(const HostWindow& window);

}  // namespace directui
