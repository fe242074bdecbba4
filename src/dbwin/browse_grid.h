// BrowseGrid: a table shown as rows of records and columns of fields.
//
// The columns are split into two sets: frozen columns at the left that
// never scroll sideways, and scrolling columns to their right. Every read
// goes through the table (DbTable); the grid knows nothing of where records
// come from. The window that shows the grid (the browse window) is its
// GridHost: it moves pixels, keeps the scroll bars, opens and closes the
// cell editor and asks the user. The grid paints itself, headers included,
// on any cairo context, so its logic and drawing run without a display.
//
// Rows: row r (1-based) lies from first_row_y + 1 + (r - 1) x row_height;
// row_height = line height x (zoom - 1) / 10, at least 1; visible_rows =
// (height - first_row_y + 4) / row_height, at least 1. With an index or a
// filter the records of rows 1 to visible_rows + 1 are cached in
// row_records (0: past the end).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbwin/db_table.h"
#include "dbwin/field_adapters.h"

namespace lexmere::dbwin {

struct GridRect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

struct GridColumn {
  int field = 0;
  std::string title;  // UTF-8
  std::string tip;    // "%s (%s)": name and type name
  bool text = false;  // C, M, V and the Unicode types
  int natural_width = 0, width = 0;
  // The field of the column that followed this one in the scrolling set
  // when it was frozen; 0 for none.
  int next_link = 0;
  CellRenderer renderer;
};

struct GridColumnSet {
  std::vector<GridColumn> columns;
  int first_shown = 0;
  int text_color = 1, back_color = 2;  // colour indexes: 8/9 frozen, 1/2 scrolling
  int left = 0, right = 0;             // x of the set's edges
  int extra = -1;                      // extra width of each flexible text column
  bool scrolls = false;
  int shown_count() const { return int(columns.size()) - first_shown; }
};

// What the grid needs of its window.
class GridHost {
 public:
  virtual ~GridHost() = default;
  virtual void invalidate(const GridRect& r) = 0;
  virtual void invalidateAll() = 0;
  // Moves the pixels of the area by dy (positive: down); the host repaints
  // the strip that is uncovered.
  virtual void scrollPixels(const GridRect& area, int dy) = 0;
  virtual void setVScroll(long position, long range) = 0;
  virtual void setHScroll(int position, int range) = 0;
  virtual bool editorOpen() = 0;
  // Commits and closes the editor; false when it stays open (its validator
  // or the table refused its text).
  virtual bool closeEditor() = 0;
  // The same before the grid is refreshed or moved by other than the
  // user's key (a change of the table, the wheel, columns made anew): a
  // text refused before, by the table or by the editor's check, stays open
  // untried (its message was shown); false then.
  virtual bool closeForRefresh() = 0;
  // Puts an editor that stayed open over its own cell again, after the
  // columns or rows moved: its field's column and its record's row.
  virtual void placeEditor() = 0;
  // Opens the cell editor over a cell and fills it.
  virtual void openEditor(const GridRect& cell, int field, long record) = 0;
  // The status line for the current field.
  virtual void statusField() = 0;
  virtual void message(const std::string& text, const std::string& title) = 0;
  // Asks whether to append a blank record (and appends it); the table is
  // then at its last record.
  virtual void askAppend() = 0;
};

// The colour of an index 1-14 as 0x00BBGGRR.
using GridColors = std::function<uint32_t(int index)>;
// The configured default colours.
uint32_t grid_default_color(int index);

struct BrowseGrid {
  DbTable* table = nullptr;
  GridHost* host = nullptr;
  int mode = 2;  // 2 database, 10 print options, 18 structure
  std::vector<long> row_records;
  long first_record = 1;
  std::vector<int> widths;  // by field number; -1: not set by the user
  int visible_rows = 1;
  int row_height = 1;
  int column = 0;  // relative to the current set's first shown column
  int row = 1;
  GridColumnSet frozen, scrolling;
  bool current_frozen = false;
  // Selection anchor: set, absolute column, record; none while !anchored.
  bool anchored = false, anchor_frozen = false;
  int anchor_column = 0;
  long anchor_record = 0;
  bool dragging = false;

  // What the window gives: client size, header strip height, the form line
  // height and twice the average character width of its font, the zoom,
  // MEMOWIDTH, the display mode, the colours.
  int client_width = 0, client_height = 0;
  int header_height = 20;
  int line_height = 20;
  int char_width = 16;
  int zoom = 10;
  int memo_width = 20;
  bool text_mode = false;
  GridColors colors = grid_default_color;
  // The renderer of a field (the field adapters' choice by default).
  std::function<CellRenderer(DbTable&, int field)> renderer_for;
  // The key number of a record in the active index (scroll position).
  std::function<long(DbTable&, long record)> key_number;

