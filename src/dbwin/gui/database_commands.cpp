/*
 * Command handlers and view hooks for a frame that shows a database table: clipboard copy, cut,
 * paste and zap, record deletion, runs of record moves, appending, printing to RTF, the file
 * configuration dialog and sorting. installDatabaseCommands wires each command ID through on(),
 * which looks up the frame's table and ends any pending move run before the command runs. Three
 * function-local statics hold the shared state: lastCopy() keeps the RTF of the last copy, and
 * moveRun() and moveRunFrame() hold the open run of moves and the frame it belongs to. Most
 * commands end with refreshRows so that both the frame and its view redraw.
 */
#include "dbwin/gui/database_commands.h"

#include "dbwin/assist_dialogs.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/field_chooser.h"
#include "dbwin/gui/link_dialog.h"
#include "dbwin/gui/structure_editor.h"
#include "dbwin/print_records.h"
#include "dbwin/print_templates.h"
#include "dbwin/record_clipboard.h"
#include "dbwin/record_move_run.h"
#include "dbwin/relink.h"
#include "dbwin/script_calls.h"
#include "shell/bridge_wrappers.h"
#include "shell/cfg_dialog.h"
#include "shell/dialog_model.h"
#include "shell/gui/config_window.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/shell_services.h"
#include "shell/gui/view_links.h"
#include "shell/paths.h"
#include "text/gui/text_window.h"
#include "text/lxm_plain.h"
#include "text/rtf_notes.h"
#include "text/rtf_writer.h"
#include "ui/clipboard.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

namespace {

constexpr const char* kIndexOpenText = "Removing records not permitted while an index is open!";

bool structureView(const LxFrame& f) { return f.mode == MODE_STRUCTURE; }
// In structure mode the rows are a table's fields, so the prompts say "field" instead of "record".
const char* recordsWord(const LxFrame& f) { return structureView(f) ? "fields" : "records"; }
const char* recordWord(const LxFrame& f) { return structureView(f) ? "field" : "record"; }

// True only when OK is pressed. Cancel and closing the box both give false.
bool ask(const std::string& text, const std::string& title) {
  return ui::messageBox(text, title, xb::Buttons::OkCancel, xb::Icon::Question) == xb::ID_OK;
}

// The text is formatted into a 200-byte buffer, and snprintf cuts off longer results.
std::string format(const char* fmt, const char* word) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, word);
  return buf;
}

// Both messages are sent at once. The frame refreshes itself first, then its view learns that the
// table changed.
void refreshRows(LxFrame& f) {
  ui::send(&f, ui::kMsgAppRefresh, 0, 0);
  ui::send(f.view, ui::kMsgAppTableChanged, 0, 0);
}

// Every view of a table shows its fields' names and aliases anew, after
// one view or the table's configuration changed them.
void refreshFieldTitles(const std::string& file) {
  for (auto& f : frames::all()) {
    DbTable* shown = f->isDatabase() ? tableOf(*f) : nullptr;
    if (!shown || !shell::path_same_table(shown->file_name, file)) continue;
    shown->reread_field_titles();
    db_view_refresh_fields(*f);
  }
}

// A Sort onto a table that frames show replaced its records with the
// sorted ones: each of those frames shows them in natural order (an index
// made before names the records by their old numbers) from the first
// record its filter passes. False when no frame shows the table.
bool showSortedTable(const std::string& file) {
  bool shown = false;
  for (auto& f : frames::all()) {
    DbTable* t = f->isDatabase() ? tableOf(*f) : nullptr;
    if (!t || !shell::path_same_table(t->file_name, file)) continue;
    shown = true;
    db_view_set_index(*f, "", false, 0);
    t->go_top();
    t->current_record = t->rec_no();
    refreshRows(*f);
  }
  return shown;
}

