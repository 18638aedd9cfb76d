// The list's data: creation, columns, rows, cells, the selection operations, searching, and
// the way every operation reaches the window's thread.
#include "directui/controls/list_view.h"

#include <algorithm>
#include <cstring>

#include "directui/controls/string_format.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/redraw_queue.h"
#include "platform/text/gb_characters.h"

namespace directui {

namespace gfx = platform::gfx;
namespace lg = list_geometry;

namespace {

using platform::text::CharacterLength;

// Lowers only the ASCII capitals A to Z; every other byte comes back as it was.
char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the needle matches at byte i, letters of ASCII compared without case and
// longer characters byte for byte (their later bytes may look like ASCII letters).
bool MatchesAt(std::string_view text, std::size_t i, std::string_view needle) {
  std::size_t j = 0;
  while (j < needle.size()) {
    // The text ran out before the needle did.
    if (i >= text.size()) return false;
    const std::size_t n = CharacterLength(needle, j);
    // Characters of different lengths never match, so a needle's ASCII letter is never compared
    // with a later byte of a longer character.
    if (CharacterLength(text, i) != n) return false;
    if (n > 1) {
      if (text.substr(i, n) != needle.substr(j, n)) return false;
    } else if (FoldAscii(text[i]) != FoldAscii(needle[j])) {
      return false;
    }
    i += n;
    j += n;
  }
  return true;
}

// Whether the text contains the needle without regard to letter case, starting only at
// character boundaries.
bool ContainsIgnoringCase(std::string_view text, std::string_view needle) {
  // An empty needle is contained in any text, so an inexact FindRow with empty text answers the
  // first row it looks at.
  if (needle.empty()) return true;
  for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i)) {
    if (MatchesAt(text, i, needle)) return true;
  }
  return false;
}

}  // namespace

ListView::ListView() = default;

ListView::~ListView() = default;

// --- creation -------------------------------------------------------------------------------

Element* ListView::Create(ElementParent parent, float x, float y, float width, float height,
                          const ListViewOptions& options) {
  // A style that is not given means report style; the header is hidden in the icon grid and the
  // list whatever the options say.
  style = options.style.value_or(lg::kStyleReport);
  // The arrangement follows the style (6 for the icon grid, else 4), and options.arrangement is
  // never read.
  arrangement = style == lg::kStyleIconGrid ? 6 : 4;
  header_hidden = style == lg::kStyleIconGrid || style == lg::kStyleList
                      ? 1
                      : options.header_hidden.value_or(0);
  // By default report style gets both grid-line bits (3), and the other styles get none.
  grid_lines = options.grid_lines.value_or(style == lg::kStyleReport ? 3 : 0);
  single_selection = options.single_selection.value_or(1);
  // Check boxes are only ever on in report style.
  check_boxes = style == lg::kStyleReport ? options.check_boxes.value_or(0) : 0;
  text_colour = options.text_colour.value_or(kListTextColour);
  hot_text_colour = options.hot_text_colour.value_or(0);
  selected_text_colour = options.selected_text_colour.value_or(0);
  hot_background = options.hot_background.value_or(0);
  selected_background = options.selected_background.value_or(0);
  background_colour = options.background_colour.value_or(kListBackground);
  header_text_colour = options.header_text_colour.value_or(0);
  border = options.border.value_or(kListBorder);

  own_font.reset();
  // A font of the list's own is made only when a face, a size or a style is given; a missing face
  // takes the default font's family, the size defaults to 12 and the style to 0.
  if (options.font_face || options.font_size || options.font_style) {
    const std::string face =
        options.font_face.value_or(GetFontFamilyName(DefaultFont ? &*DefaultFont : nullptr));
    own_font = CreateFontByName(face, static_cast<float>(options.font_size.value_or(12)),
                                options.font_style.value_or(0));
  }

  StringFormat format;
  format.Create({.flags = gfx::kStringFormatNoWrap | gfx::kStringFormatMeasureTrailingSpaces,
                 .language = 0,
                 .owns = 0});
  format.Align(gfx::StringAlignment::near);
  format.Trimming(gfx::StringTrimming::ellipsis_character);
  format.HotkeyPrefix(gfx::HotkeyPrefix::none);
  string_format = *format.TakeHandle();

  return InitElement({.parent = parent,
                      .bounds = {x, y, width, height},
                      .kind = kKindListView,
                      .visible = options.visible.value_or(1),
                      .focusable = 1});
}

