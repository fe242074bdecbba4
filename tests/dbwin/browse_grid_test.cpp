// The browse grid's logic against a table of its own: rows, scrolling,
// columns and their widths, freezing, selections and commands.
#include <algorithm>
#include <numeric>

#include "dbwin/browse_grid.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

// A table of n records whose order (an index) and filter are lists of
// record numbers; skipping follows the list as a work area would.
class FakeTable : public DbTable {
 public:
  // Builds nfields character fields of width 20 named by successive letters from 'A', lists them
  // in field_list in field number order, and fills the order with records 1 to n so that skipping
  // walks the table in natural order.
  explicit FakeTable(long n, int nfields = 3) {
    record_count = n;
    current_record = 1;
    for (int i = 1; i <= nfields; ++i) {
      DbField f;
      f.name = std::string(1, char('A' + i - 1));
      f.type = 'C';
      f.length = 20;
      f.number = i;
      fields.push_back(f);
      field_list.push_back(i);
    }
    order.resize(size_t(n));
    std::iota(order.begin(), order.end(), 1);
    file_name = "/tmp/fake.dbf";
  }
  // Natural order, every third record left out.
  void filterThirds() {
    filter = "RECNO() % 3 != 0";
    // Drops every multiple of three from the order, leaving 34 of 50 records (1, 2, 4, 5, 7, …);
    // the filter text is set only so the grid sees that a filter is on.
    std::erase_if(order, [](long r) { return r % 3 == 0; });
  }
  // Descending order.
  void indexDescending() {
    index_name = "/tmp/fake1";
    // Reverses whatever order is in place, so record n comes first and record 1 last.
    std::reverse(order.begin(), order.end());
  }
  // A record not in the order, because it is filtered out or past the end, puts the position at
  // the end of the list, which eof() reports as end of file; with thirds filtered out, go_to(3)
  // lands there.
  void go_to(long r) override {
    auto it = std::find(order.begin(), order.end(), r);
    pos = it == order.end() ? long(order.size()) : long(it - order.begin());
  }
  // Clamps the position to between 0 and the size of the order: skipping back from the first
  // record stays on it, and skipping forward past the last reaches the end-of-file position.
  void skip(long n) override { pos = std::clamp(pos + n, 0L, long(order.size())); }
  // At end of file this gives one past the record count, the number a new record would take.
  long rec_no() override { return pos < long(order.size()) ? order[size_t(pos)] : record_count + 1; }
  bool eof() override { return pos >= long(order.size()); }
  void go_top() override { pos = 0; }
  void go_bottom() override { pos = long(order.size()) - 1; }
  xb::Item field_get_short(int field) override {
    // Cell text such as "r4f2" names the record and field it came from, so tests can tell which
    // row a value was read from.
    return xb::Item::string("r" + std::to_string(rec_no()) + "f" + std::to_string(field));
  }
  // Adds the new record at the end of the order without moving the position, so the grid must move
  // to it itself.
  long append_record() override {
    ++record_count;
    order.push_back(record_count);
    ++appended;
    return 0;
  }
  std::vector<long> order;
  long pos = 0;
  int appended = 0;
};

// Counts repaints, keeps each pixel scroll distance, the last scroll bar position and range, each
// editor opening and each message, so tests can check what the grid asked of its host.
class RecordingHost : public GridHost {
 public:
  void invalidate(const GridRect&) override { ++repaints; }
  void invalidateAll() override { ++fullRepaints; }
  void scrollPixels(const GridRect&, int dy) override { scrolled.push_back(dy); }
  void setVScroll(long p, long r) override {
    vpos = p;
    vrange = r;
  }
  void setHScroll(int, int) override {}
  // No editor is ever open and closing one succeeds, so no command is held up waiting for an edit
  // to end.
  bool editorOpen() override { return false; }
  bool closeEditor() override { return true; }
  bool closeForRefresh() override { return true; }
  void placeEditor() override {}
  void openEditor(const GridRect&, int field, long record) override { edits.push_back({field, record}); }
  void statusField() override {}
  void message(const std::string& text, const std::string&) override { messages.push_back(text); }
  // Stands in for a user who agrees to append: when a table is set, the record is appended at
  // once.
  void askAppend() override {
    ++asked;
    if (table) table->append_record();
  }
  DbTable* table = nullptr;
  int repaints = 0, fullRepaints = 0, asked = 0;
  long vpos = -1, vrange = -1;
  std::vector<int> scrolled;
  std::vector<std::pair<int, long>> edits;
  std::vector<std::string> messages;
};

