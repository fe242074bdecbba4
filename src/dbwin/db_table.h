// DbTable: the one object through which every window that shows a table
// (browse grid, record view, print-options and structure tables, the
// database commands, printing, the status line, the dialog service's record
// editor) reads and changes that table without knowing where its data lives.
//
// The base class is the empty table that db_table_alloc() gives: every
// operation is harmless (does nothing, answers false, 0 or nothing) except
// notify_fields_changed. Two implementations fill the operations:
//   - the work-area table (db_table_open, work_area_table.h): a DBF table in
//     work area 1, reached through the database layer's script-level
//     functions by name;
//   - the hash-backed table (db_table_from_array, hash_table.h): one record
//     made of the entries of a hash value.
// Views and their tests may derive their own tables from this class.
//
// Operations marked "notify" end by calling on_change(table, n) when it is
// set and answer what it answers (1: the rows themselves changed, the view
// reloads them; 0: only the current record or the counts changed).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// One field of the table, in field order.
struct DbField {
  std::string name;  // at most 11 characters
  // 'C', 'D', 'I', 'L', 'M', 'N', 'V'; 0x1A for a Unicode 'C' field, 0x1C
  // for a Unicode 'M' field.
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int number = 0;     // 1-based
  std::string alias;  // every alias set of the field, as the .inf keeps it
};

constexpr char kUnicodeCharType = 0x1A;
constexpr char kUnicodeMemoType = 0x1C;

// C, M, V and the two Unicode types hold text.
bool is_text_type(char type);
// N and I: the fields that hiding numeric fields leaves out.
bool is_numeric_type(char type);

// The work area that save_area() remembered.
struct SavedArea {
  int area = 0;                     // the selected work area
  std::optional<std::string> file;  // nothing: no table was open
  std::string order;
  std::string filter;
  std::string last_number;  // as LASTNUMGET() gives it
  long record = 0;
};

class DbTable {
 public:
  DbTable() = default;
  DbTable(const DbTable&) = delete;
  DbTable& operator=(const DbTable&) = delete;
  virtual ~DbTable() = default;

  // ---- data ----
  int field_count() const { return static_cast<int>(fields.size()); }
  int alias_set = 0;          // .inf key "AliasSet"; 0: field names are shown
  long record_count = 0;
  long current_record = 0;    // the record the views consider current
  long change_count = 0;      // operations marked "count" since opening
  std::vector<DbField> fields;
  bool registered = false;    // the file is in the database registry
  std::vector<int> field_list;  // visible fields, 1-based, at most field_count()
  long select_first = 0, select_last = 0;  // selected records; 0: none
  // Hint texts of the print-options and structure tables, by field number
  // (0 to field_count()), "///" for a field without one; empty otherwise.
  std::vector<std::string> hints;
  std::string file_name;   // full path, UTF-8
  std::string directory;   // file_name up to its base name
  std::optional<std::string> index_name;  // without ".ntx"; nothing: natural order
  std::optional<std::string> filter;      // as LXFILTER returned it
  xb::Item source_hash;    // the hash of the hash-backed table
  SavedArea saved;
  std::function<long(DbTable&, int rows_changed)> on_change;
  void* owner_window = nullptr;
  std::function<void(DbTable&)> fields_changed_hook;

  void clear_selection() { select_first = select_last = 0; }