void ListView::SetImageLists(std::optional<const ImageList*> small,
                             std::optional<const ImageList*> header_list,
                             std::optional<const ImageList*> row_list) {
  // The lambda captures by reference; OnWindowThread makes the caller wait, so the arguments
  // outlive it.
  OnWindowThread([&] {
    // Only the lists given are replaced; a list given as a null pointer clears the stored one.
    if (small) small_images = *small;
    if (header_list) header_images = *header_list;
    if (row_list) row_images = *row_list;
    // New images can change how rows are laid out, so the rows picture is forgotten and the layout
    // and scroll bars are redone.
    ForgetRowsPicture();
    UpdateLayout();
    PlaceScrollBars();
    return 0;
  });
}

void ListView::ReleaseFont() {
  OnWindowThread([&] {
    own_font.reset();
    ForgetRowsPicture();
    return 0;
  });
}

// --- columns --------------------------------------------------------------------------------

int ListView::AddColumn(std::string_view title, const ColumnOptions& options) {
  return OnWindowThread([&] {
    const int count = GetColumnCount();
    // A position of 0, or none, appends the column; result is the column's number counted from 1.
    const int position = options.position.value_or(0);
    int index = count;
    int result = count + 1;
    if (position != 0) {
      // With 2 columns, position 5 adds nothing and answers 5, the same as a valid position would
      // answer.
      if (position < 1 || position > count + 1) return position;
      index = position - 1;
      result = position;
    }
    // The first column is always drawn from the left.
    const int alignment = index == 0 ? 0 : options.alignment.value_or(0);
    columns.insert(columns.begin() + index, ListColumn{.title = std::string(title),
                                                       .alignment = alignment,
                                                       .width = options.width.value_or(50),
                                                       .icon = options.icon.value_or(-1)});
    // A new column's cells start without a picture.
    cells_.InsertColumn(static_cast<std::size_t>(index), 0);
    RecomputeTotalWidth();
    // The lparam of 1 asks for the rows to be repainted too, because their cells moved.
    SendEvent(LVM_COLUMNSCHANGED, 0, 1);
    return result;
  });
}

int ListView::DeleteColumn(int column) {
  return OnWindowThread([&] {
    // Columns are counted from 1; an invalid column answers 0 and changes nothing.
    if (!Valid(std::nullopt, column)) return 0;
    columns.erase(columns.begin() + (column - 1));
    cells_.DeleteColumn(static_cast<std::size_t>(column - 1));
    RecomputeTotalWidth();
    SendEvent(LVM_COLUMNSCHANGED, 0, 1);
    return 1;
  });
}

std::string ListView::GetColumnTitle(int column) {
  return OnWindowThread([&] {
    return Valid(std::nullopt, column) ? columns[static_cast<std::size_t>(column - 1)].title
                                       : std::string();
  });
}

void ListView::SetColumnTitle(int column, std::string_view title) {
  OnWindowThread([&] {
    if (!Valid(std::nullopt, column)) return 0;
    std::string& stored = columns[static_cast<std::size_t>(column - 1)].title;
    if (stored == title) return 0;
    stored = title;
    // The lparam of 0 means only the header needs painting again; the rows are unchanged.
    SendEvent(LVM_COLUMNSCHANGED, 0, 0);
    return 0;
  });
}

int ListView::GetColumnWidth(int column) {
  return OnWindowThread([&] {
    return Valid(std::nullopt, column) ? columns[static_cast<std::size_t>(column - 1)].width : 0;
  });
}

int ListView::SetColumnWidth(int column, int width) {
  return OnWindowThread([&] {
    if (!Valid(std::nullopt, column)) return 0;
    int& stored = columns[static_cast<std::size_t>(column - 1)].width;
    // The same width answers 1 without recomputing anything.
    if (stored == width) return 1;
    stored = width;
    RecomputeTotalWidth();
    // Unlike the other column changes, this one is posted rather than sent.
    PostEvent(LVM_COLUMNSCHANGED, 0, 1);
    return 1;
  });
}

int ListView::GetColumnIcon(int column) {
  return OnWindowThread([&] {
    return Valid(std::nullopt, column) ? columns[static_cast<std::size_t>(column - 1)].icon : 0;
  });
}

