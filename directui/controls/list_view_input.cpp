// The list's mouse and keys: hit testing, the row under the pointer and its tooltip, presses and
// the selection they make, releases that click, check boxes, the wheel, the selection moved by
// keys and the focus ring.
#include "directui/controls/list_view.h"

#include <algorithm>

#include "directui/core/drawing/draw_border.h"
#include "directui/core/host/host_record.h"

#include "platform/os/messages.h"
#include "platform/os/virtual_keys.h"

namespace directui {

namespace os = platform::os;
namespace lg = list_geometry;

namespace {

// Half-open on the right and bottom, so two adjacent row rectangles never both contain a point.
bool Inside(const RectF& r, float x, float y) {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

}  // namespace

// Converts from the host's coordinates to the element and then to the view. It tries only rows
// first_visible..last_visible and stops at the first invalid one. It returns 1 when a row is hit.
// The column stays 1 unless the style is report and want_column is set.
int ListView::HitTest(int x, int y, int* row, int* column, bool want_column) {
  return OnWindowThread([&] {
    int found_row = 0;
    int found_column = 1;
    int result = 0;
    float px = static_cast<float>(x) - bounds.x;
    float py = static_cast<float>(y) - bounds.y;
    if (Inside(view, px, py)) {
      px -= view.x;
      py -= view.y;
      for (int r = first_visible; r <= last_visible && Valid(r, std::nullopt); ++r) {
        if (Inside(lg::RowRect(Layout(), r), px, py)) {
          found_row = r;
          result = 1;
          break;
        }
      }
      if (style == lg::kStyleReport && want_column) {
        // The column search works in content coordinates, so the horizontal scroll is taken out of
        // px.
        found_column = lg::ColumnAt(ColumnWidths(), px - static_cast<float>(horizontal_offset));
      }
    }
    if (row != nullptr) *row = found_row;
    if (column != nullptr) *column = found_column;
    return result;
  });
}

void ListView::SetRowStateAndPush(int row, int state) {
  // Lets callers pass current_row or hot_row even when they are 0 or stale.
  if (!Valid(row, std::nullopt)) return;
  Row(row).state = state;
  PaintRow(row, true);
}

// --- hover ----------------------------------------------------------------------------------

void ListView::OnMouseMove(LPARAM lparam) {
  // While a divider is being dragged, movement only resizes: there is no hover, tooltip or
  // selection change.
  if (column_resize_.column != 0) {
    DragColumnDivider(os::x_of_lparam(lparam));
    return;
  }
  // Over a divider the pointer shows that it can be dragged.
  cursor = HeaderDividerAt(os::x_of_lparam(lparam), os::y_of_lparam(lparam)) != 0
               ? os::CursorShape::size_we
               : os::CursorShape::none;
  int row = 0;
  int column = 1;
  HitTest(os::x_of_lparam(lparam), os::y_of_lparam(lparam), &row, &column, true);
  if (row == 0) {
    ApplyToolTip(std::string());
    OnMouseLeave();
    return;
  }
  // In hover-select mode the pointer itself selects. press_routine runs first, and the row is
  // checked again because the routine may change the rows.
  if (hover_select != 0) {
    if (row == current_row) return;
    RaiseRowEvent(press_routine, row, 0, 0);
    if (!Valid(row, std::nullopt)) return;
    SetRowStateAndPush(current_row, kRowNormal);
    SetRowStateAndPush(row, kRowSelected);
    current_row = row;
    return;
  }
  // Selected rows keep their state and never turn hot. The tooltip changes when the row or the
  // column under the pointer changes.
  if (row != hot_row) {
    ApplyToolTip(Cell(row, column).text);
    if (Valid(hot_row, std::nullopt) && Row(hot_row).state != kRowSelected) {
      SetRowStateAndPush(hot_row, kRowNormal);
    }
    if (Row(row).state != kRowSelected) SetRowStateAndPush(row, kRowHot);
  } else if (column != hot_column) {
    ApplyToolTip(Cell(row, column).text);
  }
  hot_row = row;
  hot_column = column;
}

void ListView::OnMouseLeave() {
  if (hot_row != 0 && Valid(hot_row, std::nullopt) && Row(hot_row).state != kRowSelected) {
    SetRowStateAndPush(hot_row, kRowNormal);
  }
  // No row is under the pointer any more, selected or not: the next one it meets is new.
  hot_row = 0;
}

// --- column dividers -------------------------------------------------------------------------

int ListView::HeaderDividerAt(int x, int y) const {
  // Dividers exist only in report style with a visible header and at least one column.
  if (style != lg::kStyleReport || header_hidden != 0 || columns.empty()) return 0;
  const float px = static_cast<float>(x) - bounds.x;
  const float py = static_cast<float>(y) - bounds.y;
  // The grip reaches a little past the header's ends, as far as it reaches across an edge.
  const RectF grip{header.x - lg::kDividerGrip, header.y, header.width + 2 * lg::kDividerGrip,
                   header.height};
  if (!Inside(grip, px, py)) return 0;
  return lg::DividerAt(ColumnWidths(), px - header.x - static_cast<float>(horizontal_offset));
}

bool ListView::StartColumnResize(int x, int y) {
  const int column = HeaderDividerAt(x, y);
  if (column == 0) return false;
  // Keeps the press x and the starting width, so each drag step is measured from the press and
  // errors do not accumulate.
  column_resize_ = {.column = column,
                    .pressed_x = x,
                    .width_before = columns[static_cast<std::size_t>(column - 1)].width};
  return true;
}

void ListView::DragColumnDivider(int x) {
  // The column may have been removed during the drag, and if so the resize is dropped.
  if (!Valid(std::nullopt, column_resize_.column)) {
    column_resize_ = {};
    return;
  }
  // With width_before 100, a press at 200 and x 150, the width is 50. At x 100 the width would be
  // 0, so it is held at 8.
  const int width = std::max(lg::kNarrowestDraggedColumn,
                             column_resize_.width_before + (x - column_resize_.pressed_x));
  SetColumnWidth(column_resize_.column, width);
}

// --- presses --------------------------------------------------------------------------------

void ListView::OnPress(std::uint32_t message, LPARAM lparam) {
  const int x = os::x_of_lparam(lparam);
  const int y = os::y_of_lparam(lparam);
  // Any press ends an earlier resize, and only a left press can start a new one.
  column_resize_ = {};
  if (message == os::WM_LBUTTONDOWN && StartColumnResize(x, y)) return;
  int row = 0;
  HitTest(x, y, &row, nullptr, false);
  if (row == 0) return;
  // The mouse chose a row: the next key moves from the current row again.
  key_row_ = 0;
  // A press on a check box only toggles it. The selection and press_routine are left alone.
  if (check_boxes != 0 && ToggleCheckBox(row, x, y)) return;
  RaiseRowEvent(press_routine, row, 0, 0);
  // The owner's routine may have changed the rows.
  if (!Valid(row, std::nullopt)) return;
  const os::Desktop& desktop = *host_window.desktop;
  // Single selection ignores modifiers. A negative key state is taken to mean the key is held.
  if (single_selection != 0) {
    PressSingle(row);
  } else if (desktop.key_state(os::VK_CONTROL) < 0) {
    PressWithControl(row);
  } else if (desktop.key_state(os::VK_SHIFT) < 0) {
    PressWithShift(row);
    // current_row is not updated here, so it stays the fixed end for the next Shift press.
    return;
  } else {
    PressPlain(row, message == os::WM_LBUTTONDOWN);
  }
  current_row = row;
}

bool ListView::ToggleCheckBox(int row, int x, int y) {
  ListRow& r = Row(row);
  const RectF square{static_cast<float>(r.check_x + horizontal_offset),
                     static_cast<float>(r.check_y), kCheckBoxSide, kCheckBoxSide};
  if (!Inside(square, static_cast<float>(x), static_cast<float>(y))) return false;
  r.checked = r.checked != 0 ? 0 : 1;
  PaintRow(row, true);
  RaiseRowEvent(check_routine, row, r.checked, 0);
  return true;
}

void ListView::PressSingle(int row) {
  // In single selection a press selects only the row that is currently hot.
  if (row != hot_row) return;
  if (current_row != row) SetRowStateAndPush(current_row, kRowNormal);
  SetRowStateAndPush(row, kRowSelected);
}

void ListView::PressWithControl(int row) {
  // Toggles the row alone, so selection keeps the rows in the order they were chosen.
  if (Row(row).state == kRowSelected) {
    Row(row).state = kRowNormal;
    std::erase(selection, row);
  } else {
    Row(row).state = kRowSelected;
    selection.push_back(row);
  }
  PaintRow(row, true);
}

void ListView::PressWithShift(int row) {
  // Clears without repainting each row, because PaintRows below repaints everything once.
  ClearSelectionStates(0, false);
  const int step = current_row > row ? -1 : 1;
  // Walks from the fixed end to row in either direction: current_row 5 and row 2 give 5, 4, 3, 2.
  // A current_row of 0 is skipped as invalid, so the range then starts at 1.
  for (int r = current_row;; r += step) {
    if (Valid(r, std::nullopt)) {
      Row(r).state = kRowSelected;
      selection.push_back(r);
    }
    if (r == row) break;
  }
  PaintRows(false, true);
  ComposeView();
}

void ListView::PressPlain(int row, bool left) {
  // Looked up before the clear, which empties selection.
  const bool found = FindInSelection(row) != 0;
  // A right press inside the selection keeps it, for a menu about all of it.
  if (!left && found) return;
  // The pressed row keeps its state. If it was already selected, it is not repainted.
  ClearSelectionStates(row, true);
  if (current_row != 0 && current_row != row) {
    SetRowStateAndPush(current_row, kRowNormal);
    current_row = 0;
  }
  selection.push_back(row);
  if (!found) SetRowStateAndPush(row, kRowSelected);
}

void ListView::ClearSelectionStates(int except_row, bool repaint) {
  for (const int selected : selection) {
    // Rows equal to except_row are not reset, yet selection is emptied completely, so callers must
    // add them back.
    if (selected == except_row || !Valid(selected, std::nullopt)) continue;
    Row(selected).state = kRowNormal;
    if (repaint) {
      PaintRow(selected, true);
    } else {
      ForgetRow(selected);
    }
  }
  selection.clear();
}

void ListView::OnRelease(std::uint32_t message, LPARAM lparam) {
  if (column_resize_.column != 0) {
    column_resize_ = {};  // a divider was dragged: no row was clicked
    return;
  }
  int row = 0;
  HitTest(os::x_of_lparam(lparam), os::y_of_lparam(lparam), &row, nullptr, false);
  // A click is raised only when the release lands on the row the press made current.
  if (row != current_row) return;
  RaiseRowEvent(message == os::WM_LBUTTONUP ? click_routine : right_click_routine, current_row, 0,
                0);
}

// --- wheel ----------------------------------------------------------------------------------

bool ListView::OnWheel(WPARAM wparam) {
  if (vertical_bar.visible == 0) return false;
  // Report style scrolls three rows per notch, and other styles scroll one. With row height 20, an
  // offset of -100 and the wheel turned away, the offset goes to -40, and the next notch clamps it
  // to 0.
  const int step = (style == lg::kStyleReport ? 3 : 1) * row_height;
  const auto delta = static_cast<std::int16_t>((wparam >> 16) & 0xFFFF);
  const int moved = delta > 0 ? vertical_offset + step : vertical_offset - step;
  vertical_offset = lg::LimitVerticalOffset(moved, content_height, static_cast<int>(view.height));
  vertical_bar.Position(-vertical_offset);
  ScrollRows();
  return true;
}

// --- keys -----------------------------------------------------------------------------------

bool ListView::OnNavigationKey(WPARAM key) {
  const int count = static_cast<int>(rows.size());
  // The ring is shown for every navigation key, even on an empty list, so the keyboard focus is
  // visible.
  const int from = KeyOrigin();
  int to = 0;
  switch (key) {
    case os::VK_UP:
      to = from - 1;
      break;
    case os::VK_DOWN:
      to = from + 1;
      break;
    case os::VK_PRIOR:
      to = from - RowsPerPage();
      break;
    case os::VK_NEXT:
      // With from 3, 10 rows and 4 rows per page, Prior gives -1, which the clamp below turns into
      // 1.
      to = from + RowsPerPage();
      break;
    case os::VK_HOME:
      to = 1;
      break;
    case os::VK_END:
      to = count;
      break;
    case os::VK_RETURN:
      // The owner acts on the selection; the host must not click the list as well.
      RaiseRowEvent(activate_routine_, from, 0, 0);
      return true;
    default:
      return false;
  }
  ShowFocusRing(true);
  if (count == 0) return true;
  // With no row chosen yet, every key starts at the top (End at the bottom).
  if (from == 0 && key != os::VK_END) to = 1;
  to = std::clamp(to, 1, count);
  // Shift extends the range only when several rows may be selected.
  const bool extend = host_window.desktop->input_modifiers().shift;
  MoveSelectionTo(to, extend && single_selection == 0);
  ScrollRowIntoView(to);
  return true;
}

int ListView::KeyOrigin() const {
  // A selection changed since by other hands leaves the key's row behind.
  if (Valid(key_row_, std::nullopt) &&
      rows[static_cast<std::size_t>(key_row_ - 1)].state == kRowSelected) {
    return key_row_;
  }
  return Valid(current_row, std::nullopt) ? current_row : 0;
}

void ListView::MoveSelectionTo(int row, bool extend) {
  // When extending, current_row stays the fixed end while key_row_ moves, so KeyOrigin continues
  // from the moving end.
  if (extend) {
    // The current row is the fixed end of the range, as for a press with Shift.
    if (!Valid(current_row, std::nullopt)) current_row = row;
    PressWithShift(row);
  } else if (single_selection != 0) {
    if (current_row != row) SetRowStateAndPush(current_row, kRowNormal);
    SetRowStateAndPush(row, kRowSelected);
    current_row = row;
  } else {
    PressPlain(row, true);
    current_row = row;
  }
  // Set last, after every path, so the next key starts from the row just reached.
  key_row_ = row;
}

int ListView::RowsPerPage() const {
  if (row_height <= 0) return 1;
  // With a view height of 100 and rows of 30, one page is 3 rows, and it is never less than 1.
  return std::max(static_cast<int>(view.height) / row_height, 1);
}

void ListView::ScrollRowIntoView(int row) {
  // Only report rows have a fixed height per row here, so other styles leave the work to
  // EnsureVisible.
  if (style != lg::kStyleReport || row_height <= 0) {
    EnsureVisible(row);
    return;
  }
  const int position = -vertical_offset;
  const int top = (row - 1) * row_height;
  const int bottom = top + row_height;
  const int height = static_cast<int>(view.height);
  int target = position;
  // Scrolls only as far as needed. With rows of 20, a view of 100 and position 40, row 8 ends at
  // 160, so the target becomes 60.
  if (top < position) {
    target = top;
  } else if (bottom > position + height) {
    target = bottom - height;
  }
  // A pending range update is applied first, so Maximum reflects the current content.
  if (range_update_posted_) UpdateVerticalRange();
  const int maximum = vertical_bar.visible != 0 ? vertical_bar.Maximum() : 0;
  target = std::clamp(target, 0, std::max(maximum, 0));
  if (target != position) OnScrollTo(target);
}

Routine ListView::SetRowActivateHandler(Routine routine) {
  // Returns the routine as stored.
  return OnWindowThread([&] { return activate_routine_ = std::move(routine); });
}

int ListView::SelectAll() {
  return OnWindowThread([&] {
    // Has no effect and returns 0 when only one row may be selected.
    if (single_selection != 0) return 0;
    selection.clear();
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
      Row(row).state = kRowSelected;
      selection.push_back(row);
    }
    // Gives Shift and the keys a fixed end to work from.
    if (!rows.empty() && !Valid(current_row, std::nullopt)) current_row = 1;
    ForgetRowsPicture();
    PaintRows(false, true);
    ComposeView();
    return 1;
  });
}

std::vector<int> ListView::GetSelectedRowsInOrder() {
  return OnWindowThread([&] {
    std::vector<int> selected;
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
      // Gives row order, while selection keeps the order in which rows were chosen.
      if (Row(row).state == kRowSelected) selected.push_back(row);
    }
    return selected;
  });
}

// --- focus ring -----------------------------------------------------------------------------

void ListView::OnFocusChange(bool gained) {
  // Read before the current row's repaint, which takes the host's note of a keyboard focus.
  ShowFocusRing(gained && host != nullptr && host->keyboard_focus_element == this);
}

void ListView::ShowFocusRing(bool shown) {
  // Returning early keeps a second call from saving the dashed border as the border to restore.
  if (shown == focus_ring_shown_) return;
  focus_ring_shown_ = shown;
  // The ring takes the frame's place, so the list keeps its size and nothing else moves.
  if (shown) {
    border_before_ring_ = border;
    border = kBorderDashed;
  } else {
    border = border_before_ring_;
  }
  PaintBackground();
  ComposeView();
}

}  // namespace directui
