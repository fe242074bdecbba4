/*
 * Gives a frame that loads a table its table-access object and child view, and keeps the frame's
 * menus, tool bar, title and status line in step with that view. db_view_open picks where the
 * table comes from by mode and wraps it in a DatabaseFrame. It then hooks the table's change
 * callbacks to the frame through a weak reference, enables the commands and creates the record or
 * browse child. Field-list edits go through db_view_insert_field or db_view_toggle_numeric into
 * db_view_set_field_list, which stores the list in the .inf and rebuilds the view.
 * installDatabaseViews wires the nested-loop observer, the form record editor, the other command
 * modules, the opener and the handlers.
 */
#include "dbwin/gui/database_views.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>

#include "dbwin/gui/browse_window.h"
#include "dbwin/gui/database_commands.h"
#include "dbwin/gui/field_editing.h"
#include "dbwin/gui/record_window.h"
#include "dbwin/gui/search_commands.h"
#include "dbwin/hash_table.h"
#include "dbwin/view_reentry.h"
#include "dbwin/view_titles.h"
#include "dbwin/work_area_table.h"
#include "runtime/core/registry.h"
#include "shell/gui/form_window.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "shell/paths.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

// One instance, created on the first call and shared by every caller; entries stay empty until
// another module assigns them.
ViewHooks& viewHooks() {
  static ViewHooks h;
  return h;
}

// ------------------------------------------------------- the frame's table

DatabaseFrame::DatabaseFrame(LxFrame& frame, std::unique_ptr<DbTable> table)
    : frame_(frame), table_(std::move(table)) {}

// reentry_keep takes ownership of the table; the idle callback set up in followNestedLoops frees
// it with reentry_free_kept.
DatabaseFrame::~DatabaseFrame() {
  // Closed from inside a box or a progress step, perhaps one of the
  // table's own operations: the object outlives it.
  if (reentry_active()) reentry_keep(std::move(table_));
}

// A table counts as in use while it has a file name; refresh, deleted and release do nothing
// otherwise.
bool DatabaseFrame::used() { return !table_->file_name.empty(); }

void DatabaseFrame::refresh() {
  if (!used()) return;
  // Only a non-empty frame file that names another table switches the table over and reopens it,
  // before the counts are refreshed.
  if (!shell::path_same_table(frame_.file, table_->file_name) && !frame_.file.empty()) {
    // Saved under another name: the view shows the new file.
    table_->file_name = frame_.file;
    table_->directory = frame_.directory;
    table_->reopen();
  }
  table_->select_area();
  table_->refresh_counts();
  if (frame_.mode & MODE_TEXT) return;  // the text view keeps its own title
  db_view_set_title(frame_);
  db_status_field(frame_);
}

long DatabaseFrame::recno() { return table_->current_record; }
long DatabaseFrame::lastrec() { return table_->record_count; }

// Selects the area and moves to the current record first, so is_deleted reads that record; unused
// tables and positions of 0 or below answer false.
bool DatabaseFrame::deleted() {
  if (!used() || table_->current_record <= 0) return false;
  table_->select_area();
  table_->go_to(table_->current_record);
  return table_->is_deleted();
}

// With toggle the current state is flipped and `on` is ignored; the list changes at once (apply
// true), and the answer can differ from the request when the table has only numeric fields.
bool DatabaseFrame::setNumericHidden(bool on, bool toggle) {
  return db_view_toggle_numeric(frame_, toggle ? !frame_.numericHidden : on, true);
}

void DatabaseFrame::release(bool keepState) {
  if (used()) table_->close_table(keepState);
}

// Field numbers are 1-based: field 1 reads fields[0], and 0 or anything past field_count gives an
// empty name.
std::string DatabaseFrame::fieldName(int field) {
  return field >= 1 && field <= table_->field_count() ? table_->fields[size_t(field - 1)].name : std::string();
}

// A frame whose table-access object is of another type gives null, and tableOf then gives null
// too.
DatabaseFrame* databaseOf(LxFrame& frame) { return dynamic_cast<DatabaseFrame*>(frame.table.get()); }

DbTable* tableOf(LxFrame& frame) {
  DatabaseFrame* d = databaseOf(frame);
  return d ? &d->table() : nullptr;
}

