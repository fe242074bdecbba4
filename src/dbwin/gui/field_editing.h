// Editing one field of a table in a rich-edit control. The grid's cell
// editor, the record view's row editor and a text frame bound to a memo
// load the field and store it back here, so that every editor writes the
// same way (CR LF line ends, the other frames of the record repainted).
//
// A control edits a field when it carries the window properties "fno" (the
// field number) and "recno" (the record); its table is the one of the view
// that owns it, or of its frame.
#pragma once

#include "dbwin/db_table.h"
#include "dbwin/field_adapters.h"
#include "text/gui/rich_edit.h"

namespace lexmere::dbwin::gui {

// Loads a field's editing text into the control: "data_type" (the field's
// type byte), logical fields centred, the text limit, the text (UTF-8 for
// the Unicode field types) with its notes shown after it, "fno"; the
// control is left unmodified with the caret at the top. Notifications stay off meanwhile.
// Whether a field of this type keeps a text's notes (a new footnote or
// pasted notes go there); other fields leave them out.
bool field_keeps_notes(char type);
void field_editor_setup(DbTable& table, int field, textgui::RichEdit& editor, const FieldEditText& text);
// The field of the table's current record into the control. False, with
// the control untouched, when the field gives no value for editing: then
// no editor may open, so that nothing empty is committed over the field.
bool field_edit_begin(DbTable& table, int field, textgui::RichEdit& editor);
// Stores the control's text in the field of a record (line ends CR LF),
// clears its modified mark, repaints the other frames showing the record
// and gives the control the focus back. False when the table refused the
// text for now (another process holds the record, or the value does not
// fit): the control keeps the text and its modified mark, so that the
// editor can stay open for another try.
bool field_edit_commit(DbTable& table, long record, int field, textgui::RichEdit& editor);

// A left click on a link in a field editor follows the link: the table's
// area is established and LXHYPERLINK opens the target record. Answers
// whether the click was taken.
bool field_link_follow(DbTable& table, const textgui::re_link_notice& notice);

// Installs the rich-edit layer's entries: binding a text frame's control
// to a memo of the frame's table, and committing any field-editing control
// (link commands, a memo's save).
void installFieldEditing();

}  // namespace lexmere::dbwin::gui
