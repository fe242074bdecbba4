/*
 * Opens a database's structure as an editable table in a child frame, opens its print layout as a
 * second kind of child frame, and brings each back to the database when it closes.
 * installStructureEditor wires the parts into shared hooks: openViewTable prepares the child's
 * table, checkEdit checks each typed cell, confirmClose decides whether the structure editor may
 * close, and childClosed then either applies the structure through structure_apply or runs the
 * print dialog. Work that must outlive the closing frame is queued with later, so it runs once the
 * current handler has returned.
 */
#include "dbwin/gui/structure_editor.h"

#include <glib/gstdio.h>

#include "dbwin/database_dialogs.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/print_layout.h"
#include "dbwin/print_records.h"
#include "dbwin/script_calls.h"
#include "dbwin/structure_checks.h"
#include "dbwin/work_area_table.h"
#include "shell/bridge_wrappers.h"
#include "shell/dialog_model.h"
#include "shell/gui/frame_lookup.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/shell_services.h"
#include "shell/gui/view_links.h"
#include "shell/paths.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

namespace {

std::string withExtension(std::string path, const char* ext) {
  shell::path_set_extension(path, ext);
  return path;
}

// Runs after the current handler returns (the closing frame is gone then).
void later(std::function<void()> f) {
  // The callable is moved to the heap because the idle callback outlives this call. The callback
  // runs it once and deletes it, and G_SOURCE_REMOVE keeps GLib from calling it again.
  auto* held = new std::function<void()>(std::move(f));
  g_idle_add(
      +[](gpointer p) -> gboolean {
        auto* fn = static_cast<std::function<void()>*>(p);
        (*fn)();
        delete fn;
        return G_SOURCE_REMOVE;
      },
      held);
}

std::unique_ptr<DbTable> openViewTable(LxFrame&, const std::string& file, unsigned mode) {
  // A file that cannot be opened yields a null table, which is returned as is without setup.
  std::unique_ptr<DbTable> t = db_table_open(file, false, 1, std::nullopt, false);
  if (!t) return t;
  // Any mode other than the structure editor is set up as a print-options table.
  if (mode == MODE_STRUCTURE)
    structure_table_setup(*t);
  else
    print_options_table_setup(*t);
  return t;
}

// The editor's check: the structure table's own checks in mode 18; the
// length of character fields elsewhere.
bool checkEdit(LxFrame& frame, const std::string& text) {
  DbTable* t = tableOf(frame);
  // With no table there is nothing to check, so the edit is accepted.
  if (!t) return true;
  int field = db_view_current_field(frame);
  if (frame.mode == MODE_STRUCTURE) {
    bool ok = structure_check_field(*t, field, text);
    // Only a passing structure cell refreshes the frame; a failing one leaves the frame as it was.
    if (ok) ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
    return ok;
  }
  // Outside structure mode, the only check is the text's length against the field.
  return field_check_length(*t, field, text);
}

bool confirmClose(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  // Path and owner are copied first because the lambdas below run after this frame is gone, so
  // they must not reach into it.
  std::string path = frame.file;
  ui::WindowRef owner = frame.owner;
  // When nothing changed, or there is no table, the structure file is deleted after the close and
  // the close goes ahead without a question.
  if (!t || t->change_count == 0) {
    later([path] { g_remove(path.c_str()); });
    return true;
  }
  int answer = ui::messageBox("Are you sure that you want to apply this database structure?", "Apply database structure",
                              xb::Buttons::YesNoCancel, xb::Icon::Question);
  // No discards the structure: the file is removed once the frame has closed.
  if (answer == xb::ID_NO) {
    later([path] { g_remove(path.c_str()); });
    return true;
  }
  // Cancel, or any answer other than Yes, keeps the editor open.
  if (answer != xb::ID_YES) return false;
  // A structure that fails validation also keeps the editor open, with the faulty cell made
  // current by structure_validate.
  if (!structure_validate(frame)) return false;
  // The apply runs after the close through childFrameClosed, and only while the owner can be
  // locked and is not destroyed. If the owner can no longer be locked, the structure file is
  // removed instead.
  later([owner, path] {
    if (auto o = owner.lock()) {
      auto* f = static_cast<LxFrame*>(o.get());
      if (!f->destroyed() && viewOpeners().childFrameClosed) viewOpeners().childFrameClosed(*f, MODE_STRUCTURE, path);
    } else {
      g_remove(path.c_str());
    }
  });
  return true;
}

// The print dialog after a print-options view closed: the page options,
// then the records through the layout into RTF, opened as a changed text.
void printDialog(LxFrame& owner) {
  DbTable* t = tableOf(owner);
  if (!t) return;
  t->select_area();
  // Options that are missing or cannot be read fall back to a default PrintOptions.
  PrintOptions o = read_print_options(t->file_name).value_or(PrintOptions{});
  using shell::dialog_item_new;
  auto number = [](double v) {
    shell::ValueCell c;
    c.number = v;
    return c;
  };
  auto integer = [](long v) {
    shell::ValueCell c;
    c.integer = int32_t(v);
    return c;
  };
  // This validator is used for the two record fields and refuses a value of 0.
  auto notEmpty = [](shell::ValueCell& c, shell::Dialog&, size_t) { return c.integer != 0; };
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_NUMBER, "&Left margin (in)", number(o.margin)));
  items.push_back(dialog_item_new(shell::DI_NUMBER, "&Right margin (in)", number(o.right_margin)));
  items.push_back(dialog_item_new(shell::DI_NUMBER, "Lines per &inch (0 = automatic)", number(o.lines_per_inch)));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "Standard indent (&columns)", integer(o.indent)));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Starting record", integer(o.start_record), {}, notEmpty));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Number of records to print", integer(o.record_count), {}, notEmpty));
  items.push_back(dialog_item_new(shell::DI_CHECK, "Line&feed after each record", integer(o.line_feed)));
  // The answers come back in the order the items were pushed, so index 0 is the left margin and
  // index 6 the line-feed check.
  auto v = shell::dialog_run("Print", "print.htm", std::move(items));
  // Cancel, or fewer than seven answers, ends here without printing.
  if (!v || v->size() < 7) return;
  o.margin = (*v)[0].number;
  o.right_margin = (*v)[1].number;
  o.lines_per_inch = (*v)[2].number;
  o.indent = (*v)[3].integer;
  o.start_record = (*v)[4].integer;
  o.record_count = (*v)[5].integer;
  o.line_feed = (*v)[6].integer != 0;
  // The table's area is selected again after the dialog, as at the start, before the records are
  // laid out from it.
  t->select_area();
  std::string rtf = print_records_layout(*t, o);
  // An empty result opens nothing.
  if (rtf.empty()) return;
  if (shellServices().historySkipNext) shellServices().historySkipNext();
  // The printout is on disk under the database's name already: it opens
  // unchanged, and closing it asks nothing.
  frameOpenFile(&owner, rtf, MODE_TEXT, 1, 0);
}