// Opens a generated RTF file in a text frame kept out of the history.
LxFrame* openPrintout(LxFrame& frame, const std::string& path) {
  // An empty path means nothing was generated. Returning null lets printLayout skip its unmodified
  // mark.
  if (path.empty()) return nullptr;
  // The history hook is optional, so it is tested before the call.
  if (shellServices().historySkipNext) shellServices().historySkipNext();
  return frameOpenFile(&frame, path, MODE_TEXT, 1, 0);
}

// ---------------------------------------------------------- clipboard

std::string& lastCopy() {
  // clipboard_take_text compares the clipboard against this to recognise our own copy.
  static std::string rtf;
  return rtf;
}

// The table's area is selected and moved to the current record before the internal copy and the
// system-clipboard copy, so both work on the same record or selection.
void recordsCopy(LxFrame& f, DbTable& t) {
  t.select_area();
  t.go_to(t.current_record);
  t.clipboard_copy_records();
  records_copy_to_clipboard(t);
  refreshRows(f);
}

// True when the program is busy or an index is open. The open-index case also shows an error box.
bool removalRefused(DbTable& t) {
  if (refuse_while_busy()) return true;
  if (t.index_name) {
    ui::messageBox(kIndexOpenText, "Error", xb::Buttons::Ok, xb::Icon::Error);
    return true;
  }
  return false;
}

// A selection counts only when both ends are nonzero. After removal, current_record is clamped.
// For example, with 10 records and record 10 zapped, the count becomes 9 and current becomes 9. If
// every record is gone, the count is 0 and current becomes 1.
void recordsZap(LxFrame& f, DbTable& t) {
  if (removalRefused(t)) return;
  if (t.select_first && t.select_last) {
    if (!ask(format("Remove selected %s permanently?", recordsWord(f)), format("Zap %s", recordsWord(f)))) return;
    // The bounds are read before clear_selection, and the saved values are what zap_records gets.
    long a = t.select_first, b = t.select_last;
    t.clear_selection();
    t.zap_records(a, b);
  } else {
    if (!ask(format("Remove this %s permanently?", recordWord(f)), format("Zap %s", recordWord(f)))) return;
    t.zap_records(t.current_record, t.current_record);
  }
  t.refresh_counts();
  if (t.current_record > t.record_count) t.current_record = std::max(1L, t.record_count);
  refreshRows(f);
}

void recordsCut(LxFrame& f, DbTable& t) {
  if (removalRefused(t)) return;
  // With no selection, the copy and the zap run separately. recordsZap then asks its own
  // single-record question and checks the refusal again.
  if (!(t.select_first && t.select_last)) {
    recordsCopy(f, t);
    recordsZap(f, t);
    return;
  }
  if (!ask("Cut selected records to clipboard?", "Cut records")) return;
  long a = t.select_first, b = t.select_last;
  // With a selection there is one confirmation, and the records are copied before the selection is
  // cleared and the range removed.
  t.clipboard_copy_records();
  records_copy_to_clipboard(t);
  t.clear_selection();
  t.zap_records(a, b);
  t.refresh_counts();
  refreshRows(f);
}

// The system clipboard is first taken into the internal one, then the records are inserted
// starting at field column. The wait cursor covers only those two steps.
void recordsPaste(LxFrame& f, DbTable& t, const std::vector<int>& fields, int column) {
  if (refuse_while_busy()) return;
  waitCursor(true);
  clipboard_take_text();
  t.clipboard_paste_insert(fields, column);
  waitCursor(false);
  t.refresh_counts();
  refreshRows(f);
}

