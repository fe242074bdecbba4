// The database views in real frames on a display: a table made by the test
// opens in a browse window, cells are edited, the view switches to the
// record view, header clicks build and drop indexes. Screenshots are kept
// in build/tests/screenshots.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dbwin/gui/browse_window.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/record_window.h"
#include "shell/gui/config_reactions.h"
#include "database_frames_fixture.h"
#include "key_events.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "text/collation.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "ui/event_loop.h"
#include "ui/keys.h"

namespace lexmere::dbwin::gui {
namespace {

using lexmere::gui::LxFrame;
using lexmere::textgui::RichEdit;
using lexmere::dbwin::test::commandOutput;

void screenshot(LxFrame& f, const std::string& name) { lxtest::screenshot(f.widget(), name); }

// A desktop of the tests' own, in force before GLib reads its folders:
// the default application for text records the file it was given.
struct PrivateDesktop {
  PrivateDesktop() {
    char tmpl[] = "/tmp/lexmere-xdg-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    g_mkdir_with_parents((dir + "/applications").c_str(), 0755);
    std::ofstream(dir + "/applications/lexmere-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=/bin/sh -c \"echo %f > " << dir
        << "/opened\"\nMimeType=text/plain;\n";
    std::ofstream(dir + "/mimeapps.list") << "[Default Applications]\ntext/plain=lexmere-recorder.desktop\n";
    g_setenv("XDG_DATA_HOME", dir.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", dir.c_str(), TRUE);
  }
  ~PrivateDesktop() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string dir;
};
const PrivateDesktop privateDesktop;

class DatabaseViews : public test::DatabaseFrames {
 protected:
  // A word list of n records: NUMBER, WORD, GLOSS, NOTE (memo-like V).
  std::string makeWordList(int n) {
    std::string file = dir + "/wordlist.dbf";
    eval("LXDBCREATE('" + file + "', 'NUMBER,N,5:WORD,C,12:GLOSS,C,16:NOTE,V,10')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    const char* words[] = {"kamen", "voda", "ruka", "noga", "glaz", "nebo", "zemlja", "ogon", "veter", "les"};
    for (int i = 1; i <= n; ++i) {
      eval("DBAPPEND()");
      eval("FIELDPUT(1, " + std::to_string(i) + ")");
      eval("FIELDPUT(2, '" + std::string(words[(i * 7) % 10]) + std::to_string(i) + "')");
      eval("FIELDPUT(3, 'gloss " + std::to_string((i * 13) % 17) + "')");
    }
    eval("LXUSE()");
    return file;
  }

  static BrowseWindow* browse(LxFrame& f) {
    auto v = f.view.lock();
    return v && v->className() == kBrowseClass ? static_cast<BrowseWindow*>(v.get()) : nullptr;
  }
  static RecordWindow* record(LxFrame& f) {
    auto v = f.view.lock();
    return v && v->className() == kRecordClass ? static_cast<RecordWindow*>(v.get()) : nullptr;
  }
  static void key(LxFrame& f, int vk, unsigned mask = ui::kModNone) {
    ui::send(f.view, kMsgKeyDown, ui::WParam(vk), ui::LParam(mask));
    pump();
  }
  // A right click at (x, y) of a view's drawing area, and the labels of
  // the context menu it opened (its separators as "-"), which is closed.
  static std::vector<std::string> rightClickMenu(LxFrame& f, GtkWidget* area, int x, int y) {
    lxtest::pressMouse(area, x, y, 3);
    pump();
    return openMenu(f);
  }
  // The labels of the context menu open on a frame, which is closed.
  static std::vector<std::string> openMenu(LxFrame& f) {
    std::vector<std::string> labels;
    GList* menus = gtk_menu_get_for_attach_widget(f.widget());
    if (!menus) return labels;
    GtkWidget* menu = GTK_WIDGET(menus->data);  // the newest
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* i = items; i; i = i->next) {
      GtkWidget* item = GTK_WIDGET(i->data);
      std::string label = GTK_IS_SEPARATOR_MENU_ITEM(item) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
      if (!gtk_widget_get_sensitive(item)) label += " (off)";
      labels.push_back(label);
    }
    g_list_free(items);
    gtk_menu_popdown(GTK_MENU(menu));
    pump();
    // Without a pointer grab (a bare X server) the menu may never have
    // been active, and then closing it does not destroy it.
    GList* left = gtk_menu_get_for_attach_widget(f.widget());
    if (g_list_find(left, menu)) gtk_widget_destroy(menu);
    return labels;
  }
};

// A cell editor whose text gains lines asks for their height and is
// fitted into the view: one pixel narrower than its column, never past
// the view's bottom.
TEST_F(DatabaseViews, ACellEditorGrowsWithItsLinesWithinTheView) {
  LxFrame* f = open(makeWordList(12), lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  key(*f, ui::VK_HOME, ui::kModCtrl);
  grid_goto_field(b->grid(), 2);
  key(*f, ui::VK_RETURN);
  ASSERT_NE(b->editor(), nullptr);
  RichEdit& c = b->editor()->control();
  auto size = [&] {
    int w = 0, h = 0;
    gtk_widget_get_size_request(c.widget(), &w, &h);
    return std::pair{w, h};
  };
  const auto [width, height] = size();
  EXPECT_EQ(width, c.prop("width") - 1);
  c.setMarkup("one\ntwo\nthree", false, true);
  pump();
  EXPECT_GT(size().second, height);
  c.setMarkup(std::string(400, '\n'), false, true);
  pump();
  EXPECT_LE(size().second, gtk_widget_get_allocated_height(gtk_widget_get_parent(c.widget())));
  EXPECT_EQ(size().first, width);
}

TEST_F(DatabaseViews, ABrowsedCellIsEditedAndStoredForEveryOtherFrame) {
  std::string file = makeWordList(12);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(f->title(), "wordlist.dbf- in " + dir + "/ - Browsing");
  LxFrame* second = lexmere::gui::frameDuplicate(*f, true, lexmere::gui::MODE_BROWSE);
  pump();
  ASSERT_NE(second, nullptr);
  // Row 1, the WORD column: Enter opens the editor, typing goes in, Enter
  // stores it.
  key(*f, ui::VK_HOME, ui::kModCtrl);
  grid_goto_field(b->grid(), 2);
  key(*f, ui::VK_RETURN);
  ASSERT_NE(b->editor(), nullptr);
  b->editor()->control().setMarkup("tree");
  b->editor()->control().setModified(true);
  screenshot(*f, "browse_editing");
  key(*f, ui::VK_RETURN);
  EXPECT_EQ(b->editor(), nullptr);
  long shown = b->grid().table->current_record;
  EXPECT_EQ(storedField(file, shown, 2), "tree");
  screenshot(*second, "browse_second_frame");
  if (haveDbfread()) EXPECT_EQ(fieldOnDisk(file, int(shown), "WORD"), "tree");
}

TEST_F(DatabaseViews, TheRecordViewShowsOneRecordAndAppendsAtTheEnd) {
  std::string file = makeWordList(3);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  lexmere::gui::frameCommand(*f, 2258, 0, 0);
  pump();
  RecordWindow* r = record(*f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(f->mode, lexmere::gui::MODE_RECORD);
  EXPECT_NE(r->editor(), nullptr);  // Enter was posted at creation
  EXPECT_TRUE(g_str_has_suffix(f->title().c_str(), " - Editing"));
  screenshot(*f, "record_view");
  // PgDn from the last record asks to append a blank record.
  key(*f, ui::VK_NEXT, ui::kModCtrl);
  answerDialogs({lxtest::pressButton(xb::ID_OK)});
  key(*f, ui::VK_NEXT);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(tableOf(*f)->record_count, 4);
  EXPECT_EQ(tableOf(*f)->current_record, 4);
  lexmere::gui::frameCommand(*f, 2258, 0, 0);
  pump();
  EXPECT_NE(browse(*f), nullptr);
}

TEST_F(DatabaseViews, ALongNoteShowsTenLinesAndAOneLetterFieldOne) {
  std::string file = makeWordList(1);
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += "line " + std::to_string(i) + "\r\n";
  eval("LXUSE('" + file + "', '', 1, .T.)");
  eval("DBGOTO(1)");
  eval("LXREPLACE(4, '" + thirty + "')");
  eval("LXUSE()");
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  RecordWindow* r = record(*f);
  ASSERT_NE(r, nullptr);
  pump();
  ASSERT_TRUE(r->gotoField(1));
  pump();
  int line = r->lineHeight();
  EXPECT_EQ(r->rowHeight(3), 10 * line + 1);  // the 30-line note
  EXPECT_EQ(r->rowHeight(1), line + 1);       // a short word
  screenshot(*f, "record_view_long_note");
}

TEST_F(DatabaseViews, HeaderClicksBuildAnIndexAndGoBackToNaturalOrder) {
  std::string file = makeWordList(12);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  grid_goto_field(b->grid(), 3);
  db_view_set_index(*f, header_index_name(file, 3), false, 3);
  pump();
  DbTable* t = tableOf(*f);
  ASSERT_TRUE(t->index_name.has_value());
  EXPECT_TRUE(g_file_test((dir + "/wordli3.ntx").c_str(), G_FILE_TEST_EXISTS));
  std::string title = f->title();
  std::transform(title.begin(), title.end(), title.begin(), ::tolower);
  EXPECT_NE(title.find(" [index: wordli3"), std::string::npos) << title;
  // The rows follow the index: the glosses in sorted order.
  std::vector<std::string> glosses;
  t->select_area();
  t->go_top();
  while (!t->eof()) {
    glosses.push_back(t->field_get_short(3).asString());
    t->skip(1);
  }
  EXPECT_TRUE(std::is_sorted(glosses.begin(), glosses.end()));
  if (haveDbfread()) {
    std::string sorted = commandOutput("/usr/bin/python3 -c \"import dbfread; print(','.join(sorted(r['GLOSS'] for r in dbfread.DBF('" +
                                       file + "'))))\"");
    std::string ours;
    for (auto& g : glosses) ours += (ours.empty() ? "" : ",") + std::string(g.c_str(), g.find_last_not_of(' ') + 1);
    EXPECT_EQ(ours, sorted);
  }
  screenshot(*f, "browse_indexed");
  // 2421 keeps index and filter.
  t->set_filter("NUMBER > 3");
  LxFrame* copy = lexmere::gui::frameDuplicate(*f, true, lexmere::gui::MODE_BROWSE);
  pump();
  ASSERT_NE(copy, nullptr);
  DbTable* ct = tableOf(*copy);
  ASSERT_NE(ct, nullptr);
  EXPECT_TRUE(ct->index_name.has_value());
  EXPECT_TRUE(ct->filter.has_value());
  // A second click: natural order.
  db_view_set_index(*f, "", false, 0);
  pump();
  EXPECT_FALSE(t->index_name.has_value());
  EXPECT_EQ(f->title().find("[Index"), std::string::npos);
}

// Two frames of one table share its work area, each in its own order:
// Ctrl+PgUp goes to the first record of the frame's order, whichever frame
// used the area last (the index of the other frame puts record 4 first).
TEST_F(DatabaseViews, EachFrameOfATableKeepsItsOwnOrder) {
  std::string file = makeWordList(12);
  LxFrame* natural = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(natural, nullptr);
  LxFrame* indexed = lexmere::gui::frameDuplicate(*natural, true, lexmere::gui::MODE_BROWSE);
  pump();
  ASSERT_NE(indexed, nullptr);
  db_view_set_index(*indexed, header_index_name(file, 3), false, 3);
  pump();
  ASSERT_TRUE(tableOf(*indexed)->index_name.has_value());
  struct Case {
    LxFrame* frame;
    long first;
  } cases[] = {{natural, 1}, {indexed, 4}, {natural, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame == natural ? "natural order" : "indexed");
    lexmere::gui::frames::setActive(c.frame);
    lxtest::pressKey(c.frame->widget(), GDK_KEY_Down);
    lxtest::pressKey(c.frame->widget(), GDK_KEY_Page_Up, GDK_CONTROL_MASK);
    pump();
    EXPECT_EQ(tableOf(*c.frame)->current_record, c.first);
    EXPECT_EQ(grid_row_record(browse(*c.frame)->grid(), 1), c.first);
  }
}

// The rows stay where they are while the current record is among them:
// after a click on a row, after the table changed (as when another frame
// stores a value) and after an index is built with a click on a column
// header, the records before the clicked one stay in view above it.
TEST_F(DatabaseViews, TheRowsStayWhereTheyAreWhileTheCurrentRecordShows) {
  LxFrame* f = open(makeWordList(40), lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  BrowseGrid& g = b->grid();
  ASSERT_GE(g.visible_rows, 8);
  DbTable* t = tableOf(*f);
  auto column = [&](int field) {
    for (size_t i = 0; i < g.scrolling.columns.size(); ++i)
      if (g.scrolling.columns[i].field == field) return int(i);
    return -1;
  };
  auto click = [&](int x, int y) {
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(b->drawingArea())));
      e->button.x = x;
      e->button.y = y;
      e->button.button = 1;
      gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(b->drawingArea(), e);
      gdk_event_free(e);
    }
    pump();
  };
  auto clickHeader = [&](int field) {
    GridRect cell = grid_cell_rect(g, false, column(field), 1);
    click(cell.x + cell.width / 2, g.header_height / 2);
  };
  ASSERT_GE(column(1), 0);
  ASSERT_GE(column(3), 0);
  GridRect cell = grid_cell_rect(g, false, column(3), 6);
  click(cell.x + cell.width / 2, cell.y + cell.height / 2);
  EXPECT_EQ(t->current_record, 6);
  EXPECT_EQ(g.row, 6);
  ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
  pump();
  EXPECT_EQ(g.row, 6);
  EXPECT_EQ(grid_row_record(g, 1), 1);
  // An index in the same order: the rows stay as they were.
  clickHeader(1);
  ASSERT_TRUE(t->index_name.has_value());
  EXPECT_EQ(t->current_record, 6);
  EXPECT_EQ(g.row, 6);
  EXPECT_EQ(grid_row_record(g, 1), 1);
  // Back to natural order, then an index on GLOSS: record 6 keeps its
  // row, the records before it in the new order above it.
  clickHeader(1);
  ASSERT_FALSE(t->index_name.has_value());
  clickHeader(3);
  ASSERT_TRUE(t->index_name.has_value());
  EXPECT_EQ(t->current_record, 6);
  EXPECT_EQ(grid_row_record(g, g.row), 6);
  EXPECT_EQ(g.row, 6);
}

// A header click sorts a word field as the collation does: an accented
// letter kept as an escape with its base letter, not after z.
TEST_F(DatabaseViews, AHeaderClickSortsWordsByTheCollation) {
  std::string file = dir + "/accents.dbf";
  eval("LXDBCREATE('" + file + "', 'WORD,C,12')");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  for (const char* w : {"zebra", "\xC3\xA9" "te", "etre", "ete"}) {
    eval("DBAPPEND()");
    eval(std::string("FIELDPUT(1, UTF8_TO_LXM('") + w + "'))");
  }
  eval("LXUSE()");
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  db_view_set_index(*f, header_index_name(file, 1), false, 1);
  pump();
  DbTable* t = tableOf(*f);
  ASSERT_TRUE(t->index_name.has_value());
  std::vector<std::string> words;
  t->select_area();
  for (t->go_top(); !t->eof(); t->skip(1)) {
    std::string w = t->field_get_short(1).asString();
    words.push_back(w.substr(0, w.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"ete", "{U+00E9}te", "etre", "zebra"}));
}

// With the samples' configuration a header click sorts a Russian word field
// as a reader does: capitals and ё with their small letters and е.
TEST_F(DatabaseViews, AHeaderClickSortsRussianAsAReaderDoesWithTheSamplesConfiguration) {
  text::encoding_registry_rebuild(xb::makeArray({xb::makeArray(
      {xb::str(LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst"), xb::str("Times New Roman Lxm")})}));
  struct Restore {
    ~Restore() {
      text::reset_collation();
      text::encoding_free();
    }
  } restore;
  text::reset_collation();  // the configuration's order is the first of the list
  xb::Item cfg = shell::cfg_array();
  ASSERT_TRUE(shell::cfg_read_file(cfg, LEXMERE_SOURCE_DIR "/samples/config.str"));
  std::string file = dir + "/russian.dbf";
  eval("LXDBCREATE('" + file + "', 'RUS,V,10')");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  for (const char* w : {"Ёлка", "ёж", "ёлка", "Борис", "Ель", "Яков", "абрикос", "банан", "еда", "ель"}) {
    eval("DBAPPEND()");
    eval(std::string("FIELDPUT(1, UTF8_TO_LXM('") + w + "'))");
  }
  eval("LXUSE()");
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  db_view_set_index(*f, header_index_name(file, 1), false, 1);
  pump();
  DbTable* t = tableOf(*f);
  ASSERT_TRUE(t->index_name.has_value());
  std::string words;
  t->select_area();
  for (t->go_top(); !t->eof(); t->skip(1)) words += eval("UTF8(TRIM(FIELDGET(1)))").asString() + " ";
  EXPECT_EQ(words, "абрикос банан Борис еда ёж ёлка Ёлка ель Ель Яков ");
}

TEST_F(DatabaseViews, FreezingAColumnRewritesTheVisibleFieldList) {
  std::string file = makeWordList(4);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  grid_goto_field(b->grid(), 3);
  key(*f, 'R', ui::kModCtrl);
  EXPECT_EQ(tableOf(*f)->field_list, (std::vector<int>{3, 1, 2, 4}));
  screenshot(*f, "browse_frozen");
  grid_goto_field(b->grid(), 3);
  key(*f, 'R', ui::kModCtrl);
  EXPECT_EQ(tableOf(*f)->field_list, (std::vector<int>{1, 2, 3, 4}));
  // Hiding the numeric fields and showing them again: NUMBER goes back to
  // its place by field number.
  lexmere::gui::frameCommand(*f, lexmere::gui::ID_HIDE_NUMERIC, 0, 0);
  pump();
  EXPECT_TRUE(f->numericHidden);
  EXPECT_EQ(tableOf(*f)->field_list, (std::vector<int>{2, 3, 4}));
  lexmere::gui::frameCommand(*f, lexmere::gui::ID_HIDE_NUMERIC, 0, 0);
  pump();
  EXPECT_FALSE(f->numericHidden);
  EXPECT_EQ(tableOf(*f)->field_list, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(b->grid().scrolling.columns.size(), 4u);
}

TEST_F(DatabaseViews, ContextMenusOfferTheRelatedCallAndTheFieldRename) {
  std::string file = makeWordList(3);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  const BrowseGrid& g = b->grid();
  std::vector<std::string> menu = rightClickMenu(*f, b->drawingArea(), 10, g.first_row_y() + g.row_height / 2 + 1);
  ASSERT_EQ(menu.size(), 8u);
  EXPECT_EQ(menu, (std::vector<std::string>{"Related database call", "-", "_Search", "_Record", "F_ield", "_Assist", "-",
                                             "Change field name"}));
  // The record view: the related call first, no rename; a mode that has
  // the command off offers it off.
  lexmere::gui::frameCommand(*f, 2258, 0, 0);
  pump();
  RecordWindow* r = record(*f);
  ASSERT_NE(r, nullptr);
  lexmere::gui::frameEnableCommand(*f, 2296, false);
  menu = rightClickMenu(*f, r->drawingArea(), 5, 5);
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[0], "Related database call (off)");
  // The Menu key in the field editor opens the row's menu at the caret.
  ASSERT_NE(r->editor(), nullptr);
  gboolean handled = FALSE;
  g_signal_emit_by_name(r->editor()->control().view(), "popup-menu", &handled);
  EXPECT_TRUE(handled);
  menu = openMenu(*f);
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[1], "F_ield");
}

TEST_F(DatabaseViews, SaveAsCopiesTheTableAndTheViewFollowsTheCopy) {
  std::string file = makeWordList(3);
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  std::string copy = dir + "/copy.dbf";
  answerDialogs({lxtest::chooseFile(copy)});
  lexmere::gui::frameCommand(*f, lexmere::gui::ID_SAVE_AS, 0, 0);
  pump();
  EXPECT_EQ(f->file, copy);
  EXPECT_TRUE(g_str_has_prefix(f->title().c_str(), "copy.dbf"));
  EXPECT_TRUE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));
  ASSERT_NE(browse(*f), nullptr);
  EXPECT_EQ(tableOf(*f)->record_count, 3);
  // Over an existing file, declined: nothing is written, and it is said.
  std::ofstream(dir + "/other.dbf") << "keep";
  answerDialogs({lxtest::chooseFile(dir + "/other.dbf"), lxtest::pressButton(xb::ID_NO), lxtest::pressButton(xb::ID_OK)});
  lexmere::gui::frameCommand(*f, lexmere::gui::ID_SAVE_AS, 0, 0);
  pump();
  EXPECT_EQ(f->file, copy);
  std::ifstream kept(dir + "/other.dbf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().second, "The table was not saved as " + dir + "/other.dbf");
}

// A table the view cannot open is a failed open: the frame says so and
// closes, and the open answers nothing, BROWSENEW and C_LXOPENFILE .F.
TEST_F(DatabaseViews, ATableThatCannotOpenSaysSoAndTheFrameCloses) {
  std::string file = dir + "/broken.dbf";
  std::ofstream(file, std::ios::binary) << std::string("\x03\x7d\x01\x01", 4) << std::string(60, '\xff');
  auto said = [&] {
    bool shown = false;
    for (auto& [title, text] : boxes) shown = shown || text == "Sorry! Could not open file";
    boxes.clear();
    return shown;
  };
  answerDialogs({lxtest::pressButton(xb::ID_OK), lxtest::pressButton(xb::ID_CANCEL)});
  EXPECT_EQ(lexmere::gui::frameOpenFile(nullptr, file, lexmere::gui::MODE_BROWSE, 0, 0), nullptr);
  pump();
  EXPECT_TRUE(said());
  for (const std::string& call : {"BROWSENEW('" + file + "')", "C_LXOPENFILE('" + file + "', 2)"}) {
    SCOPED_TRACE(call);
    answerDialogs({lxtest::pressButton(xb::ID_OK), lxtest::pressButton(xb::ID_CANCEL)});
    EXPECT_FALSE(eval(call).asLogical());
    pump();
    EXPECT_TRUE(said());
  }
}

// The first widget under w that belongs to a window of the class.
ui::Window* findWindow(GtkWidget* w, const char* cls) {
  if (ui::Window* win = ui::Window::fromWidget(w); win && win->className() == cls && win->widget() == w) return win;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  ui::Window* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = children; l && !found; l = l->next) found = findWindow(GTK_WIDGET(l->data), cls);
  g_list_free(children);
  return found;
}

TEST_F(DatabaseViews, AFormsRecordEditorEditsItsHash) {
  bool shown = false;
  GtkWidget* ok = nullptr;
  answerDialogs({[&](GtkDialog* d) {
    for (int i = 0; i < 5; ++i) ui::dispatchPending();
    auto* r = static_cast<RecordWindow*>(findWindow(GTK_WIDGET(d), kRecordClass));
    ASSERT_NE(r, nullptr);
    shown = true;
    ASSERT_NE(r->editor(), nullptr);
    EXPECT_EQ(r->currentField(), 1);
    r->editor()->control().setMarkup("pebble");
    r->editor()->control().setModified(true);
    ok = lxtest::findControl(GTK_WIDGET(d), 1);
    ASSERT_NE(ok, nullptr);
    gtk_button_clicked(GTK_BUTTON(ok));
  }});
  eval("h := {'Word' => 'stone', 'Gloss' => 'rock'}");
  eval("LXDIALOG('Record', '', {{8, '_Record', h}})");
  EXPECT_TRUE(shown);
  EXPECT_EQ(eval("h['Word']").asString(), "pebble");
  EXPECT_EQ(eval("h['Gloss']").asString(), "rock");
}

// A form whose record editor is not its first item opens with the focus on
// its first item, whatever the record editor opens once it is shown.
TEST_F(DatabaseViews, AFormWithALaterRecordEditorFocusesItsFirstItem) {
  bool firstFocused = false;
  answerDialogs({[&](GtkDialog* d) {
    for (int i = 0; i < 5; ++i) {
      ui::dispatchPending();
      pump();
    }
    GtkWidget* first = lxtest::findControl(GTK_WIDGET(d), 20);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d));
    firstFocused = first && focus && (focus == first || gtk_widget_is_ancestor(focus, first));
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 2)));
  }});
  eval("h := {'Word' => 'stone'}");
  eval("LXDIALOG('Record', '', {{0, '_Name', 'x'}, {8, '_Record', h}})");
  EXPECT_TRUE(firstFocused);
}

TEST_F(DatabaseViews, TheDesktopOpensNamedFilesButRefusesPrograms) {
  std::string marker = privateDesktop.dir + "/opened";
  std::string note = dir + "/note.txt";
  std::ofstream(note) << "a note\n";
  std::string reason;
  if (open_with_desktop(note, reason)) {
    // The stand-in opener runs on its own: its marker may exist before the
    // line is written into it.
    std::string got;
    for (int i = 0; i < 500 && got.empty(); ++i) {
      std::ifstream in(marker);
      if (!std::getline(in, got)) g_usleep(10000);
    }
    EXPECT_EQ(got, note);
  } else {
    ADD_FAILURE() << reason;
  }
  std::string program = dir + "/run.sh";
  std::ofstream(program) << "#!/bin/sh\ntouch " << dir << "/ran\n";
  ::chmod(program.c_str(), 0755);
  std::string why;
  EXPECT_FALSE(open_with_desktop(program, why));
  EXPECT_NE(why.find("Refusing"), std::string::npos);
  EXPECT_FALSE(open_with_desktop(dir + "/missing.txt", why));
  EXPECT_FALSE(g_file_test((dir + "/ran").c_str(), G_FILE_TEST_EXISTS));
}


// The default column width (MEMOWIDTH) applied in the configuration
// reaches an open grid with the announcement, not after a restart.
TEST_F(DatabaseViews, AnAnnouncedColumnWidthReachesAnOpenGrid) {
  std::string file = makeTable("words.dbf", "WORD,V,10:GLOSS,C,20", {{"'kamen'", "'stone'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
  ASSERT_NE(b, nullptr);
  pump();
  auto widths = [&] {
    std::vector<int> w;
    for (const GridColumnSet* set : {&b->grid().frozen, &b->grid().scrolling})
      for (const GridColumn& c : set->columns) w.push_back(c.natural_width);
    return w;
  };
  const std::vector<int> before = widths();
  ASSERT_FALSE(before.empty());
  shell::cfg_set(shell::CFG_MEMOWIDTH, xb::Item::integer(40));
  lexmere::gui::guiConfigChanged(shell::CFG_MEMOWIDTH);
  pump();
  const std::vector<int> after = widths();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_GT(after[i], before[i]) << i;
}

}  // namespace
}  // namespace lexmere::dbwin::gui
