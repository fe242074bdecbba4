/*
 * Presents a hash value as a one-record table. Each entry becomes a field whose alias is the key,
 * and whose value is read and written through the hash held in source_hash. db_table_from_array
 * builds the field list. HashTable answers record, area and navigation calls with fixed values and
 * maps field numbers 1..n to hash positions 0..n-1.
 */
#include "dbwin/hash_table.h"

#include <cstdio>
#include <cstdlib>

#include "dbwin/script_calls.h"
#include "shell/item_text.h"

namespace lexmere::dbwin {

namespace {

class HashTable final : public DbTable {
 public:
  bool has_var_file() override { return false; }
  bool can_move_records(long, long) override { return false; }
  // The table has a single record and never reaches end of file.
  bool eof() override { return false; }
  void close_table(bool) override {
    fields.clear();
    field_list.clear();
    hints.clear();
  }
  // Selecting the area only resets record_count to 1.
  void select_area() override { record_count = 1; }
  void save_area() override {}
  void restore_area() override {}
  void refresh_counts() override {}
  long rec_no() override { return 1; }

  std::string field_alias_part(int field, bool, bool) override {
    xb::HashObj* h = hash();
    return h && valid(field) ? shell::item_text(h->keyAt(static_cast<size_t>(field - 1))) : std::string();
  }
  xb::Item field_get_short(int field) override {
    xb::HashObj* h = hash();
    return h && valid(field) ? h->valueAt(static_cast<size_t>(field - 1)) : xb::Item();
  }
  std::optional<std::string> field_get_edit(int field, char&) override {
    xb::HashObj* h = hash();
    if (!h || !valid(field)) return std::nullopt;
    return edit_text(h->valueAt(static_cast<size_t>(field - 1)));
  }
  int field_pos(const std::string& name) override {
    // A name is F followed by a number, in either case: "F0003" and "f3" both give 3. Anything
    // shorter, or a number that is not a valid field, gives 0.
    if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return 0;
    int n = static_cast<int>(std::strtol(name.c_str() + 1, nullptr, 10));
    return valid(n) ? n : 0;
  }
  bool field_put(long, int field, const std::string& text) override {
    xb::HashObj* h = hash();
    if (!h || !valid(field)) return false;
    // The value is stored as a string whatever its type was, and is counted as a change.
    h->valueAt(static_cast<size_t>(field - 1)) = xb::str(text);
    ++change_count;
    return true;
  }

 private:
  xb::HashObj* hash() const { return source_hash.asHash(); }
  bool valid(int field) const {
    xb::HashObj* h = hash();
    // The field is checked against both the field list and the hash's current size, so a hash that
    // shrank after the table was built yields no field.
    return h && field >= 1 && field <= field_count() && static_cast<size_t>(field) <= h->size();
  }
};

}  // namespace

std::unique_ptr<DbTable> db_table_from_array(const xb::Item& hash) {
  auto t = std::make_unique<HashTable>();
  t->source_hash = hash;
  if (xb::HashObj* h = hash.asHash()) {
    for (size_t i = 0; i < h->size(); ++i) {
      DbField f;
      char name[32];
      // Entry i gets a zero-padded name: i = 0 gives "F0001".
      std::snprintf(name, sizeof name, "F%04zu", i + 1);
      f.name = name;
      f.number = static_cast<int>(i + 1);
      f.type = h->valueAt(i).typeLetter();
      // Character values get a length of 255.
      if (f.type == 'C') f.length = 255;
      f.alias = shell::item_text(h->keyAt(i));
      t->field_list.push_back(f.number);
      t->fields.push_back(std::move(f));
    }
  }
  t->record_count = 1;
  t->current_record = 1;
  return t;
}

}  // namespace lexmere::dbwin
