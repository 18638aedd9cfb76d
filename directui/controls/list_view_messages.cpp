// The list's message handler: the element's life cycle and the messages the list sends itself
// to repaint and scroll on the window's thread.
#include "directui/controls/list_view.h"

#include <algorithm>

#include "directui/core/element/element_messages.h"
#include "directui/core/element/redraw_queue.h"
#include "platform/os/messages.h"

namespace directui {

namespace os = platform::os;
namespace lg = list_geometry;

// Dispatches the list's element messages in two passes. First, writes queued by other threads are
// applied, or dropped on WM_DESTROY, and mouse and key input settles any late painting. Then a
// second switch routes life-cycle, paint, input, focus, size and the list's own LVM_ messages to
// their handlers. When the host's redraw queue is paced, row changes and vertical scrolls are
// recorded in late_rows_ and late_scroll_ and carried out by PaintLate on EXM_BEFOREFRAME;
// otherwise they paint at once. A handled wheel or navigation key returns 0, and every other path
// returns -1.
LRESULT ListView::HandleMessage(Element*, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  // Other threads' writes come before anything the list handles, except its end.
  if (message == os::WM_DESTROY) {
    foreign_writes_.Drop();
  } else {
    ApplyForeignWrites();
  }
  switch (message) {
    case os::WM_MOUSEMOVE:
    case os::WM_LBUTTONDOWN:
    case os::WM_RBUTTONDOWN:
    case os::WM_LBUTTONUP:
    case os::WM_RBUTTONUP:
    case os::WM_MOUSEWHEEL:
    case os::WM_KEYDOWN:
      // Input finds the rows where the picture shows them.
      SettleLate();
      break;
    default:
      break;
  }
  switch (message) {
    case EXM_BEFOREFRAME:
      PaintLate();
      break;
    case os::WM_CREATE:
      OnCreate();
      break;
    case os::WM_DESTROY:
      OnDestroy();
      break;
    case os::WM_PAINT:
      PaintRows(false, true);
      ComposeView();
      break;
    case os::WM_MOUSEMOVE:
      OnMouseMove(lparam);
      break;
    case EXM_MOUSELEAVE:
      OnMouseLeave();
      break;
    case os::WM_LBUTTONDOWN:
    case os::WM_RBUTTONDOWN:
      OnPress(message, lparam);
      break;
    case os::WM_LBUTTONUP:
    case os::WM_RBUTTONUP:
      OnRelease(message, lparam);
      break;
    case os::WM_MOUSEWHEEL:
      // Taken whenever the rows can scroll, at an end too; otherwise the parent is asked.
      if (OnWheel(wparam)) return 0;
      break;
    case os::WM_KEYDOWN:
      if (OnNavigationKey(wparam)) return 0;
      break;
    case EXM_SETFOCUS:
    case EXM_KILLFOCUS:
      OnFocusChange(message == EXM_SETFOCUS);
      // Only the current row can carry the focus frame, so only that row is repainted and pushed
      // to the window.
      PaintRow(current_row, true);
      break;
    case EXM_SIZE:
      OnSize();
      break;
    case EXM_ALPHACHANGED:
      horizontal_bar.SetAlpha(static_cast<int>(lparam));
      vertical_bar.SetAlpha(static_cast<int>(lparam));
      break;
    case EXM_PRERENDER:
      OnPrerender();
      break;
    case LVM_COLUMNSCHANGED:
      OnColumnsChanged(lparam);
      break;
    case LVM_UPDATERANGE:
      UpdateVerticalRange();
      break;
    case LVM_ROWSCHANGED:
      OnRowsChanged(wparam, static_cast<int>(lparam));
      break;
    case LVM_CLEARED:
      OnCleared();
      break;
    case LVM_SCROLLTO:
      OnScrollTo(static_cast<int>(lparam));
      break;
    default:
      break;
  }
  return -1;
}

void ListView::OnCreate() {
  // Layout comes first: the scroll bars and every surface size are read from the header, body and
  // view rectangles it sets.
  UpdateLayout();
  CreateScrollBars();
  RecomputeTotalWidth();
  PaintBackground();
  PaintHeader(false);
  // Passing true rebuilds the rows surface for the new body before the visible rows are painted
  // into it.
  PaintRows(true, true);
  PlaceScrollBars();
}

void ListView::OnDestroy() {
  // Every surface, cache, row and column is released, and the geometry goes back to the values
  // CreateScrollBars starts from, so a later create begins from the same state.
  prepared_texts_.clear();
  late_rows_.clear();
  late_scroll_ = false;
  background_surface_ = {};
  header_surface = {};
  rows_graphics_.reset();
  rows_surface_ = {};
  ForgetRowsPicture();
  // Swapping with an empty vector frees the rows' storage, which clear() alone would keep.
  std::vector<ListRow>().swap(rows);
  cells_.Clear();
  columns.clear();
  selection.clear();
  own_font.reset();
  string_format = {};
  inner = body = view = header = RectF{};
  horizontal_offset = vertical_offset = 0;
  first_visible = last_visible = 1;
  hot_row = hot_column = current_row = 0;
  column_resize_ = {};
  total_width = content_height = 0;
  range_update_posted_ = false;
  PublishShape();
}

void ListView::OnSize() {
  // Unlike OnCreate, the header is painted with force set so its surface is rebuilt, and the
  // vertical range is recomputed last, once PaintHeader has settled the view's height.
  UpdateLayout();
  RecomputeTotalWidth();
  PaintBackground();
  PaintHeader(true);
  PaintRows(true, true);
  PlaceScrollBars();
  UpdateVerticalRange();
}

void ListView::OnPrerender() {
  // With single selection only the current row is repainted and pushed; otherwise the whole
  // visible range is repainted and the view recomposed.
  if (single_selection != 0) {
    PaintRow(current_row, true);
    return;
  }
  PaintRows(false, true);
  ComposeView();
}

void ListView::OnColumnsChanged(LPARAM lparam) {
  PaintHeader(false);
  // Only lparam 1 rebuilds and repaints the rows surface; any other value repaints just the header
  // over the existing rows picture.
  if (lparam == 1) PaintRows(true, true);
  ComposeView();
}

void ListView::OnRowsChanged(WPARAM what, int row) {
  // When painting is paced and the row is in view, the changed row is queued at most once and
  // waits for the frame; otherwise it is repainted at once and forgotten when RepaintRow gives 0.
  if (what == kRowChanged) {
    if (PaintsLate() && InVisibleRange(row)) {
      if (std::find(late_rows_.begin(), late_rows_.end(), row) == late_rows_.end()) {
        late_rows_.push_back(row);
      }
      AskForFrame();
      return;
    }
    if (RepaintRow(row) == 0) ForgetRow(row);
    return;
  }
  if (RepaintRowsFrom(row) == 1) return;
  // A change above the view moves every row in it.
  if (row < first_visible && vertical_bar.visible != 0) {
    // A deletion can leave the offset past the new end, so LimitVerticalOffset pulls it back
    // within content_height and the view's height.
    if (what == kRowDeleted) {
      vertical_offset =
          lg::LimitVerticalOffset(vertical_offset, content_height, static_cast<int>(view.height));
    }
    PaintRows(false, true);
    ComposeView();
  }
}

void ListView::OnCleared() {
  // The horizontal bar returns to its start and the vertical range is recomputed for the cleared
  // content before the rows are repainted.
  horizontal_bar.Position(0);
  UpdateVerticalRange();
  PaintRows(false, true);
  ComposeView();
}

void ListView::OnScrollTo(int position) {
  // The rows move first, then the bar's position is set to the same value.
  OnVScroll(position);
  vertical_bar.Position(position);
}

void ListView::UpdateVerticalRange() {
  range_update_posted_ = false;
  // The bar shows only when the content is taller than the view: content_height 500 in a view 300
  // high gives a maximum of 200 and a page of 300.
  const bool needed = static_cast<float>(content_height) - view.height > 1e-7f;
  vertical_bar.SetVisible(needed ? 1 : 0);
  if (needed) {
    vertical_bar.Maximum(content_height - static_cast<int>(view.height));
    // A press on the track moves the rows by a view's height.
    vertical_bar.PageSize(static_cast<int>(view.height));
    // The view gives 10 pixels to the vertical bar, and the rows are recomposed only when that
    // changes its width.
    const bool narrowed = view.width != body.width - 10;
    view.width = body.width - 10;
    // The horizontal bar ends where the vertical one starts.
    horizontal_bar.SetWidth(view.width - 2);
    if (narrowed) ComposeView();
    return;
  }
  // With nothing to scroll the rows go back to the top; PaintRows with paint false only recomputes
  // the visible range.
  if (vertical_offset != 0) {
    vertical_offset = 0;
    PaintRows(false, false);
    vertical_bar.Position(0);
  }
  view.width = body.width;
  horizontal_bar.SetWidth(body.width - 2);
}

void ListView::OnHScroll(int position) {
  OnWindowThread([&] {
    // Offsets are the negated bar position: position 40 sets horizontal_offset to -40, and
    // ComposeView draws the header and rows surfaces 40 pixels to the left.
    horizontal_offset = -position;
    ComposeView();
    return 0;
  });
}

void ListView::OnVScroll(int position) {
  OnWindowThread([&] {
    vertical_offset = -position;
    if (PaintsLate()) {
      // The rows in view are known at once; their picture moves with the next frame.
      const lg::RowRange range = lg::VisibleRows(Layout(), static_cast<int>(view.height));
      first_visible = range.first;
      last_visible = range.last;
      late_scroll_ = true;
      AskForFrame();
      return 0;
    }
    ScrollRows();
    return 0;
  });
}

bool ListView::PaintsLate() const {
  // Pacing is decided by the host's redraw queue; without a host the list never paints late.
  return host != nullptr && RedrawQueue(host->redraw_queue).Paced();
}

void ListView::AskForFrame() {
  // With no host, or when the queue does not take the list, the late work is done at once instead
  // of waiting for a frame.
  if (host == nullptr || !RedrawQueue(host->redraw_queue).AddBeforeFrame(this)) PaintLate();
}

void ListView::PaintLate() {
  // painting_late_ stops a nested call from running the late work again while it is under way.
  if (painting_late_) return;
  painting_late_ = true;
  // The scroll goes first, so the queued rows are painted into the scrolled surface.
  if (late_scroll_) {
    late_scroll_ = false;
    ScrollRows();
  }
  std::vector<int> written;
  // Swapping takes the queue out before repainting, so rows queued meanwhile wait in late_rows_
  // for the next frame and the vector being looped over never changes.
  written.swap(late_rows_);
  for (const int row : written) {
    if (RepaintRow(row) == 0) ForgetRow(row);
  }
  painting_late_ = false;
}

}  // namespace directui