// A grid of `rows` visible rows (line height 20, zoom 10: rows of 18).
struct Fixture {
  // Runs the grid's setup in order: init with table and host, then columns, then rows from the
  // first record.
  explicit Fixture(long records, int rows = 10, int nfields = 3) : table(records, nfields) {
    host.table = &table;
    grid.line_height = 20;
    grid.header_height = 20;
    grid.client_width = 600;
    // With rows of 18 pixels this leaves 14 pixels over the rows, less than one row; for 10 rows
    // the height is 196, the first case of the row-height test.
    grid.client_height = grid.header_height + rows * 18 - 4;
    // Returns a default renderer for every field, so these tests do no field-specific drawing.
    grid.renderer_for = [](DbTable&, int) { return CellRenderer(); };
    grid_init(grid, table, &host);
    grid_build_columns(grid, false);
    grid_fill_rows(grid, grid.first_record);
  }
  // Lists the record shown on each visible row, top to bottom.
  std::vector<long> rows() const {
    std::vector<long> out;
    for (int r = 1; r <= grid.visible_rows; ++r) out.push_back(grid_row_record(grid, r));
    return out;
  }
  FakeTable table;
  RecordingHost host;
  BrowseGrid grid;
};

using BrowseGridTest = DbwinTest;

// Each case gives line height and zoom, the row height they must make, and how many rows its
// client height holds under a 20-pixel header; the last case shows a client of 10 pixels, shorter
// than the header, still gets one row.
TEST_F(BrowseGridTest, RowHeightAndVisibleRows) {
  struct Case {
    int line, zoom, height, rowHeight, rows;
  } cases[] = {
      {20, 10, 20 + 10 * 18 - 4, 18, 10},  // nine tenths of a line
      {20, 11, 200, 20, 9},
      {5, 2, 100, 1, 84},                    // 5 x 1 / 10 is 0: at least 1
      {20, 10, 10, 18, 1},                   // at least one row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line * 100 + c.zoom);
    int rh = grid_row_height(c.line, c.zoom);
    EXPECT_EQ(rh, c.rowHeight);
    EXPECT_EQ(grid_visible_rows(c.height, 20, rh), c.rows);
  }
}

TEST_F(BrowseGridTest, CachedRowsCoverOneRowBeyondTheWindowHoweverTallItIs) {
  Fixture f(300, 200);
  f.table.indexDescending();
  // In descending order record 300 comes first, so row_records[0] is 300 and the entry one past
  // the 200 visible rows is record 100.
  grid_fill_rows(f.grid, 300);
  ASSERT_EQ(f.grid.visible_rows, 200);
  ASSERT_EQ(f.grid.row_records.size(), 201u);
  EXPECT_EQ(f.grid.row_records[0], 300);
  EXPECT_EQ(f.grid.row_records[200], 100);
  // A row at a y: row 1 above the first row.
  EXPECT_EQ(grid_row_at(f.grid, 10), 1);
  EXPECT_EQ(grid_row_at(f.grid, 21), 1);
  EXPECT_EQ(grid_row_at(f.grid, 21 + 18), 2);
}

// Read from the cases: mode 1 moves up a row, 2 down a row, 3 and 4 a page of 10 up and down, 5 to
// the top, 6 to the last page. With thirds filtered out, a page down from 1 reaches the 11th kept
// record, 16, and the last page starts at the 25th, 37.
TEST_F(BrowseGridTest, ScrollModesInNaturalFilteredAndIndexedOrder) {
  struct Case {
    const char* order;
    int mode;
    long start;
    long first;  // first row's record afterwards
  } cases[] = {
      {"natural", 1, 11, 10}, {"natural", 2, 11, 12}, {"natural", 3, 25, 15}, {"natural", 4, 11, 21},
      {"natural", 5, 40, 1},  {"natural", 6, 1, 41},  {"natural", 1, 1, 1},   {"natural", 3, 5, 1},
      {"filter", 2, 1, 2},    {"filter", 4, 1, 16},   {"filter", 6, 1, 37},   {"filter", 1, 4, 2},
      {"index", 2, 50, 49},   {"index", 4, 50, 40},   {"index", 5, 7, 50},    {"index", 6, 50, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " mode " + std::to_string(c.mode));
    // A fresh fixture per case, since each case changes the order and the scroll position.
    Fixture f(50);
    if (std::string(c.order) == "filter") f.table.filterThirds();
    if (std::string(c.order) == "index") f.table.indexDescending();
    grid_fill_rows(f.grid, c.start);
    grid_scroll_rows(f.grid, c.mode);
    EXPECT_EQ(grid_row_record(f.grid, 1), c.first);
  }
}

