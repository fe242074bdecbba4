/*
 * Drives a browse grid over a DbTable: it lays out a frozen and a scrolling column set, maps
 * screen rows to record numbers, moves the current cell and a selection, paints the cells with
 * cairo, and dispatches numbered commands. All state sits in BrowseGrid. first_record and
 * row_records map rows to records, and row_records is used only when the table has an index or
 * filter. widths holds stored widths by field number, with -1 meaning none. grid_init comes first;
 * grid_build_columns then creates the columns and lays them out. grid_layout zeroes row_records,
 * so a cached grid shows no records until grid_fill_rows runs. The host is optional and every call
 * to it is checked.
 */
#include "dbwin/browse_grid.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "runtime/core/macro.h"
#include "runtime/core/registry.h"

namespace lexmere::dbwin {

namespace {
// Returned by grid_command for ids it does not take, and for the rectangle copy when there is no
// anchor. Handled commands return 0, or 1 when the editor refuses to close.
constexpr long kNotHandled = 1234567;
// The cfg slot that the memo width commands change. grid_command reads it back through the literal
// "cfg[32]", so that string must follow this value.
constexpr int kMemoWidthSlot = 32;

// With an index or filter, the records on screen are not consecutive numbers, so rows map through
// row_records, which a walk fills. Otherwise row n shows record first_record + n - 1.
bool cached(const BrowseGrid& g) { return g.table && (g.table->index_name || g.table->filter); }

// Sums the widths from first_shown to the end, treating a negative first_shown as 0. grid_layout
// uses it as the frozen set's right edge.
int shownWidth(const GridColumnSet& s) {
  int w = 0;
  for (size_t i = size_t(std::max(0, s.first_shown)); i < s.columns.size(); ++i) w += s.columns[i].width;
  return w;
}

// The column's title: the field's alias in the active set, or its name.
std::string columnTitle(DbTable& t, int field) {
  // Field numbers are 1-based, so the field's entry is fields[field - 1].
  std::string title = t.field_alias_part(field, true, true);
  return title.empty() ? t.fields[size_t(field - 1)].name : title;
}

// The tip reads "name (type)". The renderer comes from the grid's renderer_for hook when one is
// set, else from the default for the field in text_mode.
GridColumn makeColumn(BrowseGrid& g, int field) {
  DbTable& t = *g.table;
  GridColumn c;
  c.field = field;
  c.title = columnTitle(t, field);
  const DbField& f = t.fields[size_t(field - 1)];
  c.tip = f.name + " (" + field_type_name(f.type) + ")";
  c.text = is_text_type(f.type);
  c.renderer = g.renderer_for ? g.renderer_for(t, field) : cell_renderer_for_field(t, field, g.text_mode);
  return c;
}

// Works in two passes. The first pass takes each column's natural width from its stored width and
// the zoom, and counts the text columns with no stored width as flexible. The second pass shares
// the room left over equally among those columns, dropping any remainder of the integer division.
// Example: room 500, total 380 and 3 flexible columns give 40 extra each. grid_layout sets the
// frozen set's left and right to 0 first, so its room is 0 and it never gets extra.
void layoutSet(BrowseGrid& g, GridColumnSet& s) {
  int total = 0;
  int flexible = 0;
  for (GridColumn& c : s.columns) {
    // A field past the end of widths counts as having no stored width (-1).
    int stored = c.field < int(g.widths.size()) ? g.widths[size_t(c.field)] : -1;
    c.natural_width = grid_column_default_width(*g.table, c.field, stored, g.char_width, g.memo_width, g.zoom);
    total += c.natural_width;
    if (c.text && stored < 0) ++flexible;
  }
  s.extra = 0;
  int room = s.right - s.left;
  if (s.scrolls && flexible > 0 && total < room) s.extra = (room - total) / flexible;
  for (GridColumn& c : s.columns) {
    int stored = c.field < int(g.widths.size()) ? g.widths[size_t(c.field)] : -1;
    c.width = c.natural_width + (c.text && stored < 0 ? s.extra : 0);
  }
}

// The cell rectangle is asked for by absolute column index, first_shown + column.
void repaintCurrentCell(BrowseGrid& g) {
  if (!g.host) return;
  GridColumnSet& s = g.current_set();
  g.host->invalidate(grid_cell_rect(g, g.current_frozen, s.first_shown + g.column, g.row));
}

// Adds a one-pixel margin above and below the row. Example: first_row_y 20, row_height 16 and row
// 3 give top 53, so y 52 and height 18 are invalidated.
void repaintRow(BrowseGrid& g, int row) {
  if (!g.host) return;
  int top = g.first_row_y() + 1 + (row - 1) * g.row_height;
  g.host->invalidate(GridRect{0, top - 1, g.client_width, g.row_height + 2});
}

// A row past the last record yields 0 and leaves current_record as it was.
void noteCurrentRecord(BrowseGrid& g) {
  long r = grid_row_record(g, g.row);
  if (r > 0) g.table->current_record = r;
}

// The selection anchor: set by the selecting commands and drags when
// missing, dropped by plain moves.
void anchorFor(BrowseGrid& g, bool extend) {
  // Extending keeps an anchor that already exists, so repeated extending moves grow the selection
  // from one fixed corner.
  if (extend) {
    if (!g.anchored) {
      g.anchored = true;
      g.anchor_frozen = g.current_frozen;
      g.anchor_column = g.current_set().first_shown + g.column;
      g.anchor_record = grid_row_record(g, g.row);
    }
  } else if (g.anchored) {
    g.anchored = false;
    if (g.host) g.host->invalidateAll();
  }
}

// After a move: a row past the last record offers to append one.
void afterMove(BrowseGrid& g) {
  // Landing on a row with no record asks the host to append one, recounts, and goes to the last
  // record. If that record is not on screen, the rows are refilled with it at row 1. The current
  // row then points at it.
  if (grid_row_record(g, g.row) == 0 && g.table->record_count >= 0) {
    if (g.host) g.host->askAppend();
    g.table->refresh_counts();
    g.table->select_area();
    g.table->go_bottom();
    long last = g.table->rec_no();
    g.table->current_record = last;
    int found = 0;
    for (int r = 1; r <= g.visible_rows; ++r)
      if (grid_row_record(g, r) == last) found = r;
    if (!found) {
      grid_fill_rows(g, last);
      found = 1;
    }
    g.row = found;
    if (g.host) g.host->invalidateAll();
  }
  noteCurrentRecord(g);
  if (g.host) g.host->statusField();
}

// At the top or bottom row the view scrolls one row (mode 1 or 2) and the current row stays put.
void moveRow(BrowseGrid& g, int delta, bool extend) {
  anchorFor(g, extend);
  int old = g.row;
  long oldFirst = g.first_record;
  if (delta < 0) {
    if (g.row > 1)
      --g.row;
    else
      grid_scroll_rows(g, 1);
  } else {
    if (g.row < g.visible_rows)
      ++g.row;
    else
      grid_scroll_rows(g, 2);
  }
  if (g.host) {
    // Repaints everything while a selection is being extended or a record range is set. When the
    // view did not scroll, only the old and new rows are repainted. When it scrolled,
    // grid_scroll_rows has already moved the pixels.
    if (extend || g.table->select_first) {
      g.host->invalidateAll();
    } else if (oldFirst == g.first_record) {
      repaintRow(g, old);
      repaintRow(g, g.row);
    }
  }
  afterMove(g);
}

// The field numbers from index `from` to the end of the set, which the paste hooks receive.
std::vector<int> setFields(const GridColumnSet& s, size_t from) {
  std::vector<int> out;
  for (size_t i = from; i < s.columns.size(); ++i) out.push_back(s.columns[i].field);
  return out;
}
}  // namespace

uint32_t grid_default_color(int index) {
  static const uint32_t kColors[15] = {0,        8388608, 16777215, 8388608,  8421631, 8388608,  8454016, 8454143,
                                       8388608,  12648320, 8421504, 8421440, 0,        8421504, 16744576};
  // Indexes 1 to 14 read the table; any other index yields 0.
  return index >= 1 && index <= 14 ? kColors[index] : 0;
}

int grid_row_height(int line_height, int zoom) {
  unsigned h = unsigned(std::max(line_height, 0)) * unsigned(std::max(zoom - 1, 0)) / 10u;
  return std::max(1, int(h));
}

int grid_visible_rows(int height, int first_row_y, int row_height) {
  // Example: height 200, first_row_y 20 and row_height 16 give (200 - 20 + 4) / 16 = 11 rows. The
  // result is never below 1, and a row_height of 0 is read as 1.
  return std::max(1, (height - first_row_y + 4) / std::max(1, row_height));
}

void grid_init(BrowseGrid& g, DbTable& table, GridHost* host) {
  g.table = &table;
  g.host = host;
  // Holds one slot per field plus slot 0, so it can be indexed directly by 1-based field number.
  g.widths.assign(size_t(table.field_count() + 1), -1);
  // The first row starts at the current record, capped by the record count. When that is not
  // positive, the first row starts at 1.
  long first = std::min(table.current_record, table.record_count);
  g.first_record = first > 0 ? first : 1;
  g.row = 1;
  g.column = 0;
  // Sized from whatever visible_rows holds now; grid_layout sizes it again.
  g.row_records.assign(size_t(g.visible_rows + 1), 0);
}

void grid_build_columns(BrowseGrid& g, bool keep_frozen) {
  // Worked out before the rebuild. When the editor is open and refuses closeForRefresh, it stays
  // open and is placed again over the new layout.
  const bool kept = g.host && g.host->editorOpen() && !g.host->closeForRefresh();
  g.row_height = grid_row_height(g.line_height, g.zoom);
  // widths grows when fields are added and is never shrunk, so stored widths survive a rebuild.
  if (g.widths.size() < size_t(g.table->field_count() + 1)) g.widths.resize(size_t(g.table->field_count() + 1), -1);
  if (!keep_frozen) {
    g.frozen = GridColumnSet{};
    g.frozen.text_color = 8;
    g.frozen.back_color = 9;
  } else {
    // The frozen columns stay, with the titles the fields have now.
    for (GridColumn& c : g.frozen.columns)
      if (c.field >= 1 && c.field <= g.table->field_count()) c.title = columnTitle(*g.table, c.field);
  }
  // The scrolling position is kept when it still indexes a column of the rebuilt set.
  int oldFirst = g.scrolling.first_shown;
  g.scrolling = GridColumnSet{};
  g.scrolling.scrolls = true;
  // The scrolling set follows field_list. Fields out of range, and fields already frozen, are
  // skipped.
  for (int field : g.table->field_list) {
    if (field < 1 || field > g.table->field_count()) continue;
    bool isFrozen = std::any_of(g.frozen.columns.begin(), g.frozen.columns.end(),
                                [&](const GridColumn& c) { return c.field == field; });
    if (!isFrozen) g.scrolling.columns.push_back(makeColumn(g, field));
  }
  if (oldFirst < int(g.scrolling.columns.size())) g.scrolling.first_shown = oldFirst;
  grid_layout(g);
  g.current_frozen = false;
  // The current cell always ends in the scrolling set, clamped to its shown columns.
  g.column = std::clamp(g.column, 0, std::max(0, g.scrolling.shown_count() - 1));
  if (kept) g.host->placeEditor();
  if (g.host) g.host->invalidateAll();
}

void grid_layout(BrowseGrid& g) {
  g.row_height = grid_row_height(g.line_height, g.zoom);
  // The frozen set is laid out with zero room, so it gets no extra width. Its right edge then
  // becomes its own width, and the scrolling set starts there.
  g.frozen.left = 0;
  g.frozen.right = 0;
  layoutSet(g, g.frozen);
  g.frozen.right = shownWidth(g.frozen);
  g.scrolling.left = g.frozen.right;
  g.scrolling.right = std::max(g.scrolling.left, g.client_width);
  layoutSet(g, g.scrolling);
  g.visible_rows = grid_visible_rows(g.client_height, g.first_row_y(), g.row_height);
  // Every layout empties the row map; cached grids need grid_fill_rows before they show records
  // again.
  g.row_records.assign(size_t(g.visible_rows + 1), 0);
  g.row = std::clamp(g.row, 1, g.visible_rows);
  if (g.host) g.host->setHScroll(g.scrolling.first_shown, std::max(0, int(g.scrolling.columns.size()) - 1));
}

long grid_row_record(const BrowseGrid& g, int row) {
  // 0 means no record, both for rows above 1 and for rows past the data.
  if (row < 1) return 0;
  if (cached(g)) return size_t(row - 1) < g.row_records.size() ? g.row_records[size_t(row - 1)] : 0;
  // Example: first_record 40 and row 3 give record 42, provided record_count is at least 42.
  long r = g.first_record + row - 1;
  return r <= g.table->record_count ? r : 0;
}

void grid_fill_rows(BrowseGrid& g, long record) {
  g.first_record = record;
  // row_records holds visible_rows + 1 entries, so the record after the last row is known as well;
  // page-down (mode 4) reuses it.
  g.row_records.assign(size_t(g.visible_rows + 1), 0);
  if (cached(g)) {
    DbTable& t = *g.table;
    t.select_area();
    long remembered = t.rec_no();
    // One walk: through an index, the rows are read under one lock of it.
    struct Walk {
      DbTable& t;
      // The destructor ends the walk on any way out of this block, returns and exceptions
      // included.
      ~Walk() { t.end_walk(); }
    } walk{t};
    t.begin_walk();
    t.go_to(g.first_record);
    for (size_t r = 0; r < g.row_records.size(); ++r) {
      if (t.eof()) break;
      g.row_records[r] = t.rec_no();
      t.skip(1);
    }
    // The table goes back to the record it was on before the walk.
    t.go_to(remembered);
  }
  grid_scroll_position(g);
}

// Brings the table's current record into view, on the same row if possible.
void grid_show_current(BrowseGrid& g) {
  DbTable& t = *g.table;
  const long cur = t.current_record;
  if (cur < 1) return;
  t.select_area();
  t.go_to(cur);
  const int rows = std::max(1, g.visible_rows);
  const int keepRow = std::clamp(g.row, 1, rows);
  long first = 0;
  if (cached(g)) {
    // The records before the current one in the order, nearest first.
    std::vector<long> before;
    // Collects up to rows - 1 predecessors, stopping when skip(-1) no longer moves, which happens
    // at the top.
    for (int i = 1; i < rows; ++i) {
      long at = t.rec_no();
      t.skip(-1);
      if (t.rec_no() == at) break;
      before.push_back(t.rec_no());
    }
    t.go_to(cur);
    // The view stays when its first record is the current one or one of the collected
    // predecessors, because then the current record is already on screen.
    if (g.first_record == cur || std::find(before.begin(), before.end(), g.first_record) != before.end())
      first = g.first_record;
    else
      first = keepRow > 1 && !before.empty() ? before[std::min(before.size(), size_t(keepRow - 1)) - 1] : cur;
  } else {
    // Example: with the current record 100 off screen and keepRow 5, the view starts at record 96;
    // it never starts below 1.
    first = cur >= g.first_record && cur < g.first_record + rows ? g.first_record
                                                                 : std::max<long>(1, cur - keepRow + 1);
  }
  grid_fill_rows(g, first);
  // The row holding the current record becomes current; if none holds it, the row stays as it was.
  for (int r = 1; r <= rows; ++r)
    if (grid_row_record(g, r) == cur) g.row = r;
}

void grid_scroll_position(BrowseGrid& g) {
  if (!g.host) return;
  long pos = g.first_record;
  // With an index, the position comes from the key_number hook when one is set; otherwise it is
  // the record number.
  if (g.table->index_name && g.key_number) pos = g.key_number(*g.table, g.first_record);
  long rows = std::max(1, g.visible_rows);
  // Thumb and range are counted in pages of visible rows. Example: first 250, 20 rows and 1000
  // records give page 12 of 50.
  g.host->setVScroll(pos / rows, std::max<long>(0, g.table->record_count) / rows);
}

// Modes: 0 is the current record, 1 and 2 are one row up and down, 3 and 4 are a page up and down,
// 5 is the top and 6 the bottom. Any other mode does nothing. Nothing scrolls while an open editor
// refuses closeForRefresh.
void grid_scroll_rows(BrowseGrid& g, int mode) {
  DbTable& t = *g.table;
  t.select_area();
  if (g.host && g.host->editorOpen() && !g.host->closeForRefresh()) return;
  long old = g.first_record;
  int rows = g.visible_rows;
  switch (mode) {
    case 0: t.go_to(t.current_record); break;
    case 1: case 2:
      t.go_to(g.first_record);
      t.skip(mode == 1 ? -1 : 1);
      break;
    case 3: case 4: {
      // Down: the record after the last row is cached already, and a walk
      // through an index and a filter is the costly part of paging.
      bool known = cached(g) && g.row_records.size() == size_t(rows) + 1 && g.row_records[0] == g.first_record;
      long next = mode == 4 && known ? g.row_records[size_t(rows)] : 0;
      if (next) {
        t.go_to(next);
      } else {
        t.go_to(g.first_record);
        t.skip(mode == 3 ? -rows : rows);
      }
      break;
    }
    case 5: t.go_top(); break;
    case 6:
      t.go_bottom();
      // Skips back rows - 1 so the last record sits on the last row; with 20 rows that is
      // skip(-19).
      t.skip(1 - rows);
      break;
    default: return;
  }
  // Past the end, a page or jump keeps the old rows but still repaints.
  bool atEnd = t.eof();
  long now = t.rec_no();
  if (mode == 1 || mode == 2) {
    // A one-row scroll down from the last record leaves the view as it is.
    if (atEnd) return;
    grid_fill_rows(g, now);
    // An unchanged first record means the skip hit the top, so there is nothing to scroll.
    if (now == old) return;
    if (g.host) {
      GridRect area{0, g.first_row_y() + 1, g.client_width, g.client_height - g.first_row_y() - 1};
      // Moves the pixels below the header by one row, downward for mode 1, so that only the
      // uncovered row needs painting.
      g.host->scrollPixels(area, mode == 1 ? g.row_height : -g.row_height);
    }
    return;
  }
  if (!atEnd) grid_fill_rows(g, now);
  if (g.host) g.host->invalidateAll();
}

void grid_thumb(BrowseGrid& g, long page) {
  DbTable& t = *g.table;
  long n = page * g.visible_rows;  // 0-based position in the order
  t.select_area();
  if (t.index_name) {
    // With an index, it walks from the nearer end. Example: 1000 records and n 900 go to the
    // bottom (position 999) and skip -99, reaching position 900.
    if (n < t.record_count / 2) {
      t.go_top();
      t.skip(n);
    } else {
      // From the bottom: the last position is record_count - 1.
      t.go_bottom();
      t.skip(n - t.record_count + 1);
    }
    t.refresh_counts();
    t.current_record = t.rec_no();
    grid_fill_rows(g, t.current_record);
  } else {
    // Without an index, the record number is taken as n + 1, clamped to the records.
    grid_fill_rows(g, std::clamp<long>(n + 1, 1, std::max<long>(1, t.record_count)));
  }
}

// Example: first_row_y 20, row_height 16 and y 53 give (53 - 20 - 1) / 16 + 1 = row 3.
int grid_row_at(const BrowseGrid& g, int y) { return (y - g.first_row_y() - 1) / std::max(1, g.row_height) + 1; }

GridRect grid_cell_rect(const BrowseGrid& g, bool frozen, int column, int row) {
  const GridColumnSet& s = frozen ? g.frozen : g.scrolling;
  int x = s.left;
  // x adds up the widths of the shown columns before `column`. A column before first_shown gets
  // the set's left edge, and an index out of range gets width 0.
  for (int i = s.first_shown; i < column && i < int(s.columns.size()); ++i) x += s.columns[size_t(i)].width;
  int w = column >= 0 && column < int(s.columns.size()) ? s.columns[size_t(column)].width : 0;
  return GridRect{x, g.first_row_y() + 1 + (row - 1) * g.row_height, w, g.row_height};
}

GridRect grid_show_cell(BrowseGrid& g, int field, long record) {
  // The field is made current before the record is brought into view, so the returned rectangle
  // fits both.
  grid_goto_field(g, field);
  if (record > 0) g.table->current_record = record;
  grid_show_current(g);
  return grid_cell_rect(g, g.current_frozen, g.current_set().first_shown + g.column, g.row);
}

int grid_current_field(const BrowseGrid& g) {
  const GridColumnSet& s = g.current_frozen ? g.frozen : g.scrolling;
  size_t i = size_t(s.first_shown + g.column);
  // Returns 0 when the current column does not exist.
  return i < s.columns.size() ? s.columns[i].field : 0;
}

void grid_hscroll_to(BrowseGrid& g, bool frozen, int column, bool align_right) {
  GridColumnSet& s = frozen ? g.frozen : g.scrolling;
  if (s.columns.empty()) return;
  column = std::clamp(column, 0, int(s.columns.size()) - 1);
  int target = column;
  if (align_right) {
    // The first shown column that leaves `column` the last wholly shown.
    int room = s.right - s.left, used = 0;
    target = column;
    for (int i = column; i >= 0; --i) {
      used += s.columns[size_t(i)].width;
      if (used > room) break;
      target = i;
    }
  }
  if (!s.scrolls) target = 0;
  if (target == s.first_shown) return;
  // The current cell keeps its absolute column: its relative index is worked out again from the
  // new first column, and is never below 0.
  int relative = s.first_shown + (&s == &g.current_set() ? g.column : 0);
  s.first_shown = target;
  if (&s == &g.current_set()) g.column = std::max(0, relative - target);
  // A change in the frozen set changes where the scrolling set starts, so the whole grid is laid
  // out again.
  if (frozen) grid_layout(g);
  if (g.host) {
    g.host->setHScroll(g.scrolling.first_shown, std::max(0, int(g.scrolling.columns.size()) - 1));
    g.host->invalidateAll();
  }
}

void grid_set_column(BrowseGrid& g, int absolute) {
  GridColumnSet& s = g.current_set();
  if (s.columns.empty()) return;
  absolute = std::clamp(absolute, 0, int(s.columns.size()) - 1);
  repaintCurrentCell(g);
  if (absolute < s.first_shown) {
    grid_hscroll_to(g, g.current_frozen, absolute, false);
  } else {
    // The last wholly shown column.
    int x = s.left, last = s.first_shown;
    for (int i = s.first_shown; i < int(s.columns.size()); ++i) {
      x += s.columns[size_t(i)].width;
      if (x > s.right && i > s.first_shown) break;
      last = i;
    }
    if (absolute > last) grid_hscroll_to(g, g.current_frozen, absolute, true);
  }
  g.column = absolute - s.first_shown;
  repaintCurrentCell(g);
  if (g.host) g.host->statusField();
}

bool grid_goto_field(BrowseGrid& g, int field) {
  // The frozen set is searched first. A field found nowhere leaves the current cell at scrolling
  // column 0 and returns false.
  for (bool frozen : {true, false}) {
    GridColumnSet& s = frozen ? g.frozen : g.scrolling;
    for (size_t i = 0; i < s.columns.size(); ++i) {
      if (s.columns[i].field != field) continue;
      g.current_frozen = frozen;
      grid_set_column(g, int(i));
      return true;
    }
  }
  g.current_frozen = false;
  g.column = 0;
  return false;
}

void grid_rewrite_field_list(BrowseGrid& g) {
  std::vector<int> list;
  for (const GridColumn& c : g.frozen.columns) list.push_back(c.field);
  for (const GridColumn& c : g.scrolling.columns) list.push_back(c.field);
  // The frozen fields come first, so the order after a freeze outlives a rebuild of the columns.
  g.table->field_list = list;
}

void grid_freeze(BrowseGrid& g) {
  GridColumnSet& s = g.current_set();
  size_t i = size_t(s.first_shown + g.column);
  if (i >= s.columns.size()) return;
  // Freezing moves the column to the end of the frozen set. It records in next_link the field that
  // followed it, or 0 when it was last.
  if (!g.current_frozen) {
    GridColumn c = s.columns[i];
    c.next_link = i + 1 < s.columns.size() ? s.columns[i + 1].field : 0;
    s.columns.erase(s.columns.begin() + long(i));
    g.frozen.columns.push_back(c);
  } else {
    GridColumn c = s.columns[i];
    s.columns.erase(s.columns.begin() + long(i));
    // In front of the column that followed it, following the links of
    // columns that are frozen themselves.
    int link = c.next_link;
    c.next_link = 0;
    auto position = g.scrolling.columns.end();
    // When unfreezing, the column goes in front of its linked column. A linked column that is
    // frozen itself passes on its own link. The guard bounds the steps by the field count, and
    // with no link found the column goes at the end.
    for (int guard = 0; link && guard <= int(g.table->field_count()); ++guard) {
      auto it = std::find_if(g.scrolling.columns.begin(), g.scrolling.columns.end(),
                             [&](const GridColumn& k) { return k.field == link; });
      if (it != g.scrolling.columns.end()) {
        position = it;
        break;
      }
      auto fz = std::find_if(g.frozen.columns.begin(), g.frozen.columns.end(),
                             [&](const GridColumn& k) { return k.field == link; });
      link = fz != g.frozen.columns.end() ? fz->next_link : 0;
    }
    g.scrolling.columns.insert(position, c);
    // With no frozen column left, the current cell moves to scrolling column 0.
    if (g.frozen.columns.empty()) {
      g.current_frozen = false;
      g.column = 0;
    }
  }
  GridColumnSet& now = g.current_set();
  g.column = std::clamp(g.column, 0, std::max(0, now.shown_count() - 1));
  grid_rewrite_field_list(g);
  grid_layout(g);
  if (g.host) g.host->invalidateAll();
}

// Swaps the current column with its neighbour in the same set. The current cell follows the
// column, and nothing happens at either end.
void grid_move_column(BrowseGrid& g, int delta) {
  GridColumnSet& s = g.current_set();
  int i = s.first_shown + g.column, j = i + delta;
  if (j < 0 || j >= int(s.columns.size())) return;
  std::swap(s.columns[size_t(i)], s.columns[size_t(j)]);
  grid_rewrite_field_list(g);
  grid_layout(g);
  grid_set_column(g, j);
  if (g.host) g.host->invalidateAll();
}

bool grid_cell_selected(const BrowseGrid& g, bool frozen, int column, long record) {
  if (record <= 0) return false;
  // With an anchor, the selection is the rectangle from the anchor cell to the current cell. It
  // holds only when the anchor, the current cell and the asked-for cell all sit in the same set.
  if (g.anchored) {
    if (frozen != g.anchor_frozen) return false;
    const GridColumnSet& s = frozen ? g.frozen : g.scrolling;
    if (frozen != g.current_frozen) return false;
    int cur = s.first_shown + g.column;
    long curRecord = grid_row_record(g, g.row);
    return column >= std::min(cur, g.anchor_column) && column <= std::max(cur, g.anchor_column) &&
           record >= std::min(curRecord, g.anchor_record) && record <= std::max(curRecord, g.anchor_record);
  }
  // Without an anchor, whole records are selected (0 means unset): from select_first to
  // select_last, or to the current row's record when only the first is set.
  long a = g.table->select_first, b = g.table->select_last;
  if (a && b) return record >= std::min(a, b) && record <= std::max(a, b);
  if (a) {
    long cur = grid_row_record(g, g.row);
    return record >= std::min(a, cur) && record <= std::max(a, cur);
  }
  return false;
}

bool grid_click(BrowseGrid& g, int x, int y, bool extend, bool start_drag) {
  // An open editor must close first; the click fails when it refuses.
  if (g.host && g.host->editorOpen() && !g.host->closeEditor()) return false;
  int row = std::max(1, grid_row_at(g, y));
  if (row > g.visible_rows || grid_row_record(g, row) == 0) return false;
  // x left of the frozen right edge hits the frozen set, unless that set is empty. A click right
  // of the last column hits nothing.
  bool frozen = x < g.frozen.right;
  if (frozen && g.frozen.columns.empty()) frozen = false;
  GridColumnSet& s = frozen ? g.frozen : g.scrolling;
  int cx = s.left, col = -1;
  for (int i = s.first_shown; i < int(s.columns.size()); ++i) {
    if (x >= cx && x < cx + s.columns[size_t(i)].width) {
      col = i;
      break;
    }
    cx += s.columns[size_t(i)].width;
  }
  if (col < 0) return false;
  repaintCurrentCell(g);
  if (extend) {
    // The anchor is set before the cell moves, so an extending click anchors at the cell that was
    // current.
    anchorFor(g, true);
  } else {
    anchorFor(g, false);
  }
  g.current_frozen = frozen;
  int oldRow = g.row;
  g.row = row;
  grid_set_column(g, col);
  // A plain click that starts a drag anchors at the clicked cell itself.
  if (start_drag && !extend) {
    g.anchored = true;
    g.anchor_frozen = frozen;
    g.anchor_column = col;
    g.anchor_record = grid_row_record(g, row);
    g.dragging = true;
  }
  if (g.host) {
    repaintRow(g, oldRow);
    repaintRow(g, row);
    if (extend) g.host->invalidateAll();
  }
  noteCurrentRecord(g);
  if (g.host) g.host->statusField();
  return true;
}

void grid_drag_to(BrowseGrid& g, int x, int y) {
  // Moves the current cell only inside the current set and without scrolling, and repaints only
  // when the cell changes. A row with no record, or an x past the columns, is ignored.
  if (!g.dragging) return;
  int row = std::clamp(grid_row_at(g, y), 1, g.visible_rows);
  if (grid_row_record(g, row) == 0) return;
  GridColumnSet& s = g.current_set();
  int cx = s.left;
  for (int i = s.first_shown; i < int(s.columns.size()); ++i) {
    if (x >= cx && x < cx + s.columns[size_t(i)].width) {
      if (row != g.row || i != s.first_shown + g.column) {
        g.row = row;
        g.column = i - s.first_shown;
        noteCurrentRecord(g);
        if (g.host) g.host->invalidateAll();
      }
      return;
    }
    cx += s.columns[size_t(i)].width;
  }
}

void grid_begin_edit(BrowseGrid& g) {
  int field = grid_current_field(g);
  // The record is 0 when the row is past the data; the editor still gets the cell, the field and
  // the record.
  long record = grid_row_record(g, g.row);
  if (!field || !g.host) return;
  GridColumnSet& s = g.current_set();
  g.host->openEditor(grid_cell_rect(g, g.current_frozen, s.first_shown + g.column, g.row), field, record);
}

bool grid_header_hit(const BrowseGrid& g, int x, HeaderHit& hit) {
  for (bool frozen : {true, false}) {
    const GridColumnSet& s = frozen ? g.frozen : g.scrolling;
    int cx = s.left;
    for (int i = s.first_shown; i < int(s.columns.size()); ++i) {
      int w = s.columns[size_t(i)].width;
      // Each column reaches 3 pixels past its right edge, and the last 3 pixels inside count as
      // its border. Example: cx 100 and width 80 hit for x from 100 to 182, with the border from
      // 177 on. The frozen set wins wherever the two sets overlap.
      if (x >= cx && x < cx + w + 3 && (frozen ? cx < g.frozen.right : true)) {
        hit = HeaderHit{frozen, i, x >= cx + w - 3};
        return true;
      }
      cx += w;
    }
  }
  return false;
}

void grid_set_column_width(BrowseGrid& g, bool frozen, int column, int width) {
  if (g.host && g.host->editorOpen() && !g.host->closeEditor()) return;
  GridColumnSet& s = frozen ? g.frozen : g.scrolling;
  if (column < 0 || column >= int(s.columns.size())) return;
  int field = s.columns[size_t(column)].field;
  // Stored widths are at least 0. A stored width makes a text column fixed, so layoutSet no longer
  // gives it a share of the spare room.
  if (size_t(field) < g.widths.size()) g.widths[size_t(field)] = std::max(0, width);
  grid_layout(g);
  if (g.host) g.host->invalidateAll();
}

// ------------------------------------------------------------ painting --

namespace {
void fill(cairo_t* cr, const GridRect& r, uint32_t color) {
  set_source_colorref(cr, color);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

void paintHeader(BrowseGrid& g, cairo_t* cr, GridColumnSet& s, MarkupDevice& dev) {
  int x = s.left;
  // Only headers that start left of the set's right edge are drawn, each with a one-pixel line on
  // its right.
  for (int i = s.first_shown; i < int(s.columns.size()) && x < s.right; ++i) {
    const GridColumn& c = s.columns[size_t(i)];
    GridRect r{x, 0, c.width, g.header_height};
    fill(cr, r, g.colors(13));
    dev.text_color = g.colors(12);
    dev.background = g.colors(13);
    markup_draw_text(dev, c.title, MarkupRect{r.x + 3, r.y + 2, std::max(0, r.width - 6), r.height - 2},
                     MARKUP_PLAIN | MARKUP_UTF8 | MARKUP_NO_BACKGROUND, 10);
    set_source_colorref(cr, g.colors(11));
    cairo_rectangle(cr, r.right() - 1, 0, 1, r.height);
    cairo_fill(cr);
    x += c.width;
  }
}

void paintSet(BrowseGrid& g, cairo_t* cr, GridColumnSet& s, bool frozen, const GridRect& u) {
  MarkupDevice dev{cr};
  cairo_save(cr);
  // Clipped to the set: the frozen set up to its right edge, the scrolling set up to the client
  // width.
  cairo_rectangle(cr, s.left, 0, std::max(0, (frozen ? s.right : g.client_width) - s.left), g.client_height);
  cairo_clip(cr);
  if (u.y < g.header_height) paintHeader(g, cr, s, dev);
  int firstRow = std::max(1, grid_row_at(g, std::max(u.y, g.first_row_y() + 1)));
  // Up to visible_rows + 1 rows are drawn, so a row cut off at the bottom is painted too.
  int lastRow = std::min(g.visible_rows + 1, grid_row_at(g, u.bottom()));
  int right = s.left;
  for (int i = s.first_shown; i < int(s.columns.size()); ++i) right += s.columns[size_t(i)].width;
  int setRight = frozen ? s.right : g.client_width;
  // The space right of the last column is filled with the empty colour.
  if (right < setRight) fill(cr, GridRect{right, g.header_height, setRight - right, g.client_height}, g.colors(10));
  DbTable& t = *g.table;
  bool haveArea = false;
  bool current = frozen == g.current_frozen;
  for (int row = firstRow; row <= lastRow; ++row) {
    long record = grid_row_record(g, row);
    int x = s.left;
    bool positioned = false;
    for (int i = s.first_shown; i < int(s.columns.size()) && x < setRight; ++i) {
      GridColumn& c = s.columns[size_t(i)];
      GridRect cell{x, g.first_row_y() + 1 + (row - 1) * g.row_height, c.width, g.row_height};
      x += c.width;
      if (cell.right() < u.x || cell.x > u.right()) continue;
      // The table's area is selected once, at the first cell inside the update rectangle. The
      // table moves to each row's record once, before that row's cells read it.
      if (!haveArea) {
        t.select_area();
        haveArea = true;
      }
      if (t.record_count <= 0 || record == 0) {
        fill(cr, cell, g.colors(10));
        continue;
      }
      if (!positioned) {
        t.go_to(record);
        positioned = true;
      }
      int text = s.text_color, back = s.back_color;
      bool deleted = t.is_deleted();
      bool selected = grid_cell_selected(g, frozen, i, record);
      // The current cell wins over the selection and the deleted look, and painting it makes its
      // record the table's current one.
      if (current && row == g.row && i == s.first_shown + g.column) {
        text = 5;
        back = 6;
        t.current_record = record;
        if (g.host) g.host->statusField();
      } else if (selected) {
        text = deleted ? 3 : 5;
        back = 14;
      } else if (deleted) {
        text = 3;
        back = 4;
      }
      fill(cr, cell, g.colors(back));
      set_source_colorref(cr, 0);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, cell.x + 0.5, cell.y + 0.5, cell.width - 1, cell.height - 1);
      cairo_stroke(cr);
      dev.text_color = g.colors(text);
      dev.background = g.colors(back);
      xb::Item value = t.field_get_short(c.field);
      if (c.renderer)
        c.renderer(value, dev, MarkupRect{cell.x + 2, cell.y + 1, std::max(0, cell.width - 4), cell.height - 2},
                   MARKUP_NO_BACKGROUND, g.zoom);
    }
  }
  cairo_restore(cr);
}
}  // namespace

void grid_paint(BrowseGrid& g, cairo_t* cr, const GridRect& update) {
  DbTable& t = *g.table;
  // Painting moves the table, so its area and current record are saved here and restored after
  // both sets are drawn.
  long current = t.current_record;
  t.save_area();
  if (update.x < g.frozen.right) paintSet(g, cr, g.frozen, true, update);
  if (update.right() > g.scrolling.left) paintSet(g, cr, g.scrolling, false, update);
  t.current_record = current;
  if (t.current_record > 0) t.go_to(t.current_record);
  t.restore_area();
  // The current cell's record stays the table's current record.
  long r = grid_row_record(g, g.row);
  if (r > 0) t.current_record = r;
}

// ------------------------------------------------------------ commands --

std::string grid_width_block(char op) {
  // Builds the block text that adds or subtracts 1 in the cfg slot, kept between 1 and 100.
  // Example: '+' on 100 stays 100.
  char buf[96];
  std::snprintf(buf, sizeof buf, "{|| cfg[%u] := Max(1, Min(cfg[%u] %c 1, 100)) }", unsigned(kMemoWidthSlot),
                unsigned(kMemoWidthSlot), op);
  return buf;
}

long grid_command(BrowseGrid& g, int id, const GridCommandHooks& hooks) {
  GridHost* host = g.host;
  // With the editor open, the editor_command hook gets the id first. Only the listed ids run with
  // the editor still open; any other id needs it closed and returns 1 when it refuses.
  if (host && host->editorOpen()) {
    if (hooks.editor_command && hooks.editor_command(id)) return 0;
    bool keepsEditor = id == 1 || id == 2375 || id == 2374 || id == 2394 || id == 2414 || id == 2416;
    if (!keepsEditor && !host->closeEditor()) return 1;
  }
  DbTable& t = *g.table;
  GridColumnSet& s = g.current_set();
  int absolute = s.first_shown + g.column;
  // Ids 2383 to 2392 are the extending twins of the plain moves that share their case labels.
  bool extend = id >= 2383 && id <= 2392;
  switch (id) {
    case 1045:
      if (hooks.exit_notify) hooks.exit_notify();
      return 0;
    case 2254:
      if (host) host->invalidateAll();
      return 0;
    case 2261:
      if (hooks.cut) hooks.cut();
      return 0;
    case 2263:
      if (hooks.paste_cells) hooks.paste_cells(setFields(s, size_t(absolute)));
      return 0;
    case 2264:
      if (hooks.paste_insert) hooks.paste_insert(setFields(s, 0), absolute + 1);
      return 0;
    case 2273: case 2274:
      // Refused while an index is open. Otherwise each call advances a cycle: it sets the first
      // record, then orders first and last, then clears the selection.
      if (t.index_name) {
        if (host) host->message("Cannot select while an index is open!", "Error");
        return 0;
      }
      if (!t.select_first) {
        t.select_first = t.current_record;
      } else if (!t.select_last) {
        long a = t.select_first, b = t.current_record;
        t.select_first = std::min(a, b);
        t.select_last = std::max(a, b);
      } else {
        t.clear_selection();
      }
      if (host) host->invalidateAll();
      return 0;
    case 2277: {
      if (!g.anchored) return kNotHandled;
      long cur = grid_row_record(g, g.row);
      std::vector<int> fields;
      GridColumnSet& a = g.anchor_frozen ? g.frozen : g.scrolling;
      // Copies the records between the anchor and the current cell. The fields come from the
      // anchor's set, over the column range between the current and anchor indexes, skipping
      // indexes that do not exist.
      for (int i = std::min(absolute, g.anchor_column); i <= std::max(absolute, g.anchor_column); ++i)
        if (i >= 0 && i < int(a.columns.size())) fields.push_back(a.columns[size_t(i)].field);
      if (hooks.copy_rect) hooks.copy_rect(std::min(cur, g.anchor_record), std::max(cur, g.anchor_record), fields);
      return 0;
    }
    case 2280: grid_freeze(g); return 0;
    case 2374: case 2394: {
      // The block changes the cfg slot, and the new value is read back into memo_width before the
      // layout. An editor that will not close is placed again.
      xb::Item block = xb::macro::eval(grid_width_block(id == 2374 ? '-' : '+'));
      xb::evalBlock(block);
      const bool kept = host && host->editorOpen() && !host->closeEditor();
      g.memo_width = int(xb::macro::eval("cfg[32]").asInt());
      grid_layout(g);
      if (kept) host->placeEditor();
      if (host) host->invalidateAll();
      return 0;
    }
    case 2375:
      if (host && host->editorOpen())
        host->closeEditor();
      else
        grid_begin_edit(g);
      return 0;
    case 2376: {
      int field = grid_current_field(g);
      if (!field) return 0;
      t.select_area();
      t.go_to(t.current_record);
      // The cell text, with trailing spaces trimmed, is opened as a file path resolved against the
      // table's directory. Empty text opens nothing.
      std::string name = cell_short_text(t.field_get_short(field));
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty() && hooks.open_file) hooks.open_file(file_reference_path(name, t.directory));
      return 0;
    }
    case 2377: case 2383: anchorFor(g, extend); grid_set_column(g, 0); return 0;
    case 2378: case 2384: anchorFor(g, extend); grid_set_column(g, int(s.columns.size()) - 1); return 0;
    case 2379: case 2385: anchorFor(g, extend); grid_set_column(g, absolute + 1); return 0;
    case 2381: case 2387: anchorFor(g, extend); grid_set_column(g, absolute - 1); return 0;
    case 2380: case 2386:
    case 2382: case 2388:
      anchorFor(g, extend);
      // Ids 2380 and 2386 page down with mode 4; 2382 and 2388 page up with mode 3.
      grid_scroll_rows(g, id == 2380 || id == 2386 ? 4 : 3);
      afterMove(g);
      return 0;
    case 2409: case 2389: moveRow(g, -1, extend); return 0;
    case 2410: case 2390: moveRow(g, 1, extend); return 0;
    case 2411: case 2391:
      anchorFor(g, extend);
      g.row = 1;
      grid_scroll_rows(g, 5);
      afterMove(g);
      return 0;
    case 2412: case 2392: {
      anchorFor(g, extend);
      grid_scroll_rows(g, 6);
      // After jumping to the bottom, the current row is the last row that holds a record.
      int last = 1;
      for (int r = 1; r <= g.visible_rows; ++r)
        if (grid_row_record(g, r)) last = r;
      g.row = last;
      afterMove(g);
      return 0;
    }
    case 2393: {
      // Switching sets works only when the other set has columns, and the cell lands on that set's
      // first shown column.
      GridColumnSet& other = g.current_frozen ? g.scrolling : g.frozen;
      if (other.columns.empty()) return 0;
      repaintCurrentCell(g);
      g.current_frozen = !g.current_frozen;
      g.column = 0;
      repaintCurrentCell(g);
      if (host) host->statusField();
      return 0;
    }
    case 2395: grid_move_column(g, -1); return 0;
    case 2396: grid_move_column(g, 1); return 0;
    case 2397: case 2398: {
      long cur = t.current_record;
      long other = id == 2397 ? cur + 1 : cur - 1;
      // The current row follows only when the move_record hook reports success.
      if (hooks.move_record && hooks.move_record(cur, other)) moveRow(g, id == 2397 ? 1 : -1, false);
      return 0;
    }
    case 2416:
      if (hooks.help) hooks.help(g.mode == 10 ? "print.htm" : g.mode == 18 ? "cremo.htm" : "browse.htm");
      return 0;
    default: return kNotHandled;
  }
}

}  // namespace lexmere::dbwin