int ListView::SetColumnIcon(int column, int icon) {
  return OnWindowThread([&] {
    if (!Valid(std::nullopt, column)) return 0;
    int& stored = columns[static_cast<std::size_t>(column - 1)].icon;
    if (stored == icon) return 1;
    stored = icon;
    SendEvent(LVM_COLUMNSCHANGED, 0, 0);
    return 1;
  });
}

int ListView::GetColumnCount() {
  return OnWindowThread([&] { return static_cast<int>(columns.size()); });
}

// --- rows -----------------------------------------------------------------------------------

int ListView::GetRowCount() {
  return OnWindowThread([&] { return static_cast<int>(rows.size()); });
}

ListRow ListView::MakeRow(const InsertRowOptions& options) const {
  ListRow row;
  row.data = options.data.value_or(0);
  row.indent = options.indent.value_or(0);
  // A row without its own colour takes the list's text colour as it is at the time of insertion.
  row.text_colour = options.text_colour.value_or(text_colour);
  return row;
}

int ListView::InsertRow(std::string_view text, const InsertRowOptions& options) {
  return OnWindowThread([&] { return DoInsertRow(text, options); });
}

int ListView::DoInsertRow(std::string_view text, const InsertRowOptions& options) {
  // Without columns there is no cell to hold the text, so nothing is inserted.
  if (columns.empty()) return 0;
  // Painting what waits happens before the insert renumbers the rows, so the row numbers in
  // late_rows_ still name the rows they were recorded for.
  SettleLate();
  const int count = static_cast<int>(rows.size());
  int result = count + 1;
  if (options.position) {
    // A place outside the list changes nothing at all.
    if (*options.position < 1 || *options.position > count + 1) return *options.position;
    result = *options.position;
  }
  rows.insert(rows.begin() + (result - 1), MakeRow(options));
  InsertCells(result, text, options.icon.value_or(-1));
  // Every row from the new one on now sits one place lower, so the rows surface no longer shows
  // any of them truly.
  ForgetRowsFrom(result);
  // The icon grid recomputes its height for count + 1 items; the other styles grow by exactly one
  // row_height.
  if (style == lg::kStyleIconGrid) {
    content_height =
        lg::GridContentHeight(count + 1, static_cast<int>(inner.width), item_width, row_height);
  } else {
    content_height += row_height;
  }
  // Selected rows at or after the new row move down; a selection of {2, 5} becomes {2, 6} after an
  // insert at 3.
  for (int& selected : selection) {
    if (selected >= result) ++selected;
  }
  PostRangeUpdate();
  // Only a repaint that was asked for and falls in the visible range is sent right away.
  if (options.repaint && InVisibleRange(result)) SendEvent(LVM_ROWSCHANGED, kRowInserted, result);
  return result;
}

int ListView::AppendRows(std::size_t count,
                         const std::function<void(int row, std::span<ListCell> cells)>& fill) {
  return OnWindowThread([&] {
    // Neither a list without columns nor a count of 0 changes anything, and both answer 0.
    if (columns.empty() || count == 0) return 0;
    SettleLate();
    const int first = static_cast<int>(rows.size()) + 1;
    rows.reserve(rows.size() + count);
    // Every new row is a copy of a default row: data 0, indent 0 and the list's text colour.
    rows.resize(rows.size() + count, MakeRow({}));
    // All the cells are appended before any fill call, so RowCells is valid for each new row as
    // fill gets it.
    for (std::size_t i = 0; i < count; ++i) cells_.Append();
    for (std::size_t i = 0; i < count; ++i) {
      const int row = first + static_cast<int>(i);
      fill(row, RowCells(row));
    }
    ForgetRowsFrom(first);
    const int added = static_cast<int>(count);
    if (style == lg::kStyleIconGrid) {
      content_height = lg::GridContentHeight(static_cast<int>(rows.size()),
                                             static_cast<int>(inner.width), item_width, row_height);
    } else {
      content_height += row_height * added;
    }
    PostRangeUpdate();
    // Only new rows inside the visible range are repainted: with rows 1 to 20 in view and 30 rows
    // already there, appending 10 (first = 31) repaints none.
    for (int row = std::max(first, first_visible); row <= last_visible && row < first + added;
         ++row) {
      RowChanged(row, true);
    }
    return first;
  });
}

int ListView::DeleteRow(int row) {
  return OnWindowThread([&] { return DoDeleteRow(row); });
}

