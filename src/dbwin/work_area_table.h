// The work-area table: a DBF table opened in work area 1 through the table
// driver. All database views share work area 1, so every operation that
// touches the table at top level first makes it current again
// (select_area), reopening it when another view's table took the area.
// While the views are re-entered (view_reentry.h) the table is reached in
// an area of their own instead.
// Nearly every operation is a call, by name, of a script-level function of
// the database layer; a failing call has been reported by the error handler
// and gives an empty result.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dbwin/db_table.h"

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::dbwin {

class WorkAreaTable : public DbTable {
 public:
  long append_record() override;
  long append_blanks(long n, bool numbered) override;
  long append_from(const std::string& file, const std::string& condition, const std::string& range) override;
  long append_delimited(const std::string& file, const std::string& delimiter, const std::string& quote) override;
  bool has_var_file() override;
  bool can_move_records(long a, long b) override;
  void close_table(bool backup) override;
  void clipboard_add_rect(long first, long last, const std::vector<int>& columns) override;
  void clipboard_copy_records() override;
  long delete_linked() override;
  long toggle_deleted(long record) override;
  long delete_for(const std::string& condition) override;
  bool eof() override;
  std::string call_function(const std::string& name, const std::string& condition,
                            const std::optional<xb::Item>& extra) override;
  xb::Item eval_block(const std::string& text) override;
  std::string field_alias_part(int field, bool convert, bool utf8) override;
  void set_field_name(int field, const std::string& name, const std::string& alias, int alias_set) override;
  void reread_field_titles() override;
  std::optional<std::string> field_get_edit(int field, char& type) override;
  xb::Item field_get_short(int field) override;
  int field_pos(const std::string& name) override;
  std::string clipboard_text() override;
  std::string inf_read(const std::string& key) override;
  void go_bottom() override;
  void go_to(long record) override;
  void go_top() override;
  bool is_valid_expression(const std::string& text) override;
  bool create_index(const std::string& file, const std::string& key) override;
  void create_field_index(const std::string& file, const std::string& field) override;
  xb::Item locate(const std::string& condition) override;
  long pack_table(bool var_too) override;
  void restore_area() override;
  void save_area() override;
  long recall_for(const std::string& condition) override;
  long rec_no() override;
  long blank_record(int field) override;
  long insert_records(long n) override;
  bool is_deleted() override;
  bool filter_rejects_record() override;
  long clipboard_paste_insert(const std::vector<int>& columns, long n) override;
  long clipboard_paste_record() override;
  void swap_records(long a, long b) override;
  long zap_records(long first, long last) override;
  void refresh_counts() override;
  void reopen() override;
  void forget_index() override;
  bool field_put(long record, int field, const std::string& text) override;
  long replace_for(const std::string& fields, const std::string& scope, const std::string& condition,
                   bool suppress_errors, const std::string& expression) override;
  void select_area() override;
  long set_filter(const std::string& text) override;
  long set_index(const std::string& file) override;
  void skip(long n) override;
  void begin_walk() override;
  void end_walk() override;
  std::string sort_to_file(const std::string& file, bool rewrite_links) override;
  long sort_records(long first, long last, const std::string& key) override;
  long transpose(long a, long b) override;
  long update_from(const std::string& other_file, const std::string& key, const std::string& scope,
                   const std::string& target_field, const std::string& source_field) override;
  bool reindex(const std::string& file) override;

  bool hide_numeric = false;  // as the table was opened
  // False for a table over a file another view keeps open (db_table_share):
  // closing it leaves the work area as it is.
  bool owns_area = true;
  // The filter came from the table's .inf (and so is evaluated with
  // side-effect-free functions only).
  bool filter_from_file = false;

 private:
  friend bool db_table_load(WorkAreaTable&, const std::string&, const std::optional<std::string>&, bool);
  friend void db_table_close_area(WorkAreaTable&);
  // The steps of select_area for a given table, order, filter and record,
  // the table opened in the given work area when it is not current (in an
  // area of the views' own while they are re-entered).
  void establish(const std::string& file, const std::optional<std::string>& order,
                 const std::optional<std::string>& filter, long record, int area);
  // The order, filter and record given to the table of the current area.
  void settle(const std::optional<std::string>& order, const std::optional<std::string>& filter, long record);
  void count() { ++change_count; }

  // The area a walk began in; ended only if it is still there (a filter
  // may have closed it).
  xb::rdd::WorkArea* walk_area_ = nullptr;
  int walk_area_number_ = 0;
};

// Opens a table in work area 1 behind a new object; nothing when it does
// not open. A record of 0 keeps the record the open left current; without a
// field list the list is read from the .inf.
std::unique_ptr<DbTable> db_table_open(const std::string& file, bool resolve_index, long record,
                                       const std::optional<std::string>& field_list, bool hide_numeric);
// A table over a file that another view keeps open (a text frame editing
// one of its memos): it reads and writes the records through the shared
// work area, knows the fields, appends nothing and never closes the area.
// Nothing when the file does not open.
std::unique_ptr<DbTable> db_table_share(const std::string& file, long record);
// Opens and closes the table behind an existing object (db_table_open and
// reopen).
bool db_table_load(WorkAreaTable& table, const std::string& file, const std::optional<std::string>& field_list,
                   bool hide_numeric);
void db_table_close_area(WorkAreaTable& table);

}  // namespace lexmere::dbwin
