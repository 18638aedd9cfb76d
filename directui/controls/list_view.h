#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "directui/controls/image_list.h"
#include "directui/controls/list_cells.h"
#include "directui/controls/list_view_geometry.h"
#include "directui/controls/scroll_bar.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/element/element.h"
#include "directui/core/element/queued_writes.h"
#include "directui/core/element/window_thread_call.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/prepared_text.h"
#include "platform/gfx/string_format.h"

namespace directui {

// Messages the list delivers to its own handler, so that repainting and scrolling run on the
// window's thread.
inline constexpr std::uint32_t LVM_ROWSCHANGED = 4102;  // wparam 0 one row, 1 inserted, 2 deleted
inline constexpr std::uint32_t LVM_CLEARED = 4105;
inline constexpr std::uint32_t LVM_SCROLLTO = 4115;  // lparam: the vertical scroll position
inline constexpr std::uint32_t LVM_UPDATERANGE = 4116;
inline constexpr std::uint32_t LVM_COLUMNSCHANGED = 4122;  // lparam 1: repaint the rows too

// What LVM_ROWSCHANGED's wparam says happened at the row.
inline constexpr WPARAM kRowChanged = 0;
inline constexpr WPARAM kRowInserted = 1;
inline constexpr WPARAM kRowDeleted = 2;

// Row states.
inline constexpr int kRowNormal = 0;
inline constexpr int kRowHot = 1;
inline constexpr int kRowSelected = 4;

// The default text colour of rows and titles, and the fills of the list's own drawing.
inline constexpr Argb kListTextColour = 0xD2000000;
inline constexpr Argb kListBackground = 0xD2FFFFFF;
inline constexpr std::uint32_t kListBorder = 0x50000000;
inline constexpr Argb kListLineColour = 0x33000000;  // separators and grid lines
inline constexpr Argb kHeaderTop = 0xCCFFFFFF;
inline constexpr Argb kHeaderBottom = 0x99FFFFFF;
inline constexpr int kCheckBoxSide = 17;

// Create's options, in their order.
struct ListViewOptions {
  std::optional<int> style{};             // 0 report (default), 1 icon grid, 2 list
  std::optional<int> arrangement{};       // ignored: it follows the style
  std::optional<int> header_hidden{};     // 0; always 1 for the icon grid and the list
  std::optional<int> grid_lines{};        // bit 1 rows, bit 2 columns; 3 in report style, else 0
  std::optional<int> single_selection{};  // 1
  std::optional<int> check_boxes{};       // report style only
  std::optional<Argb> text_colour{};      // 0xD2000000
  std::optional<Argb> hot_text_colour{};
  std::optional<Argb> selected_text_colour{};
  std::optional<Argb> hot_background{};
  std::optional<Argb> selected_background{};
  std::optional<Argb> background_colour{};  // 0xD2FFFFFF
  std::optional<Argb> header_text_colour{};
  std::optional<std::string> font_face{};  // code page 936
  std::optional<int> font_size{};          // pixels, 12
  std::optional<int> font_style{};         // FontStyleBit set, 0
  std::optional<std::uint32_t> border{};   // 1..4 a frame style, else the frame's colour
  std::optional<int> visible{};            // 1
};

struct ColumnOptions {
  std::optional<int> position{};   // append when not given or 0
  std::optional<int> width{};      // 50
  std::optional<int> alignment{};  // 0 near, 1 centre, 2 far; the first column is always near
  std::optional<int> icon{};       // -1
};

struct InsertRowOptions {
  std::optional<int> position{};      // append when not given
  std::optional<int> icon{};          // -1
  std::optional<int> data{};          // 0
  std::optional<int> indent{};        // 0
  std::optional<Argb> text_colour{};  // the list's text colour
  bool repaint = false;
};

struct FindRowOptions {
  std::optional<int> start{};   // 1
  std::optional<int> exact{};   // 1: the whole text, byte for byte; 0: contained, any case
  std::optional<int> column{};  // 1; -1 in report style: every column
};

struct ListColumn {
  std::string title;
  int alignment = 0;
  int width = 50;
  int icon = -1;
};

// One row; its cells are kept apart, in ListCells.
struct ListRow {
  int state = kRowNormal;
  int data = 0;
  int indent = 0;
  Argb text_colour = 0;
  int checked = 0;
  int check_x = 0;  // the check box as last painted, window coordinates, without scrolling
  int check_y = 0;
};

// The framework's list: rows of text cells under a header of columns, in report style (the
// one the program uses), as an icon grid or as a plain list. It keeps a current row and a
// single or multiple selection, tracks the row under the pointer, scrolls with the wheel and
// two scroll bars of its own, and calls its owner's routines on clicks, presses and check boxes.
//
// Every operation may be called from any thread: off the window's thread it is carried out on
// that thread through the element's delivery while the caller waits, so a reader never sees an
// operation of the window's thread half done. The writes to a row that answer only whether the
// row is there (SetCellText, SetRowTextColour, SetCellIcon, SetRowData, SetRowChecked and
// EnsureVisible) do not wait: they are recorded and applied on the window's thread before the
// list handles anything else, so any later call, from any thread, sees them. A call for a list
// whose window is gone does nothing and answers what an invalid row gets (0 or the empty text).
class ListView : public Element {
 public:
  ListView();
  ~ListView() override;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;