TEST_F(BrowseGridTest, ModeZeroStartsAtTheCurrentRecordAndOneRowScrollsMovePixels) {
  Fixture f(50);
  f.table.current_record = 33;
  // Mode 0 puts the table's current record, 33, on the first row.
  grid_scroll_rows(f.grid, 0);
  EXPECT_EQ(f.rows().front(), 33);
  // A one-row scroll moves pixels by one row height: 18 for a row up, -18 for a row down.
  grid_scroll_rows(f.grid, 1);
  ASSERT_EQ(f.host.scrolled.size(), 1u);
  EXPECT_EQ(f.host.scrolled[0], 18);
  grid_scroll_rows(f.grid, 2);
  EXPECT_EQ(f.host.scrolled.back(), -18);
}

TEST_F(BrowseGridTest, AOneRowScrollDownFromTheLastRecordLeavesTheView) {
  for (bool indexed : {false, true}) {
    Fixture f(30);
    if (indexed) f.table.indexDescending();
    // The last record of the order: 30 in natural order, 1 in descending order.
    long last = indexed ? 1 : 30;
    grid_fill_rows(f.grid, last);
    auto before = f.rows();
    grid_scroll_rows(f.grid, 2);
    EXPECT_EQ(f.rows(), before);
    EXPECT_TRUE(f.host.scrolled.empty());
  }
}

TEST_F(BrowseGridTest, TheScrollBarCountsPagesAndThumbsComeFromTheNearerEnd) {
  Fixture f(100);
  // Record 41 is at position 40, page 4 of the 10 pages that 100 records fill at 10 rows a page.
  grid_fill_rows(f.grid, 41);
  EXPECT_EQ(f.host.vpos, 4);
  EXPECT_EQ(f.host.vrange, 10);
  f.table.indexDescending();
  // Gives a record's 1-based place in the fake order; in descending order, record 100 is 1.
  f.grid.key_number = [&](DbTable& t, long r) {
    return long(std::find(f.table.order.begin(), f.table.order.end(), r) - f.table.order.begin()) + 1;
  };
  // Page 2 (position 20) from the top, page 7 (position 70) from the
  // bottom: both land on the record at that position of the order.
  grid_thumb(f.grid, 2);
  EXPECT_EQ(grid_row_record(f.grid, 1), f.table.order[20]);
  grid_thumb(f.grid, 7);
  EXPECT_EQ(grid_row_record(f.grid, 1), f.table.order[70]);
  // The record at order[70] is at position 71, and 71 / 10 puts the thumb on page 7.
  EXPECT_EQ(f.host.vpos, 71 / 10);
  grid_thumb(f.grid, 9);
  EXPECT_EQ(grid_row_record(f.grid, 1), f.table.order[90]);
}

TEST_F(BrowseGridTest, MovingPastTheLastRecordAsksToAppend) {
  Fixture f(12);
  GridCommandHooks none;
  grid_command(f.grid, 2412, none);  // last row
  EXPECT_EQ(grid_row_record(f.grid, f.grid.row), 12);
  EXPECT_EQ(f.host.asked, 0);
  grid_command(f.grid, 2410, none);  // down from the last record
  // Moving on past record 12 calls the host's askAppend, which appends record 13; the grid then
  // shows it on the current row and makes it current.
  EXPECT_EQ(f.host.asked, 1);
  EXPECT_EQ(f.table.record_count, 13);
  EXPECT_EQ(grid_row_record(f.grid, f.grid.row), 13);
  EXPECT_EQ(f.table.current_record, 13);
}