// Called when a child frame closes; kind tells a structure editor from a print-options view, and
// other kinds are ignored.
void childClosed(LxFrame& owner, int kind, const std::string& path) {
  if (kind == MODE_STRUCTURE)
    structure_apply(owner, path);
  else if (kind == MODE_PRINT_OPTIONS)
    printDialog(owner);
}

}  // namespace

void structure_editor_open(LxFrame& frame, bool create) {
  std::string file;
  if (create) {
    // The file dialog repeats until the name is usable. Cancelling returns, a name without an
    // extension gets .dbf, and an empty name or one whose table already exists shows an error and
    // asks again.
    for (;;) {
      std::string chosen;
      if (ui::fileDialogRun("Create database", "*.dbf;*", chosen, true, 0, frame.directory) == 0) return;
      if (!shell::path_has_extension(chosen)) chosen += ".dbf";
      if (!chosen.empty() && !shell::path_table_exists(chosen)) {
        file = chosen;
        break;
      }
      ui::messageBox("The filename is incorrect or another file with this name already exists.",
                     "Create a new database", xb::Buttons::Ok, xb::Icon::Error);
    }
  } else {
    // Editing an existing structure needs an open table, and its frame's file is the database to
    // describe.
    if (!tableOf(frame)) return;
    file = frame.file;
  }
  // The structure is written to a file whose path comes back; an empty path means the write
  // failed, and no editor opens.
  std::string structure = shell::prg_lxCreateStruct(file);
  if (structure.empty()) return;
  FramePtr editor = frameNew(std::nullopt, true);
  if (!editor) return;
  // The owner link is how confirmClose and childClosed find the database frame when the editor
  // closes.
  editor->owner = frame.ref();
  frameSetTextMode(*editor, true);
  lxLoad(*editor, structure, MODE_STRUCTURE, 0, 1);
  if (GtkWidget* w = editor->widget()) gtk_window_present(GTK_WINDOW(w));
}