  // The list's handle, or null when the parent cannot take it.
  Element* Create(ElementParent parent, float x, float y, float width, float height,
                  const ListViewOptions& options = {});
  // Stores the lists given; the owner keeps them alive.
  void SetImageLists(std::optional<const ImageList*> small = std::nullopt,
                     std::optional<const ImageList*> header = std::nullopt,
                     std::optional<const ImageList*> rows = std::nullopt);
  void ReleaseFont();

  // --- columns ----------------------------------------------------------------------------
  int AddColumn(std::string_view title, const ColumnOptions& options = {});
  int DeleteColumn(int column);
  std::string GetColumnTitle(int column);
  void SetColumnTitle(int column, std::string_view title);
  int GetColumnWidth(int column);
  int SetColumnWidth(int column, int width);
  int GetColumnIcon(int column);
  int SetColumnIcon(int column, int icon);
  int GetColumnCount();

  // --- rows -------------------------------------------------------------------------------
  int GetRowCount();
  // The new row's number; 0 without columns.
  int InsertRow(std::string_view text = {}, const InsertRowOptions& options = {});
  // Appends `count` rows in one call, as many InsertRow calls would: `fill` gets each new row's
  // number and its cells (one per column, empty) to fill, e.g. by moving texts in. Rows in view
  // are repainted as a cell change repaints them. The first new row's number; 0 without
  // columns or rows to add.
  int AppendRows(std::size_t count,
                 const std::function<void(int row, std::span<ListCell> cells)>& fill);
  int DeleteRow(int row);
  void Clear();
  void SetCellText(int row, std::optional<int> column, std::string_view text, bool repaint = true);
  std::string GetCellText(int row, std::optional<int> column = std::nullopt);
  int SetRowData(int row, int value);
  int GetRowData(int row);
  void SetRowTextColour(int row, Argb colour, bool repaint = true);
  // Answers the current row; given a row, makes it the only selected, current row (0 when it
  // is not valid).
  int GetSelectedRow(std::optional<int> row = std::nullopt);
  int FindRow(std::string_view text, const FindRowOptions& options = {});
  int FindRowByData(int value, std::optional<int> start = std::nullopt);
  // Scrolls the row's bottom to the view's bottom unless the row is in view.
  int EnsureVisible(int row);
  int SetCellIcon(int row, int column, int icon, bool repaint = false);
  int GetCellIcon(int row, int column);
  int IsValidIndex(std::optional<int> row = std::nullopt, std::optional<int> column = std::nullopt);
  // Sets the row's state when given (no repaint); answers it.
  int RowState(int row, std::optional<int> state = std::nullopt);
  // The row's rectangle on the rows surface.
  RectF GetRowRect(int row);
  // Window coordinates; 1 when a row in view is under the point.
  int HitTest(int x, int y, int* row, int* column, bool want_column);

  // The scroll bars' change routines: the view moved to a position of the bar.
  void OnHScroll(int position);
  void OnVScroll(int position);

  // --- selection --------------------------------------------------------------------------
  int SingleSelection(std::optional<int> flag = std::nullopt);
  int SelectRow(int row);
  std::vector<int> GetSelectedRows(std::vector<int>* out = nullptr);
  int DeselectRow(int row);
  int GetSelectedCount();
  int IsRowSelected(int row);
  int HoverSelect(std::optional<int> flag = std::nullopt);
  int GetRowChecked(int row);
  int SetRowChecked(int row, int checked);

  // --- routines: (element, row, value1, value2), the parent first when there is one --------
  Routine SetRowClickHandler(Routine routine);
  Routine SetRowRightClickHandler(Routine routine);
  Routine SetRowPressHandler(Routine routine);
  Routine SetRowCheckHandler(Routine routine);