void pasteCells(LxFrame& f, DbTable& t, const std::vector<int>& fields) {
  if (refuse_while_busy()) return;
  clipboard_take_text();
  xb::Item clip = call("LX_CLIPBOARD");
  // Only a clipboard array whose first element is the text "cells" is pasted over cells. Anything
  // else, such as a non-array or an empty array, falls through to inserting.
  if (!clip.isArray() || clip.elements().empty() || text_of(clip.elements()[0]) != "cells") {
    // Records and lines are pasted as new records: nothing is overwritten.
    recordsPaste(f, t, fields, 1);
    return;
  }
  t.select_area();
  t.go_to(t.current_record);
  std::vector<xb::Item> list;
  // The field numbers reach the script as an array of integers.
  for (int n : fields) list.push_back(xb::Item::integer(n));
  call("LX_CLIPBOARD_PASTE_CELLS", {xb::Item::array(list)});
  // The cells are overwritten by a script call, not by a table method, so change_count is raised
  // here by hand.
  ++t.change_count;
  t.refresh_counts();
  refreshRows(f);
}

// ---------------------------------------------------------- records

void recordDelete(LxFrame& f, DbTable& t) {
  // Deletion only toggles the deleted mark.
  t.select_area();
  t.go_to(t.current_record);
  if (t.select_first && t.select_last) {
    // With a selection, the question is asked only when the current record is not deleted. If it
    // is already deleted, the loop below runs without asking.
    if (!t.is_deleted() &&
        !ask(format("Delete selected %s?", recordsWord(f)), format("Delete %s", recordsWord(f))))
      return;
    // Toggling each record means any already-deleted records in the range are recalled, not
    // deleted.
    for (long r = t.select_first; r <= t.select_last; ++r) t.toggle_deleted(r);
    t.go_to(t.current_record);
  } else if (!t.is_deleted()) {
    if (structureView(f)) {
      if (!ask("Delete field?", "Delete field")) return;
    } else {
      // For records, a dialog offers a check box. When it is ticked, delete_linked replaces the
      // plain toggle, and the record itself is not toggled here.
      auto v = shell::dialog_run("Delete record", "",
                                 {shell::dialog_item_new(shell::DI_CHECK, "Delete linked records in subfiles", {})});
      if (!v) return;
      if ((*v)[0].integer) {
        t.delete_linked();
        refreshRows(f);
        return;
      }
    }
    t.toggle_deleted(t.current_record);
  } else {
    // An already-deleted record is toggled back without asking.
    t.toggle_deleted(t.current_record);
  }
  refreshRows(f);
}

// The run of record moves going on, and the frame it is made in.
MoveRun& moveRun() {
  // A nonzero first marks a run in progress. on(), moveSwap, the watcher and the finish hook all
  // test it.
  static MoveRun run;
  return run;
}
ui::WindowRef& moveRunFrame() {
  static ui::WindowRef frame;
  return frame;
}

// Ends the run: the links are renumbered once, in the run's own table.
void moveFinish() {
  // The run is copied and both statics are reset before any work. The run then ends even when the
  // early return below skips relinking, which happens with no ranges or when the frame's table is
  // gone.
  MoveRun run = moveRun();
  moveRun() = {};
  auto owner = moveRunFrame().lock();
  moveRunFrame().reset();
  auto ranges = move_run_ranges(run.first, run.latest);
  auto* f = static_cast<LxFrame*>(owner.get());
  DbTable* t = f ? tableOf(*f) : nullptr;
  // If the owner frame has closed, lock yields nothing, f is null and nothing is relinked.
  if (ranges.empty() || !t) return;
  t->select_area();
  relink_ranges(ranges);
  t->go_to(t->current_record);
  // Posted: the run may end while the view closes.
  ui::post(owner, ui::kMsgAppRefresh, 0, 0);
  ui::post(f->view, ui::kMsgAppTableChanged, 0, 0);
}