TEST_F(BrowseGridTest, FreezingAndUnfreezingKeepsTheColumnOrder) {
  Fixture f(5, 10, 4);  // A B C D
  GridCommandHooks none;
  // Lists the field numbers of a column set in display order.
  auto fields = [&](const GridColumnSet& s) {
    std::vector<int> out;
    for (auto& c : s.columns) out.push_back(c.field);
    return out;
  };
  // Makes B the current column so the freeze command acts on it.
  grid_goto_field(f.grid, 2);
  grid_command(f.grid, 2280, none);  // freeze B
  EXPECT_EQ(fields(f.grid.frozen), (std::vector<int>{2}));
  // A frozen field moves to the front of field_list, after fields frozen before it.
  EXPECT_EQ(f.table.field_list, (std::vector<int>{2, 1, 3, 4}));
  grid_goto_field(f.grid, 3);
  grid_command(f.grid, 2280, none);  // freeze C: B C | A D
  EXPECT_EQ(f.table.field_list, (std::vector<int>{2, 3, 1, 4}));
  grid_goto_field(f.grid, 2);
  grid_command(f.grid, 2280, none);  // B goes back in front of C's place: before D
  EXPECT_EQ(f.table.field_list, (std::vector<int>{3, 1, 2, 4}));
  grid_goto_field(f.grid, 3);
  grid_command(f.grid, 2280, none);
  EXPECT_EQ(f.table.field_list, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(f.grid.current_frozen);
  // The last column frozen and unfrozen goes back to the end.
  grid_goto_field(f.grid, 4);
  grid_command(f.grid, 2280, none);
  EXPECT_EQ(f.table.field_list, (std::vector<int>{4, 1, 2, 3}));
  grid_goto_field(f.grid, 4);
  grid_command(f.grid, 2280, none);
  EXPECT_EQ(f.table.field_list, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(BrowseGridTest, WidthsNarrowNumbersAndGiveSpareRoomToTextColumns) {
  Fixture f(5, 10, 3);
  f.table.fields[1].type = 'N';
  f.table.fields[1].length = 10;
  f.table.fields[2].length = 5;
  f.grid.client_width = 2000;
  grid_build_columns(f.grid, false);
  const auto& c = f.grid.scrolling.columns;
  // A 20-long text field is 16 × 20 = 320 wide; the 10-long numeric and the 5-long text field both
  // come to int(320 / 1.7) = 188.
  EXPECT_EQ(c[0].natural_width, 16 * 20);
  EXPECT_EQ(c[1].natural_width, int(16 * 20 / 1.7));
  EXPECT_EQ(c[2].natural_width, int(16 * 20 / 1.7));
  // Here 2000 − 320 − 188 − 188 = 1304, half of which, 652, goes to each text column: widths 972,
  // 188 and 840.
  int spare = 2000 - c[0].natural_width - c[1].natural_width - c[2].natural_width;
  EXPECT_EQ(c[0].width, c[0].natural_width + spare / 2);
  EXPECT_EQ(c[1].width, c[1].natural_width);  // numeric: no extra
  EXPECT_EQ(c[2].width, c[2].natural_width + spare / 2);
  // A user width is kept and gets no extra.
  grid_set_column_width(f.grid, false, 0, 50);
  EXPECT_EQ(f.grid.scrolling.columns[0].width, 50);
}

TEST_F(BrowseGridTest, SelectionsAndTheirCommands) {
  Fixture f(20);
  GridCommandHooks hooks;
  std::vector<std::pair<long, long>> copied;
  hooks.copy_rect = [&](long a, long b, const std::vector<int>&) { copied.push_back({a, b}); };
  // With no anchor nothing reaches copy_rect and the command returns 1234567, not 0.
  EXPECT_EQ(grid_command(f.grid, 2277, hooks), 1234567);  // Ctrl+C without an anchor
  grid_command(f.grid, 2390, hooks);                        // Shift+Down twice
  grid_command(f.grid, 2390, hooks);
  EXPECT_TRUE(f.grid.anchored);
  EXPECT_TRUE(grid_cell_selected(f.grid, false, 0, 2));
  EXPECT_FALSE(grid_cell_selected(f.grid, false, 1, 2));
  EXPECT_EQ(grid_command(f.grid, 2277, hooks), 0);
  ASSERT_EQ(copied.size(), 1u);
  // Starting on record 1, two rows of extension make the copied range 1 to 3.
  EXPECT_EQ(copied[0], (std::pair<long, long>{1, 3}));
  grid_command(f.grid, 2410, hooks);  // a plain move drops the anchor
  EXPECT_FALSE(f.grid.anchored);
  // F5 marks a range of records; a third F5 clears it.
  f.table.current_record = 4;
  grid_command(f.grid, 2273, hooks);
  f.table.current_record = 2;
  grid_command(f.grid, 2273, hooks);
  EXPECT_EQ(f.table.select_first, 2);
  // The two marks are put in ascending order, whichever was set first.
  EXPECT_EQ(f.table.select_last, 4);
  EXPECT_TRUE(grid_cell_selected(f.grid, false, 2, 3));
  grid_command(f.grid, 2273, hooks);
  EXPECT_EQ(f.table.select_first, 0);
  // With an index open the mark is refused with a message to the host.
  f.table.indexDescending();
  grid_command(f.grid, 2273, hooks);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0], "Cannot select while an index is open!");
}

TEST_F(BrowseGridTest, ClicksMoveTheCurrentCellAndEnterEdits) {
  Fixture f(20);
  GridCommandHooks none;
  const auto& c = f.grid.scrolling.columns;
  // Five pixels into the second column, at y 77, inside row 4 (75 to 92), which holds record 4.
  EXPECT_TRUE(grid_click(f.grid, c[0].width + 5, 21 + 18 * 3 + 2, false, false));
  EXPECT_EQ(f.grid.row, 4);
  EXPECT_EQ(grid_current_field(f.grid), 2);
  EXPECT_EQ(f.table.current_record, 4);
  grid_command(f.grid, 2375, none);
  ASSERT_EQ(f.host.edits.size(), 1u);
  EXPECT_EQ(f.host.edits[0], (std::pair<int, long>{2, 4}));
  // Rows without a record take no click.
  Fixture small(2);
  // Row 6 is at y 111, below the only two records, so the click is refused.
  EXPECT_FALSE(grid_click(small.grid, 5, 21 + 18 * 5, false, false));
}

TEST_F(BrowseGridTest, MemoWidthCommandsStayWithinOneAndAHundred) {
  EXPECT_EQ(grid_width_block('-'), "{|| cfg[32] := Max(1, Min(cfg[32] - 1, 100)) }");
  Fixture f(3);
  GridCommandHooks none;
  eval("cfg[32] := 100");
  grid_command(f.grid, 2394, none);
  EXPECT_EQ(eval("cfg[32]").asInt(), 100);
  eval("cfg[32] := 1");
  grid_command(f.grid, 2374, none);
  EXPECT_EQ(eval("cfg[32]").asInt(), 1);
  grid_command(f.grid, 2394, none);
  // Raising the width from 1 gives 2, and the grid's memo_width takes the new value.
  EXPECT_EQ(f.grid.memo_width, 2);
}

TEST_F(BrowseGridTest, PaintingShowsTheCurrentCellInItsColours) {
  Fixture f(5);
  f.grid.renderer_for = [](DbTable& t, int field) { return cell_renderer_for_field(t, field, false); };
  grid_build_columns(f.grid, false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 200);
  cairo_t* cr = cairo_create(s);
  // Row 2 is current; painting makes its record current in the table.
  f.grid.row = 2;
  grid_paint(f.grid, cr, GridRect{0, 0, 600, 200});
  cairo_surface_flush(s);
  auto pixel = [&](int x, int y) {
    // Rows are found by stride, which can be wider than 600 × 4 bytes.
    const uint32_t* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                         y * cairo_image_surface_get_stride(s));
    // Cairo's RGB24 keeps each pixel as a 32-bit value with red in the high byte of the low three;
    // the swap puts red lowest to compare with grid_default_color.
    uint32_t argb = p[x] & 0xFFFFFF;  // 0xRRGGBB
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);  // as 0x00BBGGRR
  };
  // Three pixels left of the first column's right edge, y 55 falls in row 2 (39 to 56) and y 37 in
  // row 1 (21 to 38).
  EXPECT_EQ(pixel(f.grid.scrolling.columns[0].width - 3, 21 + 18 + 16), grid_default_color(6));
  EXPECT_EQ(pixel(f.grid.scrolling.columns[0].width - 3, 21 + 16), grid_default_color(2));
  EXPECT_EQ(f.table.current_record, 2);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace
}  // namespace lexmere::dbwin::test