namespace {

// Null when the view is gone or is of another class; the class name is checked before the
// static_cast.
BrowseWindow* browseOf(LxFrame& frame) {
  auto v = frame.view.lock();
  return v && v->className() == kBrowseClass ? static_cast<BrowseWindow*>(v.get()) : nullptr;
}

RecordWindow* recordOf(LxFrame& frame) {
  auto v = frame.view.lock();
  return v && v->className() == kRecordClass ? static_cast<RecordWindow*>(v.get()) : nullptr;
}

// Only the basename's last extension is cut, so dots in directory names stay: "/a.b/data.dbf" with
// ".inf" gives "/a.b/data.inf", and "/a.b/data" gives "/a.b/data.inf".
std::string withExtension(std::string path, const char* ext) {
  gchar* base = g_path_get_basename(path.c_str());
  const char* dot = std::strrchr(base, '.');
  if (dot) path.resize(path.size() - std::strlen(dot));
  g_free(base);
  return path + ext;
}

// In print-options and structure modes the registry and file commands keep their state; the menu
// tops and the numbered command ranges are set in every mode.
void commonCommands(LxFrame& frame, DbTable& t) {
  bool special = frame.mode == MODE_PRINT_OPTIONS || frame.mode == MODE_STRUCTURE;
  if (!special) {
    frameEnableCommand(frame, ID_REGISTRY_ADD, !t.registered);
    frameEnableCommand(frame, ID_REGISTRY_REMOVE, t.registered);
    frameEnableCommand(frame, ID_REGISTRY_BACKUP, t.registered);
    for (int id : {int(ID_FILE_INFO), int(ID_FILE_CONFIGURATION), int(ID_INF_EDIT), int(ID_FILE_DESCRIPTION),
                   int(ID_TOGGLE_EDIT_BROWSE), int(ID_DUPLICATE)})
      frameEnableCommand(frame, id, true);
    // Structure editing is offered only when the file name ends in .dbf, in any letter case.
    frameEnableCommand(frame, ID_FILE_STRUCTURE, shell::ends_with_nocase(frame.file, ".dbf"));
  }
  frame.menu().enableTop(MENU_RECORD, true);
  frame.menu().enableTop(MENU_FIELD, true);
  frame.menu().enableTop(MENU_FORMAT, false);
  for (int id = 2261; id <= 2283; ++id) frameEnableCommand(frame, id, true);
  for (int id = 2319; id <= 2328; ++id) frameEnableCommand(frame, id, false);
  for (int id = 2329; id <= 2348; ++id) frameEnableCommand(frame, id, true);
  for (int id = 2409; id <= 2412; ++id) frameEnableCommand(frame, id, true);
}

// Installed as the table's on_change: the frame is always refreshed, and the view is told only
// when rows is non-zero.
long viewChanged(LxFrame& frame, int rows) {
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
  if (rows) ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
  return 0;
}

// The table's work area is selected before the scripts run; a frame without a table runs them as
// well.
void fileInfo(LxFrame& frame) {
  if (DbTable* t = tableOf(frame)) t->select_area();
  callScript("FORCEREREAD", {xb::Item::logical(true)});
  callScript("LXFILEINFO", {xb::Item::integer(0)});
}

// Opens the .inf beside the table in a text frame, calling the shell's historySkipNext hook first
// when it is set, and forces text mode on the new frame.
void infEdit(LxFrame& frame) {
  callScript("FORCEREREAD", {xb::Item::logical(true)});
  if (shellServices().historySkipNext) shellServices().historySkipNext();
  LxFrame* f = frameOpenFile(&frame, withExtension(frame.file, ".inf"), MODE_TEXT, 3, 0);
  if (f && !f->textMode) frameSetTextMode(*f, true);
}

// The DBINFO text goes to a temporary .txt file; a failed write, seen in the stream state after
// close, shows an error and opens nothing. Otherwise an information frame owned by this frame
// edits it.
void descriptionEdit(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  std::string text = t->inf_read("DBINFO");
  std::string path = shell::path_temp_with_extension(t->file_name, ".txt");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    ui::lxErrorMessage("Cannot write file %s", path.c_str());
    return;
  }
  if (LxFrame* f = frameOpenFile(&frame, path, MODE_INFORMATION, 3, 0, text)) f->owner = frame.ref();
}