// A run of moves ends when Ctrl is released or the frame loses the focus.
void watchMoveRun(LxFrame& f) {
  GtkWidget* w = f.widget();
  // The data key marks the widget, so the two handlers are connected only once per widget.
  if (!w || g_object_get_data(G_OBJECT(w), "lexmere-move-run")) return;
  g_object_set_data(G_OBJECT(w), "lexmere-move-run", GINT_TO_POINTER(1));
  // Key releases other than either Ctrl key are ignored. Any focus-out ends the run.
  auto end = +[](GtkWidget*, GdkEvent* e, gpointer) -> gboolean {
    if (e->type == GDK_KEY_RELEASE) {
      guint k = e->key.keyval;
      if (k != GDK_KEY_Control_L && k != GDK_KEY_Control_R) return FALSE;
    }
    if (moveRun().first) moveFinish();
    // FALSE lets the event go on to other handlers.
    return FALSE;
  };
  g_signal_connect(w, "key-release-event", G_CALLBACK(end), nullptr);
  g_signal_connect(w, "focus-out-event", G_CALLBACK(end), nullptr);
}

bool moveSwap(LxFrame& f, DbTable& t, long a, long b) {
  // A refused move returns false without touching the run.
  if (!t.can_move_records(a, b)) return false;
  // A run belongs to one frame, so a run open in another frame is finished before this swap starts
  // a new one.
  if (moveRun().first && moveRunFrame().lock().get() != &f) moveFinish();
  t.swap_records(a, b);
  move_run_note(moveRun(), a, b);
  // The frame is recorded on every swap, and watchMoveRun connects its handlers only the first
  // time.
  moveRunFrame() = f.ref();
  watchMoveRun(f);
  return true;
}

void appendConfirm(LxFrame& f, DbTable& t) {
  bool s = structureView(f);
  if (!ask(s ? "Press OK to append a new field, otherwise - Cancel (Esc)"
             : "Press OK to append a blank record, otherwise - Cancel (Esc)",
           s ? "Append field" : "Append blank"))
    return;
  t.append_record();
  t.refresh_counts();
  // The new record is last, so current_record becomes the refreshed count.
  t.current_record = t.record_count;
  refreshRows(f);
}

// ---------------------------------------------------------- printing

void printRecord(LxFrame& f, DbTable& t) {
  t.select_area();
  // One record from the current one, with both template flags set.
  std::string path = print_records_rtf(t, t.current_record, 1, print_fields_template(t, true, true), std::nullopt);
  openPrintout(f, path);
}

// The dialog's results are read by position: 0 is the default-template check, 1 the start, 2 the
// count, 3 print record numbers, and 4 print empty fields.
void printRange(LxFrame& f, DbTable& t) {
  using shell::dialog_item_new;
  shell::ValueCell on, start, count;
  on.integer = 1;
  start.integer = int32_t(t.current_record);
  count.integer = 1;
  // This validator rejects 0 in the two integer fields.
  auto notZero = [](shell::ValueCell& c, shell::Dialog&, size_t) { return c.integer != 0; };
  shell::ItemExtra governs;
  governs.number = 4;
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_CHECK, "Use &default template (uncheck to use wordlist template)", on, governs));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Starting record", start, {}, notZero));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Number of records to print", count, {}, notZero));
  items.push_back(dialog_item_new(shell::DI_CHECK, "&Print record numbers", on));
  items.push_back(dialog_item_new(shell::DI_CHECK, "Print &empty fields", {}));
  auto v = shell::dialog_run("Print a range of records", "", std::move(items));
  if (!v) return;
  t.select_area();
  std::string path;
  if ((*v)[0].integer) {
    // Start and count are raised to at least 1, so a start of -5 prints from record 1. Item 4 is
    // the template's first flag and item 3 its second.
    path = print_records_rtf(t, std::max(1, (*v)[1].integer), std::max(1, (*v)[2].integer),
                             print_fields_template(t, (*v)[4].integer != 0, (*v)[3].integer != 0), std::nullopt);
  } else {
    // The wordlist template prints from record 2, with a count one less than the record count. For
    // example, 50 records print records 2 to 50, which is 49. With 0 records the count clamps to
    // 0.
    path = print_records_rtf(t, 2, std::max(0L, t.record_count - 1), print_default_template(t),
                             print_wordlist_header(t));
  }
  openPrintout(f, path);
}

