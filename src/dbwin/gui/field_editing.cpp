/*
 * Loads one table field into a rich-edit control and stores the control's text back into the
 * table, for every kind of field editor. The setup function tags the control with its field
 * ("fno") and the load hook adds the record ("recno"). The commit side later uses those properties
 * to find the field and the record, and it finds the table either through the view that owns the
 * control or through the control's frame. installFieldEditing connects these functions to the
 * rich-edit layer's hooks.
 */
#include "dbwin/gui/field_editing.h"

#include "dbwin/gui/browse_window.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/record_window.h"
#include "shell/bridge_wrappers.h"
#include "text/gui/rich_edit_hooks.h"

namespace lexmere::dbwin::gui {

using textgui::RichEdit;

namespace {

// gtk_widget_get_toplevel returns the widget itself when it is not inside a window, so the result
// is checked before it is taken as a frame. Any window that is not an LxFrame gives null.
LxFrame* frameHolding(RichEdit& c) {
  GtkWidget* top = c.destroyed() ? nullptr : gtk_widget_get_toplevel(c.widget());
  if (!top || !gtk_widget_is_toplevel(top)) return nullptr;
  return dynamic_cast<LxFrame*>(ui::Window::fromWidget(top));
}

// The table a field-editing control writes to: the one of the view that
// owns it (a cell or row editor, also inside a form), else its frame's.
DbTable* editedTable(RichEdit& c) {
  // A grid or record view that owns the control takes precedence over the frame, because its table
  // is the one the editor was opened for.
  if (auto owner = c.owner().lock()) {
    if (owner->className() == kBrowseClass) return &static_cast<BrowseWindow&>(*owner).table();
    if (owner->className() == kRecordClass) return &static_cast<RecordWindow&>(*owner).table();
  }
  LxFrame* f = frameHolding(c);
  return f ? tableOf(*f) : nullptr;
}

}  // namespace

bool field_keeps_notes(char type) { return type == 'V' || type == 'M' || type == kUnicodeMemoType; }

void field_editor_setup(DbTable& table, int field, RichEdit& editor, const FieldEditText& text) {
  editor.eventMaskPush();
  // A field number outside 1..field_count takes its type from the edit text instead of from the
  // table.
  char type = field >= 1 && field <= table.field_count() ? table.fields[size_t(field - 1)].type : text.type;
  editor.setProp("data_type", static_cast<unsigned char>(type));
  gtk_text_view_set_justification(editor.view(), text.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
  editor.setLimit(long(text.limit));
  // The field's notes are part of its value: shown, edited and stored with
  // it; only a memo takes new ones.
  editor.setShowsNotes(true, field_keeps_notes(type));
  editor.setMarkup(text.text, text.unicode);
  editor.setProp("fno", field);
  // Cleared after the text is set, so that loading does not count as an edit and an unchanged
  // editor is never committed.
  editor.setModified(false);
  editor.setCaret(0);
  editor.eventMaskPop();
}

bool field_edit_begin(DbTable& table, int field, RichEdit& editor) {
  std::optional<FieldEditText> text = field_edit_text(table, field);
  if (!text) return false;
  field_editor_setup(table, field, editor, *text);
  return true;
}

bool field_edit_commit(DbTable& table, long record, int field, RichEdit& editor) {
  const bool stored = field_edit_store(table, record, field, editor.markup());
  if (stored) {
    editor.setModified(false);
    // The editor's own frame is passed along, or null when it has none; a table with no file name
    // refreshes nothing.
    if (!table.file_name.empty()) frames_refresh_file(table.file_name, frameHolding(editor));
  }
  // The focus goes back only to a control that still exists and sits in a window, whether or not
  // the store succeeded.
  if (!editor.destroyed() && gtk_widget_is_toplevel(gtk_widget_get_toplevel(editor.widget())))
    gtk_widget_grab_focus(GTK_WIDGET(editor.view()));
  return stored;
}

bool field_link_follow(DbTable& table, const textgui::re_link_notice& notice) {
  // Only a left click on a link that carries its control is taken. The link's text is read with
  // "\n" line ends and handed to the hyperlink command once the table's area is selected.
  if (notice.button != 1 || !notice.control) return false;
  const std::string text = notice.control->rangeMarkup(notice.start, notice.end, "\n");
  table.select_area();
  shell::prg_lxHyperlink(text);
  return true;
}

void installFieldEditing() {
  textgui::reHooks().fieldEditBegin = [](RichEdit& c, LxFrame& frame, long field) {
    DbTable* t = tableOf(frame);
    // The field is checked against the table before the area is selected, so a bad number changes
    // nothing.
    if (!t || field < 1 || field > t->field_count()) return false;
    t->select_area();  // at the frame's record
    if (!field_edit_begin(*t, int(field), c)) return false;
    // The record is taken after the load, from the record the area is positioned at.
    c.setProp("recno", t->current_record);
    return true;
  };
  textgui::reHooks().fieldEditCommit = [](RichEdit& c) {
    // A control whose "fno" is below 1 is not bound to a field and is not committed.
    if (c.prop("fno") < 1) return false;
    DbTable* t = editedTable(c);
    return t && field_edit_commit(*t, c.prop("recno"), int(c.prop("fno")), c);
  };
}

}  // namespace lexmere::dbwin::gui
