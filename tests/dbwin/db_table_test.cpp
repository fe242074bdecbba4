/*
 * Tests the database windows' table model in three settings: a table built by hand with no storage
 * behind it, a table built from a hash item, and tables opened over runtime work areas from files
 * made in the fixture's temporary folder. Each test builds its table, drives it through DbTable
 * methods and checks its fields, field lists and counts, and for work areas also the runtime's
 * current area, order, filter, record and last number. Several tests make another table current
 * through script calls and check that select_area, save_area and restore_area leave that area as
 * it was. The backup test pins the registry clock and resets it at its end.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>

#include "db/db_registry.h"
#include "dbwin/db_table.h"
#include "dbwin/hash_table.h"
#include "dbwin/progress_blocks.h"
#include "dbwin/view_reentry.h"
#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

// A table of fields A, B, C, D (text), N (numeric), F (text).
std::unique_ptr<DbTable> fakeTable() {
  auto t = db_table_alloc();
  const char* names[] = {"A", "B", "C", "D", "N", "F"};
  for (int i = 0; i < 6; ++i) {
    DbField f;
    f.name = names[i];
    // Only the fifth field, N, is numeric, so hiding numerics removes number 5 from the default
    // list.
    f.type = i == 4 ? 'N' : 'C';
    // Field numbers are 1-based, the same numbers that field_list holds.
    f.number = i + 1;
    t->fields.push_back(f);
  }
  return t;
}

// Consecutive ascending numbers are written back as a run, so {1,2,3,4,6} becomes "A-D,F". A
// reversed range such as "B-A" keeps only its start, 2. Names match whatever their case. Invalid
// text gives every field, less N when numerics are hidden. The list never holds more entries than
// there are fields.
TEST(FieldList, ParsesRangesAndWritesRunsBack) {
  struct Case {
    const char* text;
    bool hideNumeric;
    std::vector<int> list;
    const char* written;
  } cases[] = {
      {"A,B,C,D,F", false, {1, 2, 3, 4, 6}, "A-D,F"},
      {"A-D,F", false, {1, 2, 3, 4, 6}, "A-D,F"},
      {"A,B", false, {1, 2}, "A,B"},
      {"B-A", false, {2}, "B"},
      {"C,A-D", false, {3, 1, 2, 3, 4}, "C,A-D"},
      {"a,f", false, {1, 6}, "A,F"},
      // A blank anywhere, an unknown name or a stray character: the default.
      {"A, B", false, {1, 2, 3, 4, 5, 6}, "A-F"},
      {"A, B", true, {1, 2, 3, 4, 6}, "A-D,F"},
      {"A,X", false, {1, 2, 3, 4, 5, 6}, "A-F"},
      {"A,,B", false, {1, 2, 3, 4, 5, 6}, "A-F"},
      {"", true, {1, 2, 3, 4, 6}, "A-D,F"},
      // More numbers than fields: the rest is dropped.
      {"A-F,A-F", false, {1, 2, 3, 4, 5, 6}, "A-F"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh table so that no list from an earlier case carries over.
    auto t = fakeTable();
    db_table_parse_field_list(*t, c.text, c.hideNumeric);
    EXPECT_EQ(t->field_list, c.list) << c.text;
    EXPECT_EQ(db_table_field_list_text(*t), c.written) << c.text;
  }
}

// A list that holds only the numeric field counts as one visible field but no non-numeric one;
// adding F changes that.
TEST(FieldList, VisibleFieldQuestions) {
  auto t = fakeTable();
  db_table_parse_field_list(*t, "N", false);
  EXPECT_EQ(db_table_field_count_visible(*t), 1);
  EXPECT_TRUE(db_table_field_listed(*t, 0));
  EXPECT_TRUE(db_table_field_listed(*t, 5));
  EXPECT_FALSE(db_table_field_listed(*t, 1));
  EXPECT_FALSE(db_table_has_nonnumeric(*t));
  db_table_parse_field_list(*t, "N,F", false);
  EXPECT_TRUE(db_table_has_nonnumeric(*t));
}

// A table with no fields and no records ignores moves, appends and reads, but
// notify_fields_changed still calls the hook, once per call.
TEST(EmptyTable, OperationsAreHarmlessButFieldChangesNotify) {
  auto t = db_table_alloc();
  int calls = 0;
  t->fields_changed_hook = [&](DbTable&) { ++calls; };
  t->go_to(5);
  EXPECT_FALSE(t->eof());
  EXPECT_EQ(t->append_record(), 0);
  char type = 'C';
  EXPECT_FALSE(t->field_get_edit(1, type).has_value());
  t->notify_fields_changed();
  EXPECT_EQ(calls, 1);
}

using HashTableTest = DbwinTest;

// Each hash entry becomes a field named F0001, F0002, … in entry order. Its key serves as the
// alias, and text values get type C with length 255. The whole hash is one record.
TEST_F(HashTableTest, OneRecordOfTheHashEntries) {
  Item h = Item::hash();
  h.asHash()->at(xb::str("Word")) = xb::str("water");
  h.asHash()->at(xb::str("Count")) = xb::num(3);
  auto t = db_table_from_array(h);
  ASSERT_EQ(t->field_count(), 2);
  EXPECT_EQ(t->fields[0].name, "F0001");
  EXPECT_EQ(t->fields[0].type, 'C');
  EXPECT_EQ(t->fields[0].length, 255);
  EXPECT_EQ(t->fields[1].type, 'N');
  EXPECT_EQ(t->field_list, (std::vector<int>{1, 2}));
  EXPECT_EQ(t->record_count, 1);
  EXPECT_EQ(t->rec_no(), 1);
  EXPECT_EQ(t->field_alias_part(1, true, true), "Word");
  // Unknown field names give position 0.
  EXPECT_EQ(t->field_pos("F0002"), 2);
  EXPECT_EQ(t->field_pos("F0003"), 0);
  EXPECT_EQ(t->field_get_short(1).asString(), "water");
  // The hash table's edit text leaves the type argument as the caller set it, here 'X'.
  char type = 'X';
  EXPECT_EQ(t->field_get_edit(2, type).value_or("?"), "3");
  EXPECT_EQ(type, 'X');
  // A write goes straight into the hash item's value and counts as one change.
  t->field_put(1, 1, "fire");
  EXPECT_EQ(h.asHash()->valueAt(0).asString(), "fire");
  EXPECT_EQ(t->change_count, 1);
  EXPECT_FALSE(t->has_var_file());
  EXPECT_FALSE(t->can_move_records(1, 1));
}

// Every progress text must compile to a code block, both through the macro evaluator and through
// progress_block.
TEST(ProgressBlocks, EveryTextCompiles) {
  for (const char* text : {kAppendFromProgress, kAppendDelimitedProgress, kMarkProgress, kPercentStart, kPercentStep,
                           kPercentStartSort, kPercentStepSort}) {
    EXPECT_TRUE(xb::macro::eval(text).isBlock()) << text;
    EXPECT_TRUE(progress_block(text).isBlock()) << text;
  }
  // locate_block_text wraps a bare expression into a block with no parameters.
  EXPECT_EQ(locate_block_text("NAME = 'x'"), "{|| NAME = 'x' }");
  EXPECT_TRUE(xb::macro::eval(locate_block_text("RecNo() > 1")).isBlock());
}

class WorkAreaTableTest : public DbwinTest {
 protected:
  // Record i holds "wordi", i and "text i", so NUM equals the record number.
  std::string makeWords(int records = 5) {
    std::vector<std::vector<Item>> rows;
    for (int i = 1; i <= records; ++i)
      rows.push_back({xb::str("word" + std::to_string(i)), xb::num(i), xb::str("text " + std::to_string(i))});
    return makeTable("words.dbf", "NAME,C,10:NUM,N,4:TEXT,V,6:", rows);
  }
  std::string lastNumber() { return call("LASTNUMGET").asString(); }
};

TEST_F(WorkAreaTableTest, OpensWithFieldsListAndRecord) {
  std::string file = makeWords();
  // The field list stored in the table's .inf is read by db_table_open, so "TEXT,NAME" opens as
  // {3, 1}.
  call("INFWRITE", {xb::str(file), xb::str("field_list"), xb::str("TEXT,NAME")});
  auto t = db_table_open(file, false, 3, std::nullopt, false);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->field_count(), 3);
  EXPECT_EQ(t->fields[0].name, "NAME");
  EXPECT_EQ(t->fields[1].type, 'N');
  EXPECT_EQ(t->fields[2].type, 'V');
  EXPECT_EQ(t->fields[2].number, 3);
  EXPECT_EQ(t->field_list, (std::vector<int>{3, 1}));
  EXPECT_EQ(t->record_count, 5);
  EXPECT_EQ(t->current_record, 3);
  EXPECT_EQ(t->change_count, 0);
  EXPECT_EQ(t->file_name, file);
  EXPECT_EQ(t->directory, dir_ + "/");
  EXPECT_TRUE(t->has_var_file());
  EXPECT_FALSE(t->index_name.has_value());
  EXPECT_FALSE(t->filter.has_value());

  // A given list and hidden numeric fields.
  auto u = db_table_open(file, false, 0, std::string(""), true);
  ASSERT_TRUE(u);
  // An empty given list falls back to the default, and hiding numerics drops NUM (field 2),
  // leaving {1, 3}.
  EXPECT_EQ(u->field_list, (std::vector<int>{1, 3}));

  // A missing file opens as no table.
  EXPECT_FALSE(db_table_open(path("missing.dbf"), false, 0, std::nullopt, false));
}

// Opening a table with no records adds one blank record, and that append counts as a change.
TEST_F(WorkAreaTableTest, EmptyTableGetsOneBlankRecordThatCounts) {
  std::string file = makeTable("empty.dbf", "NAME,C,10:", {});
  auto t = db_table_open(file, false, 0, std::nullopt, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->record_count, 1);
  EXPECT_EQ(t->change_count, 1);
}

TEST_F(WorkAreaTableTest, StoredFilterAndIndexNames) {
  std::string file = makeWords();
  struct Case {
    const char* filter;
    bool filtered;
  } filters[] = {{".t.", false}, {" .T. ", false}, {"", false}, {"NUM > 2", true}};
  for (const Case& c : filters) {
    call("INFWRITE", {xb::str(file), xb::str("filter"), xb::str(c.filter)});
    auto t = db_table_open(file, false, 0, std::nullopt, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->filter.has_value(), c.filtered) << c.filter;
    // Each table is closed before the next open so that the area is free again.
    t->close_table(false);
  }
  // The stored filter is cleared so the index cases open unfiltered.
  call("INFWRITE", {xb::str(file), xb::str("filter"), xb::str("")});

  // Builds words.ntx on NAME, then closes the table so the index file exists on disk.
  eval("LXUSE('" + file + "', 1)");
  eval("INDEX('" + path("words.ntx") + "', 'NAME')");
  eval("LXUSE()");
  struct IndexCase {
    std::string stored;
    std::optional<std::string> name;
  } indexes[] = {
      {path("missing"), std::nullopt},
      {path("words.ntx"), path("words")},
      {path("words"), path("words")},
  };
  for (const IndexCase& c : indexes) {
    call("INFWRITE", {xb::str(file), xb::str("Index"), xb::str(c.stored)});
    auto t = db_table_open(file, true, 0, std::nullopt, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->index_name, c.name) << c.stored;
    t->close_table(false);
  }
}

TEST_F(WorkAreaTableTest, SelectAreaReopensTheTableWithItsOrderFilterAndRecord) {
  std::string file = makeWords();
  std::string other = makeTable("other.dbf", "X,C,5:", {{xb::str("x")}});
  auto t = db_table_open(file, false, 0, std::nullopt, false);
  ASSERT_TRUE(t);
  t->set_filter("NUM > 1");
  ASSERT_TRUE(t->filter.has_value());
  t->current_record = 4;
  // Area 1 now holds a different table, so select_area has to reopen the words table there.
  eval("LXUSE('" + other + "', 1)");
  t->select_area();
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), file);
  EXPECT_EQ(t->rec_no(), 4);
  EXPECT_EQ(call("DBFILTER").asString(), *t->filter);
  // The filter is kept in the .inf; an empty text clears it.
  EXPECT_EQ(call("INFREAD", {xb::str(file), xb::str("filter")}).asString(), "NUM > 1");
  // An empty text clears the filter both on the object and in the runtime.
  t->set_filter("");
  EXPECT_FALSE(t->filter.has_value());
  EXPECT_EQ(call("DBFILTER").asString(), "");
}

// A host whose window system paints a view whenever it is let breathe.
class PaintingHost : public xb::ScriptedHost {
 public:
  // Each time the runtime lets the host dispatch events, the paint callback runs, as a window
  // repaint would.
  void dispatchPending() override {
    if (paint) paint();
  }
  std::function<void()> paint;
};

// The progress block of APPDELIM yields to the host, so paint runs in the middle of the append
// into the other table. Each paint must save the interrupted area, select the words table, read
// it, change the last number, and then restore every part of the five-part state string.
TEST_F(WorkAreaTableTest, SaveAndRestoreAreaAroundAPaintInAProgressBlock) {
  std::string file = makeWords();
  std::string other = makeTable("other.dbf", "NAME,C,10:NUM,N,4:",
                                {{xb::str("o1"), xb::num(1)}, {xb::str("o2"), xb::num(2)}, {xb::str("o3"), xb::num(3)}});
  writeFile("more.txt", "o4,4\no5,5\n");
  auto t = db_table_open(file, false, 2, std::nullopt, false);
  ASSERT_TRUE(t);
  // Another table is current, with order, filter, record and last number.
  eval("LXUSE('" + other + "', 1)");
  eval("INDEX('" + path("other.ntx") + "', 'NAME')");
  eval("LXFILTER('NUM > 1')");
  eval("LXGOTO(3)");
  // Setting 42 here and 7 inside paint shows whether restore_area brings the last number back.
  call("LASTNUMSET", {xb::str("42")});
  auto state = [] {
    return call("LXDBFNAMEEXT").asString() + "|" + call("ORDFNAME").asString() + "|" + call("DBFILTER").asString() +
           "|" + std::to_string(call("RECNO").asInt()) + "|" + call("LASTNUMGET").asString();
  };
  PaintingHost painter;
  int paints = 0;
  painter.paint = [&] {
    std::string before = state();
    t->save_area();
    t->select_area();
    EXPECT_EQ(call("LXDBFNAMEEXT").asString(), file);
    t->field_get_short(1);
    call("LASTNUMSET", {xb::str("7")});
    t->restore_area();
    EXPECT_EQ(state(), before);
    ++paints;
  };
  // For this scope the painter is the host, in place of the fixture's scripted host.
  xb::HostScope scope(painter);
  call("APPDELIM", {xb::str(path("more.txt")), xb::str(","), xb::str(""), progress_block(kAppendDelimitedProgress)});
  // At least one paint proves that the progress block dispatched events.
  EXPECT_GT(paints, 0);
}

// Re-entered (a box or a progress step of code still at work in area 1),
// the views open, reach and close their tables in areas of their own: the
// code's area keeps its object, record and file lock, and once the loop
// has ended their areas are gone and the code's area is selected again. A
// table held exclusively is reached in the area that holds it.
TEST_F(WorkAreaTableTest, ReenteredViewsLeaveTheInterruptedAreaAsItWas) {
  std::string file = makeWords();
  std::string other = makeTable("other.dbf", "NAME,C,10:", {{xb::str("o1")}, {xb::str("o2")}});
  auto shown = db_table_open(other, false, 2, std::nullopt, false);
  ASSERT_TRUE(shown);
  // Area 1 sits on record 3 with a file lock. The view must leave both the lock and the record
  // untouched.
  eval("LXUSE('" + file + "', 1), LXGOTO(3)");
  ASSERT_TRUE(eval("FLOCK()").asLogical());
  // The area object is kept so the test can check later that the same object is still current.
  xb::rdd::WorkArea* working = areas().currentArea();
  reentry_begin();
  shown->select_area();
  EXPECT_EQ(call("TRIM", {shown->field_get_short(1)}).asString(), "o2");
  // The view opens at record 1 and reads word1 even though area 1 is on record 3.
  auto opened = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_TRUE(opened);
  EXPECT_EQ(call("TRIM", {opened->field_get_short(1)}).asString(), "word1");
  EXPECT_NE(areas().current(), 1);
  shown->close_table(false);
  opened->close_table(false);
  reentry_end();
  // After reentry_end only area 1 remains in use.
  EXPECT_EQ(areas().usedAreas(), std::vector<int>{1});
  EXPECT_EQ(areas().current(), 1);
  EXPECT_EQ(areas().currentArea(), working);
  EXPECT_EQ(call("RECNO").asInt(), 3);
  EXPECT_TRUE(areas().currentArea()->fileLocked());

  auto exclusive = db_table_open(file, false, 2, std::nullopt, false);
  ASSERT_TRUE(exclusive);
  // Area 1 now holds the file exclusively, so the view reaches the table in area 1, at its own
  // record 2, rather than opening a second area.
  eval("LXUSE('" + file + "', '', 1, .T.), LXGOTO(4)");
  working = areas().currentArea();
  reentry_begin();
  exclusive->save_area();
  exclusive->select_area();
  EXPECT_EQ(areas().current(), 1);
  EXPECT_EQ(call("TRIM", {exclusive->field_get_short(1)}).asString(), "word2");
  exclusive->restore_area();
  reentry_end();
  EXPECT_EQ(areas().currentArea(), working);
  EXPECT_EQ(call("RECNO").asInt(), 4);
}

// Deletion toggles and filter changes leave change_count alone. One append, two blank appends and
// one field write give 3. The record count becomes 5 + 1 + 2 = 8.
TEST_F(WorkAreaTableTest, OnlyCountedOperationsCount) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_TRUE(t);
  std::vector<int> notified;
  // The callback records each value passed to it so the order of notifications can be compared.
  t->on_change = [&](DbTable&, int n) {
    notified.push_back(n);
    return 0L;
  };
  t->toggle_deleted(2);
  t->set_filter("NUM > 0");
  t->set_filter("");
  EXPECT_EQ(t->change_count, 0);
  t->go_to(2);
  EXPECT_TRUE(t->is_deleted());
  t->toggle_deleted(2);
  EXPECT_FALSE(t->is_deleted());
  t->append_record();
  t->append_blanks(2, false);
  t->field_put(1, 1, "changed");
  EXPECT_EQ(t->change_count, 3);
  t->refresh_counts();
  EXPECT_EQ(t->record_count, 8);
  EXPECT_EQ(notified, (std::vector<int>{0, 1, 1, 0, 0, 0}));
  t->go_to(1);
  // FIELDGET pads the value to the 10-character width of NAME.
  EXPECT_EQ(call("FIELDGET", {xb::num(1)}).asString(), "changed   ");
}

// Ten changes before close_table(true) make no backup; eleven make exactly one.
TEST_F(WorkAreaTableTest, BackupOnCloseAfterElevenChanges) {
  std::filesystem::create_directories(path("reg"));
  shell::cfg_set(shell::CFG_DBREG_PATH, xb::str(path("reg") + "/"));
  std::string file = makeWords();
  ASSERT_TRUE(call("DBREG_ADD", {xb::str(file), xb::str("words"), Item(), xb::lgc(true)}).asLogical());
  std::time_t now = std::time(nullptr);
  // A fixed clock that the loop advances makes each backup folder name predictable.
  db::dbreg_set_clock([&] { return now; });
  auto backups = [&] {
    // The registry mirrors the table's full folder beneath the registry folder; dir_ begins with
    // "/".
    std::string root = path("reg") + dir_;
    size_t n = 0;
    if (std::filesystem::exists(root))
      for (auto& e : std::filesystem::directory_iterator(root)) n += e.path().filename().string().rfind("backup-", 0) == 0;
    return n;
  };
  for (int changes : {10, 11}) {
    auto t = db_table_open(file, false, 1, std::nullopt, false);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->registered);
    size_t before = backups();
    // Moving the clock on by 120 seconds gives the second pass a backup name different from any
    // earlier one.
    now += 120;  // a new backup folder name
    for (int i = 0; i < changes; ++i) t->field_put(1, 1, "v" + std::to_string(i));
    t->close_table(true);
    EXPECT_EQ(backups(), before + (changes == 11 ? 1 : 0)) << changes;
  }
  // The real clock is restored so that later tests are not pinned to this time.
  db::dbreg_set_clock([] { return std::time(nullptr); });
}

TEST_F(WorkAreaTableTest, FilterTestOfTheCurrentRecord) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_TRUE(t);
  struct Case {
    const char* filter;
    long record;
    bool rejected;
  } cases[] = {
      {"NUM > 2", 1, true},
      {"NUM > 2", 3, false},
      {"NOSUCHNAME > 2", 1, false},
      {"(M->zz := 1) > 2", 1, true},
  };
  for (const Case& c : cases) {
    t->filter = c.filter;
    t->go_to(c.record);
    EXPECT_EQ(t->filter_rejects_record(), c.rejected) << c.filter << " " << c.record;
  }
  // With no filter no record is ever rejected.
  t->filter.reset();
  EXPECT_FALSE(t->filter_rejects_record());
}

TEST_F(WorkAreaTableTest, FieldTitlesAndEditTexts) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 2, std::nullopt, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->field_alias_part(1, true, true), "NAME");
  // Field 9 is beyond the three fields and gives an empty title.
  EXPECT_EQ(t->field_alias_part(9, true, true), "");
  // With alias set 2 the title is the part marked "\2:", so "Slovo".
  t->set_field_name(1, "NAME", "\\1:Word\\2:Slovo", 2);
  EXPECT_EQ(t->alias_set, 2);
  EXPECT_EQ(t->fields[0].alias, "\\1:Word\\2:Slovo");
  EXPECT_EQ(t->field_alias_part(1, false, false), "Slovo");
  t->select_area();
  char type = 0;
  EXPECT_EQ(t->field_get_edit(2, type).value_or("?"), "2");
  EXPECT_EQ(type, 'N');
  // The variable-length TEXT field reports type C for editing.
  EXPECT_EQ(t->field_get_edit(3, type).value_or("?"), "text 2");
  EXPECT_EQ(type, 'C');
  EXPECT_TRUE(t->is_valid_expression(""));
  EXPECT_TRUE(t->is_valid_expression("NUM > 1"));
  EXPECT_FALSE(t->is_valid_expression("NUM >"));
  // Record moves must stay within 1..5; 6 and 0 fall outside.
  EXPECT_TRUE(t->can_move_records(1, 5));
  EXPECT_FALSE(t->can_move_records(1, 6));
  EXPECT_FALSE(t->can_move_records(0, 1));
}


// Stand-ins of the record clipboard's functions: the records added.
// The records in the record clipboard, by the NUM of each row.
std::vector<long> clipboardRecords() {
  // Row 0 of the clipboard array is skipped. Each later row holds the value at 0-based index 1 of
  // its element 1.
  std::vector<long> records;
  std::span<Item> rows = xb::macro::eval("LX_CLIPBOARD()").elements();
  for (size_t i = 1; i < rows.size(); ++i) records.push_back(static_cast<long>(rows[i].elements()[1].elements()[1].asInt()));
  return records;
}

TEST_F(WorkAreaTableTest, CopyingRecordsTakesTheSelectionOrTheCurrentRecord) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 4, std::nullopt, false);
  ASSERT_TRUE(t);
  struct Case {
    long first, last;
    std::vector<long> copied;
  } cases[] = {{2, 4, {2, 3, 4}}, {3, 3, {4}}, {0, 0, {4}}, {5, 2, {4}}};
  for (const Case& c : cases) {
    t->select_first = c.first;
    t->select_last = c.last;
    t->clipboard_copy_records();
    EXPECT_EQ(clipboardRecords(), c.copied) << c.first << "-" << c.last;
    if (c.first < c.last) {
      // After a range is copied both ends are reset to 0.
      EXPECT_EQ(t->select_first + t->select_last, 0);  // a range copied is unselected
    }
  }
}

}  // namespace
}  // namespace lexmere::dbwin::test