int ListView::DoDeleteRow(int row) {
  if (!Valid(row, std::nullopt)) return 0;
  SettleLate();
  // The deleted row leaves the selection and higher numbers drop by one: {2, 5, 7} becomes {2, 6}
  // when row 5 goes.
  std::erase(selection, row);
  for (int& selected : selection) {
    if (selected > row) --selected;
  }
  rows.erase(rows.begin() + (row - 1));
  cells_.Erase(static_cast<std::size_t>(row - 1));
  ForgetRowsFrom(row);
  if (style == lg::kStyleIconGrid) {
    // The icon grid's width goes back to the view's width, and its height is recomputed for the
    // remaining items.
    total_width = static_cast<int>(view.width);
    content_height = lg::GridContentHeight(static_cast<int>(rows.size()),
                                           static_cast<int>(inner.width), item_width, row_height);
  } else {
    content_height -= row_height;
  }
  // The range update is sent at once here, while an insert only posts it.
  SendEvent(LVM_UPDATERANGE, 0, 0);
  SendEvent(LVM_ROWSCHANGED, kRowDeleted, row);
  return 1;
}

void ListView::Clear() {
  OnWindowThread([&] {
    DoClear();
    return 0;
  });
}

void ListView::DoClear() {
  SettleLate();
  // Swapping with an empty vector gives back the rows' memory, as cells_.Clear does for the cells.
  std::vector<ListRow>().swap(rows);
  cells_.Clear();
  ForgetRowsPicture();
  selection.clear();
  // The visible range becomes 0 to 0, so InVisibleRange is false for every row number from 1 on
  // until the range is set again.
  first_visible = last_visible = 0;
  hot_row = 0;
  current_row = 0;
  horizontal_offset = vertical_offset = 0;
  content_height = 0;
  SendEvent(LVM_CLEARED, 0, 0);
}

void ListView::SetCellText(int row, std::optional<int> column, std::string_view text,
                           bool repaint) {
  // A column that is not given means the first column.
  const int at = column.value_or(1);
  switch (WayOfWrite()) {
    case WriteWay::now:
      DoSetCellText(row, at, text, repaint);
      break;
    case WriteWay::recorded:
      // The caller's text may be gone when the window's thread gets to it.
      foreign_writes_.Add(*this, [this, row, at, owned = std::string(text), repaint] {
        DoSetCellText(row, at, owned, repaint);
      });
      break;
    // A list without a window drops the text without a word.
    case WriteWay::nowhere:
      break;
  }
}

void ListView::DoSetCellText(int row, int column, std::string_view text, bool repaint) {
  if (!Valid(row, column)) return;
  std::string& stored = Cell(row, column).text;
  // Text that is already there causes neither a repaint nor a forgotten row.
  if (stored == text) return;
  stored = text;
  RowChanged(row, repaint);
}

std::string ListView::GetCellText(int row, std::optional<int> column) {
  return OnWindowThread([&] {
    return Valid(row, column.value_or(1)) ? Cell(row, column.value_or(1)).text : std::string();
  });
}

int ListView::SetRowData(int row, int value) {
  // A recorded write answers 1 when the row is valid by the shape published after the last
  // operation, which may have changed since.
  return WriteOnWindowThread([this, row, value] { return DoSetRowData(row, value); },
                             ValidElsewhere(row, std::nullopt) ? 1 : 0);
}

int ListView::DoSetRowData(int row, int value) {
  if (!Valid(row, std::nullopt)) return 0;
  Row(row).data = value;
  return 1;
}

int ListView::GetRowData(int row) {
  return OnWindowThread([&] { return Valid(row, std::nullopt) ? Row(row).data : 0; });
}

void ListView::SetRowTextColour(int row, Argb colour, bool repaint) {
  WriteOnWindowThread(
      [this, row, colour, repaint] {
        DoSetRowTextColour(row, colour, repaint);
        return 0;
      },
      0);
}

void ListView::DoSetRowTextColour(int row, Argb colour, bool repaint) {
  if (!Valid(row, std::nullopt) || Row(row).text_colour == colour) return;
  Row(row).text_colour = colour;
  RowChanged(row, repaint);
}