  // --- keyboard (list_view_input.cpp) ---------------------------------------------------------
  // The arrow keys, Page Up and Down, Home and End move the selection (Shift extends it from the
  // current row) and scroll it into view; Enter is taken for the owner's WM_KEYDOWN binding.
  // Selects every row of a multiple-selection list; 0 for a single-selection one.
  int SelectAll();
  // Repaints the rows in view from `row` on, after their selection changed without a repaint.
  int RepaintRowsFrom(int row);
  // Every selected row, current row included, top to bottom.
  std::vector<int> GetSelectedRowsInOrder();
  // Called as (element, row, 0, 0) when Enter is pressed on the list: the row the keys last
  // moved to, else the current row (0 when there is none). Answers the routine now stored.
  Routine SetRowActivateHandler(Routine routine);
  // Whether the list shows its focus ring: it has the focus, and the focus came by Tab or keys
  // have moved its selection since. A list that never had the keyboard looks as it always did.
  bool FocusRingShown() const { return focus_ring_shown_; }

  // --- fields -------------------------------------------------------------------------------
  std::optional<platform::gfx::Font> own_font{};  // none: the default font
  platform::gfx::StringFormat string_format{};
  Argb text_colour = kListTextColour;
  Argb background_colour = kListBackground;
  std::uint32_t border = kListBorder;
  std::vector<ListColumn> columns{};
  std::vector<ListRow> rows{};
  platform::gfx::Bitmap header_surface{};
  int header_hidden = 0;
  int style = list_geometry::kStyleReport;
  int grid_lines = 3;
  ScrollBar horizontal_bar{};
  ScrollBar vertical_bar{};
  RectF inner{}, body{}, view{}, header{};
  int horizontal_offset = 0;
  int vertical_offset = 0;
  int first_visible = 1;
  int last_visible = 1;
  int hot_row = 0;
  int hot_column = 0;
  int current_row = 0;
  std::vector<int> selection{};
  int item_width = 0;
  int row_height = 0;
  int total_width = 0;
  int content_height = 0;
  int items_per_line = 0;
  int single_selection = 1;
  const ImageList* small_images = nullptr;
  const ImageList* header_images = nullptr;
  const ImageList* row_images = nullptr;
  int arrangement = 4;
  Routine click_routine{};
  Routine right_click_routine{};
  Routine press_routine{};
  Argb hot_background = 0;
  Argb selected_background = 0;
  Argb hot_text_colour = 0;
  Argb selected_text_colour = 0;
  Argb header_text_colour = 0;
  int hover_select = 0;
  int check_boxes = 0;
  Routine check_routine{};

  // The font of titles and cells: the list's own, else the default font.
  const platform::gfx::Font* ListFont() const;

  // Rows painted into the rows surface since the list was made: what a change costs.
  int rows_painted = 0;
  // Cell and title texts laid out since the list was made: what a paint costs.
  int texts_measured = 0;

  // Runs `read` on the window's thread with what other threads wrote applied once before it and
  // none while it runs, so a read of many cells sees one moment of the list (an export taken
  // while a run writes). `empty` when the list has no window.
  template <class Read, class Result = std::invoke_result_t<Read&>>
  Result ReadAsOneMoment(Read&& read, Result empty = Result{}) {
    return OnWindowThread(
        [&] {
          const bool applying = std::exchange(applying_writes_, true);
          Result result = read();
          applying_writes_ = applying;
          return result;
        },
        std::move(empty));
  }

 private:
  void UpdateLayout();
  void PlaceScrollBars();
  void CreateScrollBars();
  void PaintBackground();
  void PaintHeader(bool force);
  void PaintRows(bool recreate, bool paint);
  void ComposeView();
  void PaintRow(int row, bool push);
  void RaiseRowEvent(const Routine& routine, int row, int value1, int value2);
  int RepaintRow(int row);
  // 1 and the row's place (from 0) in the selection when it is there.
  int FindInSelection(int row, int* position = nullptr);

  // Message handling (the handler's table rows).
  void OnCreate();
  void OnDestroy();
  void OnSize();
  void OnPrerender();
  void OnMouseMove(LPARAM lparam);
  void OnMouseLeave();
  void OnPress(std::uint32_t message, LPARAM lparam);
  void OnRelease(std::uint32_t message, LPARAM lparam);
  // Whether the list took the notch: it has rows to scroll.
  bool OnWheel(WPARAM wparam);
  void OnRowsChanged(WPARAM what, int row);
  void OnCleared();
  void OnScrollTo(int position);
  void UpdateVerticalRange();
  void OnColumnsChanged(LPARAM lparam);

  // Column dividers in the header (list_view_input.cpp): the column whose right edge is at the
  // point (window coordinates), 0 for none; a press there starts dragging it, the moves widen
  // or narrow the column, the release ends it.
  int HeaderDividerAt(int x, int y) const;
  bool StartColumnResize(int x, int y);
  void DragColumnDivider(int x);