// The field and record are read before the new text frame opens; the frame is given this frame's
// text mode and the view's pointer, then moved to the same field.
void fullScreenEdit(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  int field = db_view_current_field(frame);
  long record = t->current_record;
  if (shellServices().historySkipNext) shellServices().historySkipNext();
  LxFrame* f = frameOpenFile(&frame, frame.file, MODE_TEXT, 0, record);
  if (!f) return;
  if (f->textMode != frame.textMode) frameSetTextMode(*f, frame.textMode);
  if (auto v = frame.view.lock()) ui::send(f, ui::kMsgAppPosted7, 0, reinterpret_cast<ui::LParam>(v.get()));
  db_view_goto_field(*f, field);
}

void indexCommand(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  if (t->index_name) {
    db_view_set_index(frame, "", false, 0);
    return;
  }
  std::string proposed = t->inf_read("Index");
  if (proposed.empty()) proposed = header_index_name(t->file_name, db_view_current_field(frame)) + ".ntx";
  std::string path = proposed;
  if (ui::fileDialogRun("Index", "*.ntx", path, false, 0, frame.directory) == 0) return;
  db_view_set_index(frame, path, true, 0);
}

// The Index dialog: 1 Set, 2 Update, 3 Make (or Remove) default, 0 Cancel.
int indexDialog(LxFrame& frame, const std::string& file, bool isDefault) {
  // The button numbers are the response ids; a negative response, such as a closed window, counts
  // as Cancel (0).
  gchar* base = g_path_get_basename(file.c_str());
  std::string title = std::string(isDefault ? "Default index: " : "Index: ") + base;
  g_free(base);
  GtkWidget* d = gtk_dialog_new_with_buttons(title.c_str(), GTK_WINDOW(frame.widget()), GTK_DIALOG_MODAL, "_Set", 1,
                                             "_Update", 2, isDefault ? "_Remove default" : "_Make default", 3,
                                             "_Cancel", 0, nullptr);
  gtk_window_set_position(GTK_WINDOW(d), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(d))), gtk_label_new("Index"));
  gtk_widget_show_all(d);
  int r = ui::runDialog(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  return r < 0 ? 0 : r;
}

}  // namespace

// ------------------------------------------------------------ opening

bool db_view_open(LxFrame& frame, unsigned mode, long record) {
  // For print-options and structure modes an unset open_view_table hook leaves t null, so the open
  // fails.
  std::unique_ptr<DbTable> t;
  if (mode & MODE_TEXT) {
    // A text frame over a memo of the table: its table object does not own
    // the work area, so closing the text frame leaves the database open.
    t = db_table_share(frame.file, record);
  } else if (mode == MODE_PRINT_OPTIONS || mode == MODE_STRUCTURE) {
    if (viewHooks().open_view_table) t = viewHooks().open_view_table(frame, frame.file, mode);
  } else {
    t = db_table_open(frame.file, true, record, std::nullopt, frame.numericHidden);
  }
  // A failed open empties the frame's mode, reports the error and posts ID_EXIT to the frame.
  if (!t) {
    frame.mode = MODE_EMPTY;
    ui::messageBox("Sorry! Could not open file", "Error", xb::Buttons::Ok, xb::Icon::Error);
    frame.postCommand(ID_EXIT);
    return false;
  }
  DbTable& table = *t;
  // A record saved past the end (the table shrank since) shows the last.
  if (!(mode & MODE_TEXT) && table.current_record > table.record_count)
    table.current_record = std::max(1L, table.record_count);
  frame.table = std::make_shared<DatabaseFrame>(frame, std::move(t));
  if (!(mode & MODE_TEXT)) {
    // A saved hidden state on a table without non-numeric fields is cleared and the field list is
    // re-read from the .inf. numericHidden is then recomputed: it is true only when no listed
    // field is numeric.
    if (frame.numericHidden && !db_table_has_nonnumeric(table)) {
      frame.numericHidden = false;
      db_table_parse_field_list(table, table.inf_read("field_list"), false);
    }
    bool anyNumeric = false;
    for (int f : table.field_list)
      if (f >= 1 && f <= table.field_count() && is_numeric_type(table.fields[size_t(f - 1)].type)) anyNumeric = true;
    frame.numericHidden = !anyNumeric;
    frame.menu().check(ID_HIDE_NUMERIC, frame.numericHidden);
    if (Rebar* r = frame.rebar())
      if (Toolbar* tb = r->mainToolbar()) tb->checkNumeric(frame.numericHidden);
  }
  table.owner_window = &frame;
  ui::WindowRef ref = frame.ref();
  // Both callbacks hold only a weak reference, so a table kept alive past its frame finds it gone
  // and does nothing.
  table.on_change = [ref](DbTable&, int rows) -> long {
    auto f = ref.lock();
    return f ? viewChanged(*static_cast<LxFrame*>(f.get()), rows) : 0;
  };
  table.fields_changed_hook = [ref](DbTable&) {
    if (auto f = ref.lock()) db_view_set_field_list(*static_cast<LxFrame*>(f.get()), true);
  };
  commonCommands(frame, table);
  if (!(mode & MODE_TEXT)) {
    if (Rebar* r = frame.rebar())
      if (!r->hasBand(BAND_DATABASE)) r->addToolbar(databaseToolButtons(), BAND_DATABASE);
  }
  db_view_create_child(frame);
  // A text frame succeeds only when the text view opener made a view.
  if (mode & MODE_TEXT) return frame.view.lock() != nullptr;
  db_status_field(frame);
  // Print-options and structure frames are not added to the history.
  if (mode != MODE_PRINT_OPTIONS && mode != MODE_STRUCTURE && shellServices().historyAddPath)
    shellServices().historyAddPath(frame.file);
  return true;
}

