// The small dialogs of the database commands and the actions behind them:
// renaming a field, going to a position, appending blanks or from another
// file, creating an index, listing records into an RTF table, and the
// length check of character fields while editing. Each dialog is a
// described form (run modally; Cancel changes nothing); what it needs of
// the view it shows (the current field, going to a field, refreshing the
// columns, switching the index, opening a file) comes through ViewSide.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dbwin/db_table.h"
#include "shell/dialog_model.h"

namespace lexmere::dbwin {

struct ViewSide {
  std::function<int()> current_field;
  std::function<void(int field)> goto_field;
  std::function<void()> fields_changed;
  std::function<void(const std::string& index)> set_index;
  std::function<void(const std::string& path)> open_text;
  std::function<void(const std::string& text)> status;
  // The view's mode (18: the structure table).
  unsigned mode = 2;
};

// A form's text cell.
shell::ValueCell text_cell(const std::string& text);
// condition_validate: a condition the table accepts (empty, or a logical
// expression); otherwise "Not a logical expression:" and the text.
shell::Validator condition_validate(DbTable& t);
// scope_validate: an empty scope or one VALIDSCOPE accepts; otherwise "Not
// a scope" and the text.
shell::Validator scope_validate();

// Edits of character fields longer than the field are refused with the
// message; other types pass.
bool field_check_length(DbTable& t, int field, const std::string& text);

// The message an index name gets, or nothing.
std::optional<std::string> index_name_fault(const std::string& name);
// The message a field name gets in the rename dialog (duplicate, first
// character, characters), or nothing; name is upper-cased already.
std::optional<std::string> rename_fault(DbTable& t, int field, const std::string& name);

void field_rename_dialog(DbTable& t, const ViewSide& v, int field);
void goto_dialog(DbTable& t, const ViewSide& v);
void append_blank_dialog(DbTable& t, bool numbered);
void append_from_dialog(DbTable& t, const ViewSide& v);
void index_dialog(DbTable& t, const ViewSide& v);
void list_dialog(DbTable& t, const ViewSide& v);

// Writes the List: one RTF table row per record for which the condition
// holds (all for an empty one), a header row repeated on every page; Esc
// ends after the current record. False when the file cannot be written.
bool list_records_rtf(DbTable& t, const std::string& path, const std::string& condition, bool numbers,
                      const std::function<void(const std::string&)>& status = {});

}  // namespace lexmere::dbwin