int ListView::GetSelectedRow(std::optional<int> row) {
  return OnWindowThread([&] {
    if (!row) return current_row;
    // Every selected row goes back to normal and is only forgotten, not repainted; only the old
    // and the new current rows get repainted.
    for (const int selected : selection) {
      if (!Valid(selected, std::nullopt)) continue;
      Row(selected).state = kRowNormal;
      ForgetRow(selected);
    }
    selection.clear();
    if (current_row != 0 && Valid(current_row, std::nullopt)) {
      Row(current_row).state = kRowNormal;
      SendRowChanged(current_row);
    }
    // An invalid row leaves no current row, and the call answers 0.
    current_row = Valid(*row, std::nullopt) ? *row : 0;
    if (current_row != 0) {
      // The new current row is marked selected but is not added to selection, which is now empty.
      Row(current_row).state = kRowSelected;
      SendRowChanged(current_row);
    }
    return current_row;
  });
}

int ListView::FindRow(std::string_view text, const FindRowOptions& options) {
  return OnWindowThread([&] {
    // A start below 1 counts as 1; the search runs from there to the last row and does not wrap
    // around.
    const int start = std::max(options.start.value_or(1), 1);
    const bool exact = options.exact.value_or(1) != 0;
    const int wanted = options.column.value_or(1);
    // -1 means every column only in report style; in the other styles it searches column 1.
    const bool every_column = wanted == -1 && style == lg::kStyleReport;
    const int column = wanted == -1 ? 1 : wanted;
    // A column out of range finds nothing and answers 0.
    if (!every_column && (column < 1 || column > static_cast<int>(columns.size()))) return 0;
    const auto matches = [&](const ListCell& cell) {
      // An exact match compares bytes with their case; a contained match folds only ASCII letters.
      return exact ? cell.text == text : ContainsIgnoringCase(cell.text, text);
    };
    for (int r = start; r <= static_cast<int>(rows.size()); ++r) {
      const std::span<const ListCell> cells = RowCells(r);
      if (every_column) {
        for (const ListCell& cell : cells) {
          if (matches(cell)) return r;
        }
      } else if (matches(cells[static_cast<std::size_t>(column - 1)])) {
        return r;
      }
    }
    return 0;
  });
}

int ListView::FindRowByData(int value, std::optional<int> start) {
  return OnWindowThread([&] {
    for (int r = std::max(start.value_or(1), 1); r <= static_cast<int>(rows.size()); ++r) {
      if (Row(r).data == value) return r;
    }
    return 0;
  });
}

int ListView::EnsureVisible(int row) {
  return WriteOnWindowThread([this, row] { return DoEnsureVisible(row); },
                             ValidElsewhere(row, std::nullopt) ? 1 : 0);
}

int ListView::DoEnsureVisible(int row) {
  if (!Valid(row, std::nullopt)) return 0;
  // Rows inserted since the range was last updated count for the scroll maximum.
  if (range_update_posted_) UpdateVerticalRange();
  if (row >= first_visible && row <= last_visible) return 1;
  const int line = style == lg::kStyleIconGrid ? row / std::max(items_per_line, 1) + 1 : row;
  // In report style, row 30 with row_height 20 and a view 200 high gives 30 * 20 - 200 = 400,
  // which puts the row's bottom at the view's bottom.
  int target = line * row_height - static_cast<int>(view.height);
  // Without a visible vertical bar the maximum is 0, so the target clamps to 0.
  const int maximum = vertical_bar.visible != 0 ? vertical_bar.Maximum() : 0;
  target = std::max(std::min(target, maximum), 0);
  SendEvent(LVM_SCROLLTO, 0, target);
  return 1;
}

int ListView::SetCellIcon(int row, int column, int icon, bool repaint) {
  return WriteOnWindowThread(
      [this, row, column, icon, repaint] { return DoSetCellIcon(row, column, icon, repaint); },
      ValidElsewhere(row, column) ? 1 : 0);
}

int ListView::DoSetCellIcon(int row, int column, int icon, bool repaint) {
  if (!Valid(row, column)) return 0;
  // The icon is stored and the row handled as changed even when the icon was already that one.
  Cell(row, column).icon = icon;
  RowChanged(row, repaint);
  return 1;
}

int ListView::GetCellIcon(int row, int column) {
  return OnWindowThread([&] { return Valid(row, column) ? Cell(row, column).icon : 0; });
}

// --- selection ------------------------------------------------------------------------------

int ListView::SingleSelection(std::optional<int> flag) {
  return OnWindowThread([&] {
    if (flag) single_selection = *flag;
    return single_selection;
  });
}