// The text view comes from the viewOpeners hook and stays null when it is unset; a new record view
// gets postEnter before it is set.
void db_view_create_child(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  ui::WindowPtr view;
  if (frame.mode & MODE_TEXT) {
    if (viewOpeners().createTextView) view = viewOpeners().createTextView(frame);
  } else if (t && (frame.mode & MODE_RECORD)) {
    auto r = ui::createWindow<RecordWindow>(frame, *t);
    r->postEnter();
    view = r;
  } else if (t && (frame.mode & MODE_BROWSE)) {
    view = ui::createWindow<BrowseWindow>(frame, *t);
  }
  if (view) frame.setView(view);
  if (t && !(frame.mode & MODE_TEXT)) db_view_set_title(frame);
}

// `keep` holds a strong reference while the view is destroyed and rebuilt. Any mode with the
// browse bit becomes record mode, and every other mode becomes browse.
void db_view_toggle_mode(LxFrame& frame) {
  if (!tableOf(frame)) return;
  auto keep = frame.ref().lock();
  frame.destroyView();
  frame.mode = (frame.mode & MODE_BROWSE) ? MODE_RECORD : MODE_BROWSE;
  db_view_create_child(frame);
  db_status_field(frame);
  frames::rebuildMenus();
}

void db_view_set_title(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t || !t->field_count()) return;
  // The suffix depends on exact mode values, not mode bits.
  bool suffix = frame.mode == MODE_BROWSE || frame.mode == MODE_RECORD;
  frame.setTitle(db_view_title(*t, frame.directory, db_view_text(frame.mode), suffix));
}

void db_status_field(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t || !t->field_count()) return;
  // The position part is cleared first; the field text is written only when a field is current.
  frameShowPosition(frame, "", 0);
  int field = db_view_current_field(frame);
  if (field) frame.setStatusPart(0, db_status_text(*t, field));
}

// 0 when the view is neither a browse window nor a record view.
int db_view_current_field(LxFrame& frame) {
  if (BrowseWindow* b = browseOf(frame)) return grid_current_field(b->grid());
  if (RecordWindow* r = recordOf(frame)) return r->currentField();
  return 0;
}

void db_view_goto_field(LxFrame& frame, int field) {
  if (BrowseWindow* b = browseOf(frame)) {
    grid_goto_field(b->grid(), field);
  } else if (RecordWindow* r = recordOf(frame)) {
    r->gotoField(field);
  } else {
    // Other views get application message 1 with the field number in the WParam.
    ui::send(frame.view, ui::appMessage(1), ui::WParam(field), 0);
  }
}