void printLayout(LxFrame& f, DbTable& t) {
  t.select_area();
  if (LxFrame* out = openPrintout(f, print_records_layout(t, std::nullopt))) {
    auto v = out->view.lock();
    // Only a text window's control is marked unmodified, so a newly generated printout does not
    // count as edited.
    if (v && v->className() == textgui::kTextClass) static_cast<textgui::TextWindow*>(v.get())->control().setModified(false);
  }
}

// ---------------------------------------------------------- wiring

using TableCommand = void (*)(LxFrame&, DbTable&);

void on(int id, TableCommand run) {
  // Frames without a table get no action. The handler always returns 0.
  setCommandHandler(id, [run](LxFrame& f, int, int) -> ui::Result {
    if (DbTable* t = tableOf(f)) {
      // The strong reference keeps the frame alive while the command runs.
      auto keep = f.ref().lock();
      if (moveRun().first) moveFinish();  // another command ends a run of moves
      run(f, *t);
    }
    return 0;
  });
}

}  // namespace

ViewSide viewSideOf(LxFrame& frame) {
  ViewSide v;
  ui::WindowRef ref = frame.ref();
  // Each callback holds a weak reference. After the frame closes, the callbacks do nothing and
  // current_field returns 0.
  auto with = [ref](auto fn) {
    return [ref, fn](auto... a) {
      if (auto p = ref.lock()) fn(*static_cast<LxFrame*>(p.get()), a...);
    };
  };
  v.current_field = [ref]() {
    auto p = ref.lock();
    return p ? db_view_current_field(*static_cast<LxFrame*>(p.get())) : 0;
  };
  v.goto_field = with([](LxFrame& f, int field) { db_view_goto_field(f, field); });
  v.fields_changed = with([](LxFrame& f) { db_view_refresh_fields(f); });
  v.set_index = with([](LxFrame& f, const std::string& index) { db_view_set_index(f, index, false, 0); });
  v.open_text = with([](LxFrame& f, const std::string& path) { frameOpenFile(&f, path, MODE_TEXT, 1, 0); });
  v.status = [](const std::string& text) { statusShow(text); };
  // The mode is copied when the ViewSide is built and is not read again later.
  v.mode = frame.mode;
  return v;
}

// Returns null when the frame shows no table. Otherwise it builds two pages that list aliases and
// lookups from the lines item of the .inf record.
GtkWidget* db_info_dialog(LxFrame& frame, size_t page, ui::WindowPtr dataWindow) {
  DbTable* t = tableOf(frame);
  if (!t) return nullptr;
  t->select_area();
  // The working copy is the table's .inf record: {lines, path, ...}; its
  // keys live in the lines (item 1).
  constexpr int kLines = 1;
  auto model = std::make_unique<shell::CfgDialog>("File configuration", "db_param(1, .T.)");
  shell::CfgPage info{"Database info", {}};
  shell::CfgDialog::addList(info, shell::CfgClass::Aliases, "field_alias", kLines);
  model->addPage(std::move(info));
  shell::CfgPage lookups{"Lookup databases", {}};
  shell::CfgDialog::addList(lookups, shell::CfgClass::Lookups, "lookup", kLines);
  model->addPage(std::move(lookups));
  ui::WindowRef ref = frame.ref();
  // Both buttons run frame commands through a weak reference, so they do nothing once the frame
  // has closed.
  model->editInfAsText = [ref] {
    if (auto f = ref.lock()) frameCommand(*static_cast<LxFrame*>(f.get()), ID_INF_EDIT, 0, 0);
  };
  model->editDescription = [ref] {
    if (auto f = ref.lock()) frameCommand(*static_cast<LxFrame*>(f.get()), ID_FILE_DESCRIPTION, 0, 0);
  };
  // Applied aliases show at once in every view of the table.
  model->onApplied = [file = t->file_name] { refreshFieldTitles(file); };
  return cfgDialogShow(std::move(model), &frame, std::move(dataWindow), page);
}