int ListView::SelectRow(int row) {
  return OnWindowThread([&] {
    // A single-selection list refuses with 0; there GetSelectedRow sets the one selected row.
    if (!Valid(row, std::nullopt) || single_selection != 0) return 0;
    // A row already selected answers 1 without being repainted.
    if (FindInSelection(row) != 0) return 1;
    selection.push_back(row);
    Row(row).state = kRowSelected;
    SendRowChanged(row);
    return 1;
  });
}

std::vector<int> ListView::GetSelectedRows(std::vector<int>* out) {
  // The copy is taken on the window's thread, and `out` is written afterwards on the caller's
  // thread.
  std::vector<int> copy = OnWindowThread([&] { return selection; });
  if (out != nullptr) *out = copy;
  return copy;
}

int ListView::DeselectRow(int row) {
  return OnWindowThread([&] {
    if (!Valid(row, std::nullopt)) return 0;
    // A row that is not selected answers 1 and is left as it is.
    if (FindInSelection(row) == 0) return 1;
    Row(row).state = kRowNormal;
    std::erase(selection, row);
    SendRowChanged(row);
    return 1;
  });
}

int ListView::GetSelectedCount() {
  return OnWindowThread([&] { return static_cast<int>(selection.size()); });
}

int ListView::IsRowSelected(int row) {
  return OnWindowThread(
      [&] { return Valid(row, std::nullopt) && Row(row).state == kRowSelected ? 1 : 0; });
}

int ListView::HoverSelect(std::optional<int> flag) {
  return OnWindowThread([&] {
    if (flag) hover_select = *flag;
    return hover_select;
  });
}

int ListView::GetRowChecked(int row) {
  return OnWindowThread([&] { return Valid(row, std::nullopt) ? Row(row).checked : 0; });
}

int ListView::SetRowChecked(int row, int checked) {
  return WriteOnWindowThread([this, row, checked] { return DoSetRowChecked(row, checked); },
                             ValidElsewhere(row, std::nullopt) ? checked : 0);
}

int ListView::DoSetRowChecked(int row, int checked) {
  if (!Valid(row, std::nullopt)) return 0;
  if (Row(row).checked != checked) {
    Row(row).checked = checked;
    SendEvent(LVM_ROWSCHANGED, kRowChanged, row);
  }
  // The answer is the value set, so unchecking a valid row answers 0 just as an invalid row does.
  return checked;
}

// --- routines -------------------------------------------------------------------------------

Routine ListView::SetRowClickHandler(Routine routine) {
  // Answers the routine now stored, which is the one just given.
  return OnWindowThread([&] { return click_routine = std::move(routine); });
}

Routine ListView::SetRowRightClickHandler(Routine routine) {
  return OnWindowThread([&] { return right_click_routine = std::move(routine); });
}

Routine ListView::SetRowPressHandler(Routine routine) {
  return OnWindowThread([&] { return press_routine = std::move(routine); });
}

Routine ListView::SetRowCheckHandler(Routine routine) {
  return OnWindowThread([&] { return check_routine = std::move(routine); });
}

void ListView::RaiseRowEvent(const Routine& routine, int row, int value1, int value2) {
  if (!routine) return;
  const auto self = reinterpret_cast<RoutineArg>(this);
  // With a parent, the routine gets the parent first and the list second; without one, it gets the
  // list first.
  if (parent != nullptr) {
    CallRoutine(routine, reinterpret_cast<RoutineArg>(parent), self, row, value1, value2);
  } else {
    CallRoutine(routine, self, row, value1, value2);
  }
}

int ListView::RepaintRowsFrom(int row) {
  // A row outside the visible range paints nothing and answers 0; otherwise every row from it to
  // last_visible is painted.
  if (!InVisibleRange(row)) return 0;
  for (int r = row; r <= last_visible; ++r) PaintRow(r, true);
  return 1;
}

int ListView::RepaintRow(int row) {
  if (!InVisibleRange(row)) return 0;
  PaintRow(row, true);
  return 1;
}

int ListView::IsValidIndex(std::optional<int> row, std::optional<int> column) {
  return OnWindowThread([&] { return Valid(row, column) ? 1 : 0; });
}

int ListView::FindInSelection(int row, int* position) {
  const auto found = std::find(selection.begin(), selection.end(), row);
  if (found == selection.end()) return 0;
  // The position counts from 0 in the order rows were added to the selection.
  if (position != nullptr) *position = static_cast<int>(found - selection.begin());
  return 1;
}

// --- writes from other threads --------------------------------------------------------------