bool structure_validate(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t) return false;
  auto fault = dbwin::structure_validate(*t);
  if (!fault) return true;
  t->select_area();
  // The failing record becomes current and the view is told the table changed before the field is
  // selected, so the cursor lands on the failing cell.
  t->go_to(fault->record);
  t->current_record = fault->record;
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
  db_view_goto_field(frame, fault->field);
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
  return false;
}

void structure_apply(LxFrame& owner, const std::string& structureFile) {
  // A strong reference keeps the owner object alive for the rest of the call, including while it
  // destroys itself below.
  auto keep = owner.ref().lock();
  shell::prg_lxUse();
  // The database path is the structure file's path with .dbf as its extension.
  std::string database = withExtension(structureFile, ".dbf");
  framesUpdate();
  bool existed = shell::prg_lxModifyStructure(database);
  // If the owner was destroyed while the structure was applied, only the structure file is
  // removed.
  if (owner.destroyed()) {
    g_remove(structureFile.c_str());
    return;
  }
  if (existed) {
    // The database's frame reopens in place; the old one closes.
    if (owner.isDatabase()) {
      // The duplicate opens in the same mode. The old frame is then torn down in order: its table,
      // its view, its frame-list entry, and finally the frame itself.
      frameDuplicate(owner, false, owner.mode);
      owner.table.reset();
      owner.destroyView();
      frames::remove(&owner);
      owner.destroy();
    }
  } else if (owner.empty()) {
    lxLoad(owner, database, MODE_BROWSE, 0, 1);
  } else {
    frameOpenFile(&owner, database, MODE_BROWSE, 0, 1);
  }
  // The structure file is removed on every path that reaches here.
  g_remove(structureFile.c_str());
}

void print_options_open(LxFrame& frame) {
  DbTable* t = tableOf(frame);
  if (!t) return;
  std::string layout = print_layout_path(t->file_name);
  // Only a file under the layout's name that is not a real DBF is moved aside. Any earlier .pbk is
  // deleted first so the rename has a free name.
  if (shell::path_exists(layout) && !shell::prg_trueDBF(layout)) {
    // Something else under the layout's name is kept aside.
    std::string aside = withExtension(layout, ".pbk");
    g_remove(aside.c_str());
    g_rename(layout.c_str(), aside.c_str());
  }
  t->select_area();
  // A layout that fails check_print_layout opens no view.
  if (!check_print_layout(t->file_name)) return;
  FramePtr view = frameNew(std::nullopt, true);
  if (!view) return;
  view->owner = frame.ref();
  lxLoad(*view, layout, MODE_PRINT_OPTIONS, 0, 1);
  if (GtkWidget* w = view->widget()) gtk_window_present(GTK_WINDOW(w));
}

void installStructureEditor() {
  // After this call, the shared view hooks route table opening, cell checks, close confirmation
  // and child-close handling through the functions above.
  viewHooks().open_view_table = openViewTable;
  viewHooks().field_check_length = checkEdit;
  viewOpeners().confirmStructureClose = confirmClose;
  viewOpeners().childFrameClosed = childClosed;
  setCommandHandler(ID_CREATE_DATABASE, [](LxFrame& f, int, int) -> ui::Result {
    structure_editor_open(f, true);
    return 0;
  });
  setCommandHandler(ID_FILE_STRUCTURE, [](LxFrame& f, int, int) -> ui::Result {
    structure_editor_open(f, false);
    return 0;
  });
  setCommandHandler(ID_PRINT, [](LxFrame& f, int, int) -> ui::Result {
    // Print opens the options view only from a database frame; elsewhere the command still returns
    // 0 and does nothing.
    if (f.isDatabase()) print_options_open(f);
    return 0;
  });
}

}  // namespace lexmere::dbwin::gui