  // Presses, one step of the press each.
  bool ToggleCheckBox(int row, int x, int y);
  void PressSingle(int row);
  void PressWithControl(int row);
  void PressWithShift(int row);
  void PressPlain(int row, bool left);
  void ClearSelectionStates(int except_row, bool repaint);
  void SetRowStateAndPush(int row, int state);

  // Keys (list_view_input.cpp): true when the key was the list's.
  bool OnNavigationKey(WPARAM key);
  void OnFocusChange(bool gained);
  void ShowFocusRing(bool shown);
  // Where a key moves from: the row the last key moved to, else the current row.
  int KeyOrigin() const;
  void MoveSelectionTo(int row, bool extend);
  // Scrolls the least that shows the whole row.
  void ScrollRowIntoView(int row);

  // The divider being dragged: its column (0 for none), where the press was and the column's
  // width then.
  struct ColumnResize {
    int column = 0;
    int pressed_x = 0;
    int width_before = 0;
  };
  ColumnResize column_resize_{};
  // Rows that fit whole into the view, at least one.
  int RowsPerPage() const;

  // Painting helpers.
  list_geometry::RowLayout Layout() const;
  std::vector<int> ColumnWidths() const;
  void RecomputeTotalWidth();
  bool InVisibleRange(int row) const;
  void PaintRowContent(platform::gfx::Graphics& g, int row, const RectF& r, bool push);
  void PaintReportCells(platform::gfx::Graphics& g, ListRow& item, std::span<const ListCell> cells,
                        const RectF& r, Argb colour);
  // Draws the first cell's check box and moves the box's left edge past it.
  void PaintCheckBox(platform::gfx::Graphics& g, ListRow& item, RectF& box);
  void PaintItem(platform::gfx::Graphics& g, const ListCell& first, const RectF& r, Argb colour,
                 Argb fill);
  // A cell's or title's text laid out in its box with the list's font and format: measured
  // there, then drawn where it goes from the same layout. A text shown lately in a box of the
  // same size is not laid out again. Holds until the next call.
  platform::gfx::PreparedText& PrepareText(const platform::gfx::Graphics& g,
                                           std::u16string_view text, const RectF& box);
  void PaintGridLines(platform::gfx::Graphics& g, const RectF& r);
  void PaintFocusFrame(platform::gfx::Graphics& g, int row, const RectF& r);
  // Report style: the first cell less its margins and the row's indent, for the row's
  // rectangle on the rows surface.
  RectF FirstCellBox(const ListRow& item, const RectF& r) const;
  // Keeps where the row's check box shows, in window coordinates, for the first cell's box.
  void StoreCheckBoxPlace(ListRow& item, const RectF& first_box) const;
  // Asks the host to show an area of the canvas (canvas coordinates) at once.
  void PushArea(const RectF& area);
  // Paints an area of the view (canvas coordinates) from the background and rows surfaces,
  // leaving the rest of the canvas as it is; PushViewArea shows it as well.
  bool PaintViewArea(const RectF& area);
  void PushViewArea(const RectF& area);

  // Scrolling (after the vertical offset changed): the rows in view painted, moving the rows
  // surface's pixels where they still hold true, and the view shown.
  void ScrollRows();
  bool MoveRowsPicture();
  bool MoveShownView(int shift);
  void ShowView();
  // What the rows surface holds is what it would hold if painted now.
  struct RowsPicture {
    list_geometry::RowLayout layout{};
    list_geometry::RowRange range{};
    std::uint32_t host_colour = 0;  // the ground of hot and selected rows
    friend bool operator==(const RowsPicture&, const RowsPicture&) = default;
  };
  RowsPicture PictureNow(list_geometry::RowRange range) const;
  // A row changed and was not painted: the surface no longer shows it truly.
  void ForgetRow(int row);
  void ForgetRowsFrom(int row);
  void ForgetRowsPicture() { rows_picture_.reset(); }
  // What the canvas's view area shows: the background and rows surfaces as they are, for this
  // canvas, view and horizontal offset.
  struct ShownView {
    const void* canvas = nullptr;
    int canvas_width = 0;
    int canvas_height = 0;
    RectF body{};
    RectF view{};
    int horizontal_offset = 0;
    friend bool operator==(const ShownView&, const ShownView&) = default;
  };
  ShownView ViewNow() const;
  // Whether the background is the same all the way down each column of the body, so that the
  // view's composed pixels can move with the rows.
  bool GroundIsEvenDownTheBody() const;
  Argb HostFill(int alpha) const;

