// The small pieces that connect the fields of a table to the views: type
// names, the cell renderers (marked-up text, type name, pictures named by a
// file reference), the default column width and the start and end of
// in-place field editing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbwin/db_table.h"
#include "dbwin/markup_draw.h"
#include "runtime/core/item.h"

namespace lexmere::dbwin {

// "Character", "Date", ... "Unknown type".
std::string field_type_name(char type);
// The two Unicode field types (0x1A, 0x1C) only.
bool field_is_unicode(const DbTable& table, int field);

// Draws (or, with MARKUP_MEASURE in flags, measures) a value in a
// rectangle; answers the height it takes.
using CellRenderer =
    std::function<int(const xb::Item& value, MarkupDevice& dev, const MarkupRect& rect, unsigned flags, int zoom)>;

// The text renderer for a field by Unicode type and display mode (text
// mode draws plain text).
CellRenderer cell_renderer_for_field(const DbTable& table, int field, bool text_mode);
// The type name of the type byte held in the value (the structure view's
// type column).
int type_name_render(const xb::Item& value, MarkupDevice& dev, const MarkupRect& rect, unsigned flags, int zoom);
// The pictures (a file, or the files of a folder) or the text a value names;
// names are taken relative to the table's folder.
CellRenderer file_reference_renderer(const DbTable& table);
constexpr int kFileReferenceRowHeight = 100;

// The absolute path a stored file reference names: backslashes as "/", a
// drive "X:" dropped, "/..." absolute, any other name under the folder.
std::string file_reference_path(const std::string& value, const std::string& folder);

// The short text of a value as the cells show it (text cut to 2,048 bytes,
// numbers without their leading blanks).
std::string cell_short_text(const xb::Item& value);

// The width of a column: the stored width when it is 0 or more, otherwise
// character width x MEMOWIDTH x zoom / 10, divided by 1.7 for numeric
// fields and fields of at most 5 characters.
int grid_column_default_width(const DbTable& table, int field, int stored_width, int char_width, int memo_width,
                              int zoom);

// The text to put into a field editor, or nothing when the field gives no
// value for editing (then no editor opens and nothing is committed).
struct FieldEditText {
  std::string text;  // marked-up text (UTF-8 for Unicode fields)
  char type = 'C';   // type letter of the value
  bool unicode = false;
  bool centred = false;  // logical fields
  size_t limit = 0x20000;
};
std::optional<FieldEditText> field_edit_text(DbTable& table, int field);
// Stores an editor's text: line ends as CR LF. False when the table refused
// it for now (DbTable::field_put).
bool field_edit_store(DbTable& table, long record, int field, const std::string& text);

// The field names of the table, "*" first when asked.
std::vector<std::string> field_name_list(const DbTable& table, bool with_asterisk);

}  // namespace lexmere::dbwin