  GridColumnSet& current_set() { return current_frozen ? frozen : scrolling; }
  int first_row_y() const { return header_height; }
};

// grid_new: widths -1, first record the smaller of the table's current
// record and its record count (1 when that is 0), row 1, column 0.
void grid_init(BrowseGrid& g, DbTable& table, GridHost* host);
// row_height from line height and zoom (unsigned arithmetic, at least 1).
int grid_row_height(int line_height, int zoom);
int grid_visible_rows(int height, int first_row_y, int row_height);
// (Re)creates the column sets for the visible field list.
void grid_build_columns(BrowseGrid& g, bool keep_frozen);
void grid_layout(BrowseGrid& g);
void grid_fill_rows(BrowseGrid& g, long record);
void grid_scroll_position(BrowseGrid& g);
// Fills the rows so that the table's current record shows and makes its
// row current: the rows stay where they are when it is among them,
// otherwise it keeps the screen row of the current row, with the records
// before it above.
void grid_show_current(BrowseGrid& g);
void grid_scroll_rows(BrowseGrid& g, int mode);
// The record of a row (0: none).
// The vertical thumb moved to a page: with an index, position page x
// visible_rows is reached from the nearer end of the order.
void grid_thumb(BrowseGrid& g, long page);
// The record of a row (0: none).
long grid_row_record(const BrowseGrid& g, int row);
// The row at a y (row 1 above the first row).
int grid_row_at(const BrowseGrid& g, int y);
GridRect grid_cell_rect(const BrowseGrid& g, bool frozen, int absolute_column, int row);
// Makes the cell of a field and a record current, the rows filled so that
// the record shows (as grid_show_current), and answers its rectangle; the
// first column's cell when the field is not shown.
GridRect grid_show_cell(BrowseGrid& g, int field, long record);
// The field of the current column (0 when none).
int grid_current_field(const BrowseGrid& g);
bool grid_goto_field(BrowseGrid& g, int field);
// Makes an absolute column of the current set current (scrolling it into
// view) and repaints the cells concerned.
void grid_set_column(BrowseGrid& g, int absolute_column);
void grid_hscroll_to(BrowseGrid& g, bool frozen, int column, bool align_right);
void grid_freeze(BrowseGrid& g);
// Moves the current column one place left (-1) or right (+1) in its set.
void grid_move_column(BrowseGrid& g, int delta);
// Writes the frozen fields, then the scrolling ones into the field list.
void grid_rewrite_field_list(BrowseGrid& g);
bool grid_cell_selected(const BrowseGrid& g, bool frozen, int absolute_column, long record);
// A click: false when nothing happened (the editor refused to close or
// the row holds no record).
bool grid_click(BrowseGrid& g, int x, int y, bool extend, bool start_drag);
// Extends the cell rectangle to the point while dragging.
void grid_drag_to(BrowseGrid& g, int x, int y);
void grid_begin_edit(BrowseGrid& g);
// Paints the part of the grid under the rectangle (headers too).
void grid_paint(BrowseGrid& g, cairo_t* cr, const GridRect& update);

// Header hits: the column whose header holds x (and whether x is on its
// right edge, within 3 pixels); false when none.
struct HeaderHit {
  bool frozen = false;
  int column = 0;  // absolute
  bool edge = false;
};
bool grid_header_hit(const BrowseGrid& g, int x, HeaderHit& hit);
// A header edge dragged to a new width.
void grid_set_column_width(BrowseGrid& g, bool frozen, int column, int width);

// Commands: 0 done (the frame's handling still follows), 1 dropped (the
// editor refused to close), 1234567 not handled by the grid.
struct GridCommandHooks {
  std::function<void()> exit_notify;                      // 1045
  std::function<void()> cut;                              // 2261
  std::function<void(const std::vector<int>&)> paste_cells;   // 2263
  std::function<void(const std::vector<int>&, int)> paste_insert;  // 2264
  std::function<void(long first, long last, const std::vector<int>& fields)> copy_rect;  // 2277
  std::function<void(const std::string& path)> open_file;  // 2376
  std::function<bool(long a, long b)> move_record;         // 2397, 2398
  std::function<void(const char* topic)> help;             // 2416
  std::function<bool(int id)> editor_command;  // the open editor takes the command first
};
long grid_command(BrowseGrid& g, int id, const GridCommandHooks& hooks);

// The code block that changes MEMOWIDTH: "{|| cfg[32] := ... }".
std::string grid_width_block(char op);

}  // namespace lexmere::dbwin