  // Data helpers (window's thread).
  ListRow MakeRow(const InsertRowOptions& options) const;
  int DoInsertRow(std::string_view text, const InsertRowOptions& options);
  int DoDeleteRow(int row);
  void DoClear();
  bool Valid(std::optional<int> row, std::optional<int> column) const;
  ListCell& Cell(int row, int column);
  std::span<ListCell> RowCells(int row);
  // A new row's cells, at the row's place.
  void InsertCells(int row, std::string_view text, int icon);
  ListRow& Row(int row) { return rows[static_cast<std::size_t>(row - 1)]; }
  void SendRowChanged(int row);
  // Repaints a changed row when asked and in view; otherwise the rows surface forgets it.
  void RowChanged(int row, bool repaint);
  void PostRangeUpdate();

  // Runs a public operation on the window's thread and answers its result: at once on that
  // thread, otherwise through the element's delivery while the caller waits. `empty` when the
  // list has no window (never created, destroyed, or its window gone). Other threads' writes
  // that wait are applied first.
  template <class Operation, class Result = std::invoke_result_t<Operation&>>
  Result OnWindowThread(Operation&& operation, Result empty = Result{}) {
    return RunOnWindowThread(
        *this,
        [&] {
          ApplyForeignWrites();
          Result result = operation();
          PublishShape();
          return result;
        },
        std::move(empty));
  }

  // Applies what other threads wrote as one step, the host's frames held meanwhile: a frame due
  // comes once the step is done and shows every write of it.
  void ApplyForeignWrites();
  // Where a write goes: run now (the window's thread), recorded for the window's thread, or
  // nowhere (the list has no window).
  enum class WriteWay { now, recorded, nowhere };
  WriteWay WayOfWrite();
  // A write that owns what it needs, run now or recorded; `answer` is what the call answers
  // when the write was recorded (0 when it goes nowhere).
  template <class Write>
  int WriteOnWindowThread(Write&& write, int answer) {
    switch (WayOfWrite()) {
      case WriteWay::now:
        return write();
      case WriteWay::recorded:
        return foreign_writes_.Add(*this, [write = std::forward<Write>(write)] { write(); })
                   ? answer
                   : 0;
      case WriteWay::nowhere:
        break;
    }
    return 0;
  }
  // What other threads may know of the list without waiting: its numbers of rows and columns,
  // as the window's thread left them after its last operation.
  void PublishShape();
  bool ValidElsewhere(std::optional<int> row, std::optional<int> column) const;

  // The write operations themselves (window's thread).
  void DoSetCellText(int row, int column, std::string_view text, bool repaint);
  void DoSetRowTextColour(int row, Argb colour, bool repaint);
  int DoSetCellIcon(int row, int column, int icon, bool repaint);
  int DoSetRowData(int row, int value);
  int DoSetRowChecked(int row, int checked);
  int DoEnsureVisible(int row);

  // On a paced display a written row and a scroll are painted just before the next frame, so
  // a run writing rows faster than frames come paints each row in view once per frame.
  bool PaintsLate() const;
  void AskForFrame();
  // Paints what waits for the frame now: first the scroll, then the written rows.
  void PaintLate();
  // Before anything paints or reads painted places, what waits is painted.
  void SettleLate() {
    if (!painting_late_ && (late_scroll_ || !late_rows_.empty())) PaintLate();
  }

  QueuedWrites foreign_writes_{[this] { ApplyForeignWrites(); }};
  bool applying_writes_ = false;
  std::atomic<int> published_rows_{0};
  std::atomic<int> published_columns_{0};
  ListCells cells_{};
  // Cell and title layouts lately shown: about three screens of cells.
  platform::gfx::PreparedTextCache prepared_texts_{128};
  platform::gfx::PreparedText no_text_{};
  platform::gfx::Bitmap background_surface_{};
  platform::gfx::Bitmap rows_surface_{};
  std::unique_ptr<platform::gfx::Graphics> rows_graphics_{};
  std::vector<int> late_rows_{};
  bool late_scroll_ = false;
  bool painting_late_ = false;
  bool range_update_posted_ = false;
  // Set by a full paint of the rows in view; kept while every change of a row it shows is
  // painted at once, reset by anything else.
  std::optional<RowsPicture> rows_picture_{};
  // Set when the view is composed; reset when the rows surface changes without being shown.
  std::optional<ShownView> shown_view_{};
  bool ground_even_ = false;
  // Keyboard state (list_view_input.cpp).
  int key_row_ = 0;
  Routine activate_routine_{};
  bool focus_ring_shown_ = false;
  std::uint32_t border_before_ring_ = 0;
};

}  // namespace directui