void db_view_refresh_fields(LxFrame& frame) {
  if (BrowseWindow* b = browseOf(frame)) {
    // Columns are rebuilt and rows refilled from the first record already shown, so the scroll
    // position stays.
    grid_build_columns(b->grid(), true);
    grid_fill_rows(b->grid(), b->grid().first_record);
  } else if (RecordWindow* r = recordOf(frame)) {
    r->buildRows();
  }
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
}

// numericHidden follows the list: it is true when no listed field is numeric. Only with save is
// the list written to the .inf under "field_list" and the view rebuilt.
void db_view_set_field_list(LxFrame& frame, bool save) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  bool anyNumeric = false;
  for (int f : t->field_list)
    if (f >= 1 && f <= t->field_count() && is_numeric_type(t->fields[size_t(f - 1)].type)) anyNumeric = true;
  frame.numericHidden = !anyNumeric;
  frame.menu().check(ID_HIDE_NUMERIC, frame.numericHidden);
  if (save) {
    t->select_area();
    xb::callByName("INFWRITE", std::vector<xb::Item>{xb::Item::string(""), xb::Item::string("field_list"),
                                                     xb::Item::string(db_table_field_list_text(*t))});
    db_view_refresh_fields(frame);
  }
}

bool db_view_toggle_numeric(LxFrame& frame, bool hide, bool apply) {
  DbTable* t = tableOf(frame);
  if (!t) return hide;
  // A table of numeric fields only keeps them shown.
  bool anyText = false;
  for (const DbField& f : t->fields)
    if (!is_numeric_type(f.type)) anyText = true;
  if (!anyText) hide = false;
  // An unchanged state returns before the list is touched; without apply only the flag changes.
  if (hide == frame.numericHidden) return hide;
  frame.numericHidden = hide;
  if (!apply) return hide;
  t->select_area();
  std::vector<int>& list = t->field_list;
  if (hide) {
    std::erase_if(list, [&](int f) { return f >= 1 && f <= t->field_count() && is_numeric_type(t->fields[size_t(f - 1)].type); });
  } else {
    // Each numeric field is reinserted in number order without saving, and the single save below
    // stores the list once.
    for (const DbField& f : t->fields)
      if (is_numeric_type(f.type)) db_view_insert_field(frame, f.number, false);
  }
  db_view_set_field_list(frame, true);
  return hide;
}

// Field numbers outside 1..field_count and fields already listed are ignored.
void db_view_insert_field(LxFrame& frame, int field, bool save) {
  DbTable* t = tableOf(frame);
  if (!t || field < 1 || field > t->field_count()) return;
  std::vector<int>& list = t->field_list;
  if (std::find(list.begin(), list.end(), field) != list.end()) return;
  // After the last listed field with a smaller number.
  auto at = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it < field) at = it + 1;
  list.insert(at, field);
  if (save) db_view_set_field_list(frame, true);
}

std::string header_index_name(const std::string& table_path, int field) {
  gchar* dir = g_path_get_dirname(table_path.c_str());
  gchar* base = g_path_get_basename(table_path.c_str());
  std::string stem = base;
  if (auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  char name[32];
  // The stem is cut to six characters and the field number appended: "/d/customers.dbf" with field
  // 3 gives "/d/custom3".
  std::snprintf(name, sizeof name, "%.6s%u", stem.c_str(), unsigned(field));
  std::string out = std::string(dir) + "/" + name;
  g_free(dir);
  g_free(base);
  return out;
}

// The current record and the previous index are kept, and the active index is forgotten before the
// new order is set.
void db_view_set_index(LxFrame& frame, const std::string& fileIn, bool ask, int field) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  auto keep = frame.ref().lock();
  long current = t->current_record;
  std::optional<std::string> previous = t->index_name;
  if (t->index_name) t->forget_index();
  t->select_area();
  if (fileIn.empty()) {
    xb::callByName("ORDLISTCLEAR", std::span<const xb::Item>());
  } else {
    std::string file = fileIn;
    // A name without an extension gets ".ntx".
    if (!shell::path_has_extension(file)) file += ".ntx";
    bool open = true;
    if (!shell::path_exists(file)) {
      if (!field) field = db_view_current_field(frame);
      // With no usable field the previous index is restored and the function returns at once,
      // without repositioning or refreshing the view.
      if (field < 1 || field > t->field_count()) {
        if (previous) t->set_index(*previous);
        return;
      }
      statusShow("Indexing...");
      t->create_field_index(file, t->fields[size_t(field - 1)].name);
    } else if (ask) {
      std::string def = t->inf_read("Index");
      bool isDefault = !def.empty() && (shell::path_same_table(def, file) || def == file);
      switch (indexDialog(frame, file, isDefault)) {
        case 2:
          statusShow("Indexing...");
          t->reindex(file);
          break;
        // Make default writes the file as the .inf "Index" entry; Remove default writes an empty
        // entry and does not open the index.
        case 3:
          xb::callByName("INFWRITE", std::vector<xb::Item>{xb::Item::string(""), xb::Item::string("Index"),
                                                           xb::Item::string(isDefault ? "" : file)});
          open = !isDefault;
          break;
        case 1: break;
        // Cancel, or any other answer, opens nothing.
        default: open = false; break;
      }
    }
    if (open && shell::path_exists(file)) t->set_index(file);
    if (open && !t->index_name) {
      // A failed build or open keeps the order the view had.
      ui::lxErrorMessage("Cannot open index %s", file.c_str());
      if (previous) t->set_index(*previous);
    }
  }
  // The saved record is reselected after the order change, so the view stays on the same record.
  t->select_area();
  t->go_to(current);
  t->current_record = current;
  statusShow("");
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
}