// Other programs get the copy as the text editor's copy gives it: RTF with
// the values' notes as footnotes (HTML beside it), and the text as shown.
void records_copy_to_clipboard(DbTable& t) {
  t.select_area();
  const std::string text = record_clipboard_document();
  std::string rtf = text::lxm_to_rtf_with_footnotes(text, false, text::kRtfEveryLineEndIsParagraph);
  // Stored so that clipboard_take_text can skip a paste of this same copy.
  lastCopy() = rtf;
  ui::clipboardPutHtml(rtf, text::lxm_to_plain_utf8(text));
}

void clipboard_take_text() {
  // With nothing on the clipboard, the internal clipboard is left as it was.
  auto got = ui::clipboardGetRichText();
  if (!got) return;
  // Our own last copy: the internal clipboard holds it with its rows.
  if (!lastCopy().empty() && *got == lastCopy()) return;
  std::string text = *got;
  // rfind with position 0 tests for a prefix, so only text that begins with either RTF opening
  // counts as RTF.
  if (text.rfind("{\\rtf", 0) == 0 || text.rfind("{\\urtf", 0) == 0) {
    xb::Item plain = call("RTF_TO_LXM", {xb::Item::string(text)});
    if (!plain.isString()) {
      // On a failed conversion the internal clipboard is also cleared, so a later paste does not
      // bring stale cells.
      ui::messageBox("The clipboard's RTF text cannot be read; nothing was pasted.", "Error", xb::Buttons::Ok,
                     xb::Icon::Error);
      call("LX_CLIPBOARD_CLEAR");
      return;
    }
    text = plain.asString();
  }
  // Plain text and converted RTF are both handed to the script as cells text.
  call("LX_CLIPBOARD_SET_CELLS", {xb::Item::string(text)});
}