ListView::WriteWay ListView::WayOfWrite() {
  // Off the window's thread a write is only recorded, to be run there later.
  if (!Element::OnWindowThread()) return WriteWay::recorded;
  if (!RunsHere(*this)) return WriteWay::nowhere;
  // What other threads wrote before comes first.
  ApplyForeignWrites();
  return WriteWay::now;
}

void ListView::ApplyForeignWrites() {
  // applying_writes_ is also set by ReadAsOneMoment, so no recorded write is applied while a read
  // or another apply runs.
  if (applying_writes_ || !foreign_writes_.Waiting()) return;
  applying_writes_ = true;
  // Held and released on the same host's queue.
  HostRecord* const held = host;
  // Holding the redraw queue lets a frame that comes due during the apply show every write in it
  // at once.
  if (held != nullptr) RedrawQueue(held->redraw_queue).Hold();
  foreign_writes_.Apply(*this);
  if (held != nullptr) RedrawQueue(held->redraw_queue).Release();
  applying_writes_ = false;
}

void ListView::PublishShape() {
  // Relaxed stores publish the counts alone; they order nothing about the cells themselves.
  published_rows_.store(static_cast<int>(rows.size()), std::memory_order_relaxed);
  published_columns_.store(static_cast<int>(columns.size()), std::memory_order_relaxed);
}

bool ListView::ValidElsewhere(std::optional<int> row, std::optional<int> column) const {
  const int row_count = published_rows_.load(std::memory_order_relaxed);
  const int column_count = published_columns_.load(std::memory_order_relaxed);
  if (row && (*row < 1 || *row > row_count)) return false;
  if (column && (*column < 1 || *column > column_count)) return false;
  return true;
}

// --- helpers of the window's thread ---------------------------------------------------------

bool ListView::Valid(std::optional<int> row, std::optional<int> column) const {
  // Rows and columns count from 1; a part that is not given is not checked, so Valid(nullopt,
  // nullopt) is true.
  if (row && (*row < 1 || *row > static_cast<int>(rows.size()))) return false;
  if (column && (*column < 1 || *column > static_cast<int>(columns.size()))) return false;
  return true;
}

ListCell& ListView::Cell(int row, int column) {
  // There is no bounds check here; callers check Valid first.
  return RowCells(row)[static_cast<std::size_t>(column - 1)];
}

std::span<ListCell> ListView::RowCells(int row) {
  return cells_.Row(static_cast<std::size_t>(row - 1));
}

void ListView::InsertCells(int row, std::string_view text, int icon) {
  const auto at = static_cast<std::size_t>(row - 1);
  // With 5 rows, row 6 gives at = 5, which equals rows(), so the cells are appended rather than
  // inserted.
  if (at == cells_.rows()) {
    cells_.Append();
  } else {
    cells_.Insert(at);
  }
  // Only the first cell gets the row's text and icon; the others stay empty.
  ListCell& first = cells_.Row(at).front();
  first.text = text;
  first.icon = icon;
}

bool ListView::InVisibleRange(int row) const {
  return row >= first_visible && row <= last_visible;
}

void ListView::SendRowChanged(int row) {
  RowChanged(row, true);
}

void ListView::RowChanged(int row, bool repaint) {
  // A change that is not repainted is forgotten instead, so the next full paint draws the row
  // again.
  if (repaint && InVisibleRange(row)) {
    SendEvent(LVM_ROWSCHANGED, kRowChanged, row);
  } else {
    ForgetRow(row);
  }
}

void ListView::PostRangeUpdate() {
  // One pending update serves any number of inserted rows.
  if (range_update_posted_) return;
  // The flag is set only when the post succeeds, so after a failed post the next call tries again.
  range_update_posted_ = PostEvent(LVM_UPDATERANGE, 0, 0);
}

std::vector<int> ListView::ColumnWidths() const {
  std::vector<int> widths;
  widths.reserve(columns.size());
  for (const ListColumn& column : columns) widths.push_back(column.width);
  return widths;
}

void ListView::RecomputeTotalWidth() {
  // The columns changed: every row's cells moved.
  ForgetRowsPicture();
  // Report style sums the columns' widths against the body's width; the other styles take the
  // view's width.
  total_width = style == lg::kStyleReport
                    ? lg::TotalWidth(ColumnWidths(), static_cast<int>(body.width))
                    : static_cast<int>(view.width);
}

}  // namespace directui