// Other database frames over the same table are refreshed; when `except` is given, only those at
// the same record as its table.
void frames_refresh_file(const std::string& path, LxFrame* except) {
  DbTable* mine = except ? tableOf(*except) : nullptr;
  for (auto& f : frames::all()) {
    if (f.get() == except || !f->isDatabase()) continue;
    DbTable* t = tableOf(*f);
    if (!t || !shell::path_same_table(t->file_name, path)) continue;
    if (mine && t->current_record != mine->current_record) continue;
    if (BrowseWindow* b = browseOf(*f)) {
      // A browse window ends its editing and repaints; a record view reloads.
      b->closeForRefresh();
      b->invalidateAll();
    } else if (RecordWindow* r = recordOf(*f)) {
      r->reload();
    }
  }
}

// The widget's address as a number, so it stays distinct while the widget lives.
long frameWindowNumber(LxFrame& frame) { return long(reinterpret_cast<intptr_t>(frame.widget())); }

bool open_with_desktop(const std::string& path, std::string& why) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    why = "Cannot open file " + path;
    return false;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, "standard::content-type,access::can-execute", G_FILE_QUERY_INFO_NONE,
                                      nullptr, nullptr);
  bool executable = false;
  if (info) {
    const char* type = g_file_info_get_content_type(info);
    // A regular file with the execute permission, or any file whose content type is one of the
    // listed program types, is refused; directories are not regular, so the permission alone does
    // not refuse them.
    bool regular = g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
    executable = regular && g_file_info_get_attribute_boolean(info, "access::can-execute");
    for (const char* t : {"application/x-executable", "application/x-sharedlib", "application/x-desktop",
                          "application/x-shellscript", "application/x-ms-dos-executable", "application/x-pie-executable"})
      if (type && g_content_type_is_a(type, t)) executable = true;
    g_object_unref(info);
  }
  if (executable) {
    g_object_unref(file);
    why = "Refusing to run the program " + path;
    return false;
  }
  gchar* uri = g_file_get_uri(file);
  GError* error = nullptr;
  bool ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  // The reason names the path and adds GLib's message when one was given.
  if (!ok) why = std::string("Cannot open file ") + path + (error ? std::string(": ") + error->message : "");
  if (error) g_error_free(error);
  g_free(uri);
  g_object_unref(file);
  return ok;
}

// ------------------------------------------------------------ wiring

