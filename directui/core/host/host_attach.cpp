/*
 * Binds a Host to an existing window and later releases it. Attach stores the options, strips the
 * native frame, and records the host's address as a window property, which is how later lookups
 * and the duplicate check find it. It then builds the surfaces, subclasses the window procedure,
 * creates the caption elements and renders the first background. Detach restores the saved
 * procedure, destroys the elements, drains messages they posted and drops every surface and
 * reference. The busy flag is raised during the steps where composition must stay idle.
 */
#include <array>
#include <memory>

#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/element/compose.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/redraw_queue.h"
#include "directui/core/element/scratch_surface.h"
#include "directui/core/host/caption_elements.h"
#include "directui/core/host/host.h"
#include "directui/core/host/host_surfaces.h"
#include "directui/core/host/window_host_lookup.h"
#include "directui/core/host/window_icons.h"
#include "directui/core/input/tooltip_window.h"

namespace directui {

namespace os = platform::os;

namespace {

// Caption buttons from the right edge leftwards.
constexpr std::array<std::uint32_t, 7> kCaptionButtonOrder{
    CF_CLOSE, CF_MAXIMIZE, CF_MINIMIZE, CF_DROPDOWN, CF_SKIN, CF_MESSAGE, CF_SETTINGS};
// Title text is cut to this many UTF-16 units before it is converted to ANSI.
constexpr std::size_t kMaxTitleLength = 512;

// A left-out value or one carrying CF_AUTO gains icon, title and close, plus maximize and minimize
// as the style's boxes allow. CF_SHADOW is always added. Example: left out with only
// WS_MINIMIZEBOX gives ICON|TITLE|CLOSE|MINIMIZE|SHADOW, while a given 0 gives just CF_SHADOW.
std::uint32_t CaptionFlagsFor(std::optional<std::uint32_t> given, std::uint32_t style) {
  std::uint32_t flags = given.value_or(0);
  if (!given || (flags & CF_AUTO) != 0) {
    flags |= CF_ICON | CF_TITLE | CF_CLOSE;
    if ((style & os::WS_MAXIMIZEBOX) != 0) flags |= CF_MAXIMIZE;
    if ((style & os::WS_MINIMIZEBOX) != 0) flags |= CF_MINIMIZE;
  }
  return flags | CF_SHADOW;
}

}  // namespace

Host::~Host() {
  // The window must not call into a host that is gone.
  if (subclassed_ && desktop().is_window(handle())) Detach();
}

// Returns 1 when bound. It returns 0 for a null or dead window, a host that is already attached,
// or a window another host already holds.
int Host::Attach(os::Desktop& on, os::Window target, const HostOptions& options) {
  if (!target || !on.is_window(target) || subclassed_) return 0;
  // A second host on the same window would chain two takeovers and orphan the first.
  if (GetWindowHost(on, target) != 0) return 0;
  // StoreOptions reads the window's style through this binding. It runs before StripFrame so that
  // the default for sizable still sees WS_THICKFRAME before it is removed.
  window = {&on, target};
  StoreOptions(options);
  StripFrame(options);
  const os::Rect bounds = on.window_rect(target);
  size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
  CreateSurfaces();
  EnsureScratchSurface(size.width, size.height, desktop().scale());
  if (layered()) on.set_ex_style(target, on.ex_style(target) | os::WS_EX_LAYERED);
  RedrawQueue(redraw_queue).Init(window, self_handle, offscreen_graphics.get());
  // The lambda captures this, so the host must be detached before it is destroyed; the destructor
  // sees to that.
  previous_window_proc = on.set_window_proc(
      target, [this](os::Window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
        return WindowProc(message, wparam, lparam);
      });
  subclassed_ = true;
  // Creating caption elements asks for recomposition; while busy, those requests only collect in
  // deferred_areas.
  busy = 1;
  if (caption_flags != 0) CreateCaptionElements();
  // The background render just below composes everything the caption elements asked for.
  deferred_areas.clear();
  busy = 0;
  // The quiet mode renders without presenting. A layered window is presented just below, because
  // it shows nothing until its surface is pushed.
  if (options.background_image) {
    SetBackground(std::span<const std::uint8_t>(*options.background_image),
                  options.background_colour, kBackgroundQuiet);
  } else {
    SetBackground(std::nullopt, options.background_colour, kBackgroundQuiet);
  }
  if (layered()) PresentArea(this, MakeRectF(0, 0, size.width, size.height));
  CreateToolTipWindow();
  // The thick frame removed by StripFrame comes back only now, after the frameless render, so the
  // border can still resize the window.
  if (sizable != 0) on.set_style(target, on.style(target) | os::WS_THICKFRAME);
  return 1;
}

// Each option left out takes the default shown. blur_behind is forced to 0 when the window is not
// layered.
void Host::StoreOptions(const HostOptions& options) {
  window_alpha = options.window_alpha.value_or(-1);
  image_mode = options.image_mode.value_or(0);
  edge_blend = options.edge_blend.value_or(1);
  frame_style = options.frame_style.value_or(7);
  sizable = options.sizable.value_or((desktop().style(handle()) & os::WS_THICKFRAME) != 0 ? 1 : 0);
  drag_move = options.drag_move.value_or(1);
  caption_maximises = options.caption_maximises.value_or(0);
  blur_behind = window_alpha == -1 ? 0 : options.blur_behind.value_or(0);
  // On OS major version 6, a left-out blur_behind becomes 1 even when the window is not layered.
  // SetBackground only applies the blur to layered windows.
  if (OsMajorVersion == 6 && !options.blur_behind) blur_behind = 1;
  if (options.skin_source_window) skin_source_window = *options.skin_source_window;
  nine_grid_centre = options.nine_grid_centre.value_or(os::Rect{});
}

void Host::StripFrame(const HostOptions& options) {
  std::uint32_t style = desktop().style(handle());
  // The comparison holds both when the flags are left out and when they are nonzero, so the system
  // menu is dropped only for an explicit 0.
  if (options.caption_flags != std::optional<std::uint32_t>(0)) style |= os::WS_SYSMENU;
  caption_flags = CaptionFlagsFor(options.caption_flags, style);
  style |= os::WS_POPUP;
  // Stored as the HostRecord subobject's address, because GetHostRecord reads the property back as
  // a HostRecord and GetHost casts down from there.
  self_handle = reinterpret_cast<std::intptr_t>(static_cast<HostRecord*>(this));
  desktop().set_prop(handle(), kWindowHostProperty, self_handle);
  default_cursor = DefaultCursor;
  style &= ~(os::WS_THICKFRAME | os::WS_DLGFRAME | os::WS_BORDER);
  if ((caption_flags & CF_MINIMIZE) == 0) style &= ~os::WS_MINIMIZEBOX;
  if ((caption_flags & CF_MAXIMIZE) == 0) style &= ~os::WS_MAXIMIZEBOX;
  desktop().set_style(handle(), style);
  DragMove(drag_move);
}

// Also called from HandleSize. Re-pointing the redraw queue matters there, because it holds a raw
// pointer into the graphics object being replaced.
void Host::CreateSurfaces() {
  CreateSurface(offscreen, &offscreen_graphics, size.width, size.height, desktop().scale());
  CreateSurface(background, nullptr, size.width, size.height, desktop().scale());
  RedrawQueue(redraw_queue).Init(window, self_handle, offscreen_graphics.get());
}

// A class missing from the registry just skips that element. The title starts with zero width, and
// LayoutCaption gives it its width later.
void Host::CreateCaptionElements() {
  const CaptionElementClasses& classes = CaptionElementRegistry();
  if ((caption_flags & CF_ICON) != 0 && classes.icon) {
    icon_picture =
        classes.icon(window, MakeRectF(11, 11, 16, 16), GetWindowIcon(desktop(), handle(), false));
    if (icon_picture) icon_picture->SetFocusable(0);
  }
  if ((caption_flags & CF_TITLE) != 0 && classes.title) {
    std::u16string text = desktop().window_text(handle());
    if (text.size() > kMaxTitleLength) text.resize(kMaxTitleLength);
    title_label = classes.title(window, MakeRectF(0, 9, 0, 18), WideToAnsi(text));
  }
  caption_buttons.clear();
  if (!classes.button) return;
  // Buttons are placed right to left, close 39 wide and the others 28. Example: width 400 with
  // close and minimize puts close at 349 and minimize at 321.
  int x = size.width - 12;
  for (const std::uint32_t code : kCaptionButtonOrder) {
    if ((caption_flags & code) == 0) continue;
    const int button_width = code == CF_CLOSE ? 39 : 28;
    x -= button_width;
    std::unique_ptr<Element> button =
        classes.button(window, MakeRectF(x, 7, button_width, 19), code);
    if (button) caption_buttons.push_back(std::move(button));
  }
}

void Host::CreateToolTipWindow() {
  tooltip_window = CreateToolTip(desktop());
  tooltip = {.window = handle(), .rect = {}, .text = {}};
  desktop().send_message(tooltip_window, TTM_SETMAXTIPWIDTH, 0, 1024);
}

// busy stays at 1 until the end so nothing composes from half-released state.
void Host::Detach() {
  if (!subclassed_) return;
  busy = 1;
  // Restored first so that no further window message reaches the host while it is being taken
  // apart.
  desktop().set_window_proc(handle(), previous_window_proc);
  RedrawQueue(redraw_queue).Clear();
  // The sibling is read before Destroy because the destroyed element can no longer be followed.
  for (Element* element = first_root; element != nullptr;) {
    Element* next = element->next_sibling;
    element->Destroy();
    element = next;
  }
  DropPostedElementMessages();
  deferred_areas.clear();
  clip_region.reset();
  background_image.reset();
  lent_image_ = nullptr;
  desktop().destroy_window(tooltip_window);
  tooltip_window = {};
  // Capture is released only when a press or mouse tracking may hold it.
  if (pressed_state != 0 || mouse_tracking != 0) {
    pressed_state = 0;
    mouse_tracking = 0;
    desktop().release_capture();
  }
  pressed_element = focused_element = hovered_element = keyboard_focus_element = nullptr;
  first_root = last_root = nullptr;
  caption_flags = 0;
  offscreen_graphics.reset();
  offscreen = {};
  background = {};
  fade = {};
  // The fade timer uses self_handle as its identifier, so this stops a fade still running.
  desktop().kill_timer(handle(), static_cast<std::uintptr_t>(self_handle));
  hotkeys.clear();
  caption_buttons.clear();
  icon_picture.reset();
  title_label.reset();
  desktop().remove_prop(handle(), kWindowHostProperty);
  subclassed_ = false;
  deferred_areas.clear();
  busy = 0;
}

void Host::DropPostedElementMessages() {
  // Destroyed elements post their last areas, and posted events may still wait; nothing will
  // handle them now, and the window may live on without a host, so they are taken off the
  // queue here and what they carry is freed. A quit message taken with them is posted again.
  std::optional<int> quit;
  os::Message pending;
  const auto take = [&](std::uint32_t code) {
    return desktop().peek_message(pending, handle(), code, code, os::PM_REMOVE);
  };
  // Invalidation messages are drained before delivery messages. A quit code found among them is
  // kept for reposting.
  for (const std::uint32_t code : {EXM_INVALIDATE, EXM_DELIVER}) {
    while (take(code)) {
      if (pending.message == os::WM_QUIT) {
        quit = static_cast<int>(pending.wparam);
      } else if (code == EXM_INVALIDATE) {
        ReleaseInvalidatedArea(pending.wparam, pending.lparam);
      } else {
        ReleaseDeliveryBlock(pending.wparam, pending.lparam);
      }
    }
  }
  if (quit) desktop().post_quit_message(*quit);
}

// Only the buttons' position changes here; their sizes stay as created.
void Host::LayoutCaption() {
  if (caption_flags == 0) return;
  // During a render the host is busy and would refuse the recomposition a move asks for,
  // so the element would wait for it for ever; the render composes everything afterwards.
  const bool redraw = busy == 0;
  // Example: width 400 with close and two buttons gives x = 383, buttons at 355 and 327, and a
  // title from 28 that is 299 wide.
  int x = size.width - 5;
  if ((caption_flags & CF_CLOSE) != 0) x -= 12;
  for (const std::unique_ptr<Element>& button : caption_buttons) {
    x -= 28;
    button->Move({.x = static_cast<float>(x), .y = 7.0f, .redraw = redraw});
  }
  if ((caption_flags & CF_TITLE) != 0 && title_label) {
    const int left = (caption_flags & CF_ICON) != 0 ? 28 : 11;
    title_label->Move({.x = static_cast<float>(left),
                       .y = 10.0f,
                       .width = static_cast<float>(x - left),
                       .height = 20.0f,
                       .redraw = redraw});
  }
}

// Reads the value when none is given and sets it otherwise; the same pattern is used by
// FrameStyle.
int Host::DragMove(std::optional<int> value) {
  if (value) drag_move = *value;
  return drag_move;
}

int Host::FrameStyle(std::optional<int> value) {
  if (value) frame_style = *value;
  return frame_style;
}

void Host::SetShadowColour(std::int64_t colour) {
  shadow_colour = colour;
}

void Host::SetCloseEffect(int effect) {
  close_effect = effect;
}

void Host::SetDefaultCursor(os::CursorShape cursor) {
  default_cursor = cursor;
}

// Without an area, the whole window is presented.
void Host::Present(std::optional<RectF> area) {
  PresentArea(this, area.value_or(MakeRectF(0, 0, size.width, size.height)));
}

void Host::QueueRedraw(const RectF& area, int mode) {
  RedrawQueue(redraw_queue).Add(area, mode);
}

namespace {

// Returns the routine just stored, not the one it replaced.
Routine Exchange(Routine& slot, Routine routine) {
  slot = std::move(routine);
  return slot;
}

}  // namespace

Routine Host::SetPaintHandler(Routine r) {
  return Exchange(paint_routine, std::move(r));
}
Routine Host::SetMessageFilter(Routine r) {
  return Exchange(message_filter, std::move(r));
}
Routine Host::SetSizeHandler(Routine r) {
  return Exchange(size_routine, std::move(r));
}
Routine Host::SetMouseDownHandler(Routine r) {
  return Exchange(mouse_down_routine, std::move(r));
}
Routine Host::SetMouseUpHandler(Routine r) {
  return Exchange(mouse_up_routine, std::move(r));
}
Routine Host::SetClickHandler(Routine r) {
  return Exchange(click_routine, std::move(r));
}
Routine Host::SetDoubleClickHandler(Routine r) {
  return Exchange(double_click_routine, std::move(r));
}
Routine Host::SetRightDownHandler(Routine r) {
  return Exchange(right_down_routine, std::move(r));
}
Routine Host::SetRightUpHandler(Routine r) {
  return Exchange(right_up_routine, std::move(r));
}
Routine Host::SetMouseLeaveHandler(Routine r) {
  return Exchange(mouse_leave_routine, std::move(r));
}
Routine Host::SetMouseEnterHandler(Routine r) {
  return Exchange(mouse_enter_routine, std::move(r));
}
Routine Host::SetFocusHandler(Routine r) {
  return Exchange(focus_routine, std::move(r));
}
Routine Host::SetBlurHandler(Routine r) {
  return Exchange(blur_routine, std::move(r));
}

// Null when no host record is bound or the record is not a Host.
Host* GetHost(const HostWindow& window) {
  return dynamic_cast<Host*>(GetHostRecord(window));
}

}  // namespace directui