  // ---- operations, in the order of the operation table ----
  virtual long append_record() { return 0; }                      // notify
  virtual long append_blanks(long n, bool numbered) { return 0; }  // notify
  virtual long append_from(const std::string& file, const std::string& condition, const std::string& range) {
    return 0;
  }
  virtual long append_delimited(const std::string& file, const std::string& delimiter, const std::string& quote) {
    return 0;
  }
  virtual bool has_var_file() { return false; }
  virtual bool can_move_records(long a, long b) { return false; }
  // Closes the table; with backup, a registered file changed 11 times or
  // more gets its backup. The owner then destroys the object.
  virtual void close_table(bool backup) {}
  virtual void clipboard_add_rect(long first, long last, const std::vector<int>& columns) {}
  virtual void clipboard_copy_records() {}
  virtual long delete_linked() { return 0; }
  virtual long toggle_deleted(long record) { return 0; }
  virtual long delete_for(const std::string& condition) { return 0; }
  virtual bool eof() { return false; }
  // The named function called with (condition, progress blocks[, extra]);
  // its result as text.
  virtual std::string call_function(const std::string& name, const std::string& condition,
                                    const std::optional<xb::Item>& extra) {
    return {};
  }
  virtual xb::Item eval_block(const std::string& text) { return {}; }
  // The title of a field: its name, or its alias of the active alias set.
  virtual std::string field_alias_part(int field, bool convert, bool utf8) { return {}; }
  virtual void set_field_name(int field, const std::string& name, const std::string& alias, int alias_set) {}
  // The fields' names and aliases and the alias set read again from the
  // table and its metadata, after another view changed them.
  virtual void reread_field_titles() {}
  // The whole value for editing as text, and its type letter in type
  // ('C', 'N', 'D', 'L'). Nothing when no value may be edited.
  virtual std::optional<std::string> field_get_edit(int field, char& type) { return std::nullopt; }
  virtual xb::Item field_get_short(int field) { return {}; }
  // The number of the field of that name (any case); 0 when none.
  virtual int field_pos(const std::string& name);
  virtual std::string clipboard_text() { return {}; }
  virtual std::string inf_read(const std::string& key) { return {}; }
  virtual void go_bottom() {}
  virtual void go_to(long record) {}
  virtual void go_top() {}
  virtual bool is_valid_expression(const std::string& text) { return false; }
  // True when the index was made (its error has been shown otherwise).
  virtual bool create_index(const std::string& file, const std::string& key) { return false; }
  // An index on one field; a text field sorts by its collation key.
  virtual void create_field_index(const std::string& file, const std::string& field) {}
  virtual xb::Item locate(const std::string& condition) { return {}; }
  virtual void notify_fields_changed() {
    if (fields_changed_hook) fields_changed_hook(*this);
  }
  virtual long pack_table(bool var_too) { return 0; }
  virtual void restore_area() {}
  virtual void save_area() {}
  virtual long recall_for(const std::string& condition) { return 0; }
  virtual long rec_no() { return 0; }
  virtual long blank_record(int field) { return 0; }
  virtual long insert_records(long n) { return 0; }
  virtual bool is_deleted() { return false; }
  virtual bool filter_rejects_record() { return false; }
  virtual long clipboard_paste_insert(const std::vector<int>& columns, long n) { return 0; }
  virtual long clipboard_paste_record() { return 0; }
  virtual void swap_records(long a, long b) {}
  virtual long zap_records(long first, long last) { return 0; }
  virtual void refresh_counts() {}
  virtual void reopen() {}
  virtual void forget_index() {}
  // Stores the text in a field of a record. False when the table refused
  // it for now (another process holds the record, or the value does not
  // fit), which the user was told: it may be tried again. A record no longer
  // in the table takes nothing, which the user is told too.
  virtual bool field_put(long record, int field, const std::string& text) { return false; }
  virtual long replace_for(const std::string& fields, const std::string& scope, const std::string& condition,
                           bool suppress_errors, const std::string& expression) {
    return 0;
  }
  virtual void select_area() {}
  virtual long set_filter(const std::string& text) { return 0; }
  virtual long set_index(const std::string& file) { return 0; }
  virtual void skip(long n) {}
  // Around a walk of many moves in the current area (a row fill): the
  // table may keep meanwhile what each move would take again. Pairs up.
  virtual void begin_walk() {}
  virtual void end_walk() {}
  // The name of the sorted file.
  virtual std::string sort_to_file(const std::string& file, bool rewrite_links) { return {}; }
  virtual long sort_records(long first, long last, const std::string& key) { return 0; }
  virtual long transpose(long a, long b) { return 0; }
  virtual long update_from(const std::string& other_file, const std::string& key, const std::string& scope,
                           const std::string& target_field, const std::string& source_field) {
    return 0;
  }
  virtual bool reindex(const std::string& file) { return false; }

 protected:
  // Calls on_change when it is set; its answer, else 0.
  long notify(int rows_changed) { return on_change ? on_change(*this, rows_changed) : 0; }
};

// An empty table: every operation harmless, notify_fields_changed working.
std::unique_ptr<DbTable> db_table_alloc();

// ---- the visible field list ----

// Parses a list of field names ("NUMBER,WORD-MEANING") into field_list; an
// empty or rejected text gives every field, numeric ones left out when
// hide_numeric is set.
void db_table_parse_field_list(DbTable& table, const std::string& text, bool hide_numeric);
// The list written back: names separated by ",", runs of three or more
// consecutive fields as "first-last".
std::string db_table_field_list_text(const DbTable& table);
int db_table_field_count_visible(const DbTable& table);
// Whether a field is in the visible list; field 0 always is.
bool db_table_field_listed(const DbTable& table, int field);
// Whether the visible list (or, without one, the table) holds a field that
// is not numeric.
bool db_table_has_nonnumeric(const DbTable& table);

}  // namespace lexmere::dbwin