void installDatabaseCommands() {
  // The structure editor and link dialog are installed before the hooks and handlers.
  installStructureEditor();
  installLinkDialog();
  ViewHooks& h = viewHooks();
  h.records_cut = recordsCut;
  h.records_paste = recordsPaste;
  h.paste_cells = pasteCells;
  h.record_move_swap = moveSwap;
  h.record_move_finish = [] {
    if (moveRun().first) moveFinish();
  };
  h.record_append_confirm = appendConfirm;

  setCommandHandler(ID_FILE_CONFIGURATION, [](LxFrame& f, int, int) -> ui::Result {
    db_info_dialog(f, 0);
    return 0;
  });
  on(2261, recordsCut);
  on(2262, [](LxFrame& f, DbTable& t) { recordsCopy(f, t); });
  // Paste inserts the records it brings (the grid pastes a rectangle of
  // cells over its cells itself).
  auto pasteInserting = [](LxFrame& f, DbTable& t) {
    // A copy of the table's field list is passed, and the paste starts at the current field, at
    // least 1.
    std::vector<int> fields = t.field_list;
    recordsPaste(f, t, fields, std::max(1, db_view_current_field(f)));
  };
  on(2263, pasteInserting);
  on(2264, pasteInserting);
  on(2265, appendConfirm);
  on(2266, [](LxFrame& f, DbTable& t) {
    if (refuse_while_busy()) return;
    // One record is inserted at the current record's position.
    t.go_to(t.current_record);
    t.insert_records(1);
    t.refresh_counts();
    refreshRows(f);
  });
  on(2267, [](LxFrame& f, DbTable& t) {
    // The record is copied to the clipboard first, then blank_record is given the current field,
    // at least 1.
    recordsCopy(f, t);
    t.go_to(t.current_record);
    t.blank_record(std::max(1, db_view_current_field(f)));
    refreshRows(f);
  });
  on(2268, recordDelete);
  on(2269, recordsZap);
  on(2270, [](LxFrame& f, DbTable& t) {
    // In print-options mode this command exits instead of printing.
    if (f.mode == MODE_PRINT_OPTIONS)
      frameCommand(f, ID_EXIT, 0, 0);
    else
      printRecord(f, t);
  });
  on(2271, printRange);
  on(2272, printLayout);
  on(2275, [](LxFrame& f, DbTable& t) {
    // Sorting needs a full selection, and an empty or cancelled expression does nothing.
    if (refuse_while_busy() || !(t.select_first && t.select_last)) return;
    auto key = shell::dialog_ask_string("Sort", "Sort expression:");
    if (!key || key->empty()) return;
    t.sort_records(t.select_first, t.select_last, *key);
    refreshRows(f);
  });
  on(2276, [](LxFrame& f, DbTable& t) {
    if (refuse_while_busy() || !(t.select_first && t.select_last)) return;
    t.transpose(t.select_first, t.select_last);
    refreshRows(f);
  });
  on(2281, [](LxFrame& f, DbTable& t) { field_chooser_run(t, GTK_WINDOW(f.widget())); });
  on(2283, [](LxFrame& f, DbTable& t) {
    ViewSide v = viewSideOf(f);
    // The rename's fields_changed is replaced so that every view of the table shows the new
    // titles, not just this frame.
    v.fields_changed = [file = t.file_name] { refreshFieldTitles(file); };
    field_rename_dialog(t, v, db_view_current_field(f));
  });
  on(2289, [](LxFrame&, DbTable& t) {
    // This runs only for word-list files.
    if (!shell::prg_isWordList(t.file_name)) return;
    t.select_area();
    std::string n = edit_text(call("MAXNUMBER"));
    ui::messageBox("Greatest number entered: " + n, "Greatest number entered", xb::Buttons::Ok, xb::Icon::Information);
  });
  on(2290, [](LxFrame& f, DbTable& t) {
    assist_filter(t);
    refreshRows(f);
  });
  on(2291, [](LxFrame& f, DbTable& t) { goto_dialog(t, viewSideOf(f)); });
  on(2329, [](LxFrame& f, DbTable& t) {
    assist_append_blank(t);
    refreshRows(f);
  });
  on(2330, [](LxFrame& f, DbTable& t) {
    append_from_dialog(t, viewSideOf(f));
    refreshRows(f);
  });
  on(2331, [](LxFrame&, DbTable& t) { assist_average(t); });
  on(2333, [](LxFrame&, DbTable& t) { assist_count(t); });
  on(2334, [](LxFrame& f, DbTable& t) {
    assist_delete_for(t);
    refreshRows(f);
  });
  on(2337, [](LxFrame& f, DbTable& t) { index_dialog(t, viewSideOf(f)); });
  on(2338, [](LxFrame& f, DbTable& t) { list_dialog(t, viewSideOf(f)); });
  on(2339, [](LxFrame& f, DbTable& t) {
    assist_pack(t, viewSideOf(f));
    t.refresh_counts();
    refreshRows(f);
  });
  on(2343, [](LxFrame& f, DbTable& t) {
    assist_recall(t);
    refreshRows(f);
  });
  on(2345, [](LxFrame& f, DbTable& t) {
    assist_replace(t);
    refreshRows(f);
  });
  on(2346, [](LxFrame& f, DbTable& t) {
    ui::WindowRef ref = f.ref();
    assist_sort(t, [ref](const std::string& sorted) {
      auto p = ref.lock();
      if (!p) return;
      // Frames already showing the sorted file are refreshed. Otherwise the file is opened in
      // browse mode in natural order.
      if (showSortedTable(sorted)) return;
      LxFrame* opened = frameOpenFile(static_cast<LxFrame*>(p.get()), sorted, MODE_BROWSE, 0, 1);
      if (opened) db_view_set_index(*opened, "", false, 0);
    }, viewSideOf(f));
  });
  on(2347, [](LxFrame&, DbTable& t) { assist_sum(t); });
  on(2348, [](LxFrame& f, DbTable& t) {
    assist_update(t, viewSideOf(f));
    refreshRows(f);
  });
}

}  // namespace lexmere::dbwin::gui