namespace {
// The record editor item of a form (type 8): a record view of the item's
// hash, owned with its table by the widget.
struct RecordEditorItem {
  // Declared before the view, so it is destroyed after it; the view is built over this table.
  std::unique_ptr<DbTable> table;
  std::shared_ptr<RecordWindow> view;
};
// The key under which the holder is attached to the widget; the destroy function deletes the
// holder with the widget's data.
constexpr const char* kRecordEditorKey = "lexmere-record-editor";

lexmere::gui::FormFieldFactory recordEditorFactory() {
  lexmere::gui::FormFieldFactory f;
  f.create = [](const shell::DialogItem& item) -> GtkWidget* {
    auto* holder = new RecordEditorItem;
    holder->table = db_table_from_array(item.value.item);
    // The view has no frame; its table is built from the item's array value.
    holder->view = ui::createWindow<RecordWindow>(static_cast<LxFrame*>(nullptr), *holder->table);
    holder->view->postEnter();
    GtkWidget* w = holder->view->widget();
    g_object_set_data_full(G_OBJECT(w), kRecordEditorKey, holder,
                           [](gpointer p) { delete static_cast<RecordEditorItem*>(p); });
    return w;
  };
  // Widgets that carry no holder are ignored.
  f.storePending = [](GtkWidget* w) {
    if (auto* holder = static_cast<RecordEditorItem*>(g_object_get_data(G_OBJECT(w), kRecordEditorKey)))
      holder->view->storePending();
  };
  return f;
}

// The views beside the code that a box, a question or a progress step
// interrupted (view_reentry.h). The table objects of views closed
// meanwhile are freed once the program is back in its main loop; where
// another nested loop runs by then, its own end looks again.
void followNestedLoops() {
  // A beginning loop calls reentry_begin. An ending loop schedules the freeing only when
  // reentry_end answers true, and the idle callback skips it while another nested loop runs.
  ui::setNestedLoopObserver([](bool begins, bool refreshAfterForm) {
    if (begins) {
      reentry_begin(refreshAfterForm);
      return;
    }
    if (!reentry_end()) return;
    g_idle_add(
        [](gpointer) -> gboolean {
          if (!ui::insideNestedLoop()) reentry_free_kept();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  });
}

}  // namespace

void installDatabaseViews() {
  // The nested-loop observer is set before the other modules install their commands.
  followNestedLoops();
  lexmere::gui::setRecordEditorFactory(recordEditorFactory());
  installSearchCommands();
  installDatabaseCommands();
  installFieldEditing();
  viewOpeners().openDatabaseView = [](LxFrame& frame, unsigned mode, long record) {
    return db_view_open(frame, mode, record);
  };
  setCommandHandler(ID_FILE_INFO, [](LxFrame& f, int, int) -> ui::Result {
    fileInfo(f);
    return 0;
  });
  setCommandHandler(ID_INF_EDIT, [](LxFrame& f, int, int) -> ui::Result {
    if (tableOf(f)) infEdit(f);
    return 0;
  });
  setCommandHandler(ID_FILE_DESCRIPTION, [](LxFrame& f, int, int) -> ui::Result {
    descriptionEdit(f);
    return 0;
  });
  setCommandHandler(ID_TOGGLE_EDIT_BROWSE, [](LxFrame& f, int, int) -> ui::Result {
    db_view_toggle_mode(f);
    return 0;
  });
  // 2279 is the full-screen edit; 2282 is the index command.
  setCommandHandler(2279, [](LxFrame& f, int, int) -> ui::Result {
    fullScreenEdit(f);
    return 0;
  });
  setCommandHandler(2282, [](LxFrame& f, int, int) -> ui::Result {
    indexCommand(f);
    return 0;
  });
  // Counter, filter and index are copied to the new frame's table before it moves to the source's
  // current record.
  viewOpeners().databaseDuplicated = [](LxFrame& from, LxFrame& to) {
    DbTable* a = tableOf(from);
    DbTable* b = tableOf(to);
    if (!a || !b) return;
    b->change_count = a->change_count;
    if (a->filter) b->set_filter(*a->filter);
    if (a->index_name) b->set_index(*a->index_name);
    b->select_area();
    b->go_to(a->current_record);
    b->current_record = a->current_record;
    // The search history of the window goes with it.
    if (scriptFunctionExists("LXCONTINUE"))
      callScript("LXCONTINUE", {xb::Item::integer(frameWindowNumber(from)), xb::Item::integer(frameWindowNumber(to))});
    ui::send(&to, ui::kMsgAppRefresh, 0, 0);
    ui::send(to.view, ui::kMsgAppTableChanged, 0, 0);
  };
}

}  // namespace lexmere::dbwin::gui
