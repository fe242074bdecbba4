/*
 * Classifies field type letters, finds fields by name, and keeps the table's visible field list.
 * db_table_parse_field_list turns a text such as "NUMBER,WORD-MEANING" into field_list through
 * parseNames, falling back to every field. db_table_field_list_text writes field_list back as
 * text. The remaining functions answer questions about that list.
 */
#include "dbwin/db_table.h"

#include <algorithm>
#include <cctype>

namespace lexmere::dbwin {

bool is_text_type(char type) {
  return type == 'C' || type == 'M' || type == 'V' || type == kUnicodeCharType || type == kUnicodeMemoType;
}

bool is_numeric_type(char type) { return type == 'N' || type == 'I'; }

// Compares by length, then byte by byte with toupper on unsigned char. It answers the matching
// field's stored number, not its position, and 0 when no name matches.
int DbTable::field_pos(const std::string& name) {
  for (const DbField& f : fields) {
    if (f.name.size() == name.size() &&
        std::equal(f.name.begin(), f.name.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return f.number;
  }
  return 0;
}

std::unique_ptr<DbTable> db_table_alloc() { return std::make_unique<DbTable>(); }

namespace {

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The numbers a list text names, or nothing when the text is rejected.
std::optional<std::vector<int>> parseNames(DbTable& table, const std::string& text) {
  std::vector<int> out;
  // No more than field_count() numbers are kept; further entries are silently dropped, so
  // field_list never outgrows the table.
  const size_t limit = static_cast<size_t>(table.field_count());
  auto add = [&](int n) {
    if (out.size() < limit) out.push_back(n);
  };
  int last = 0;
  size_t i = 0;
  bool range = false;  // the name being read ends a range "a-b"
  while (true) {
    // Each item must begin with a letter, so an empty text, a trailing ',' or '-', or a name
    // starting with a digit rejects the whole text.
    if (i >= text.size() || !nameStart(text[i])) return std::nullopt;
    size_t start = i;
    while (i < text.size() && nameChar(text[i])) ++i;
    int number = table.field_pos(text.substr(start, i - start));
    // An unknown name rejects the whole text rather than being skipped.
    if (number <= 0) return std::nullopt;
    if (range) {
      // From one above the last added number up to this one; nothing when
      // this one lies below that.
      for (int n = last + 1; n <= number; ++n) add(n);
      // With fields A=1 and C=3, "A-C" adds 1, then 2 and 3, and last becomes 3. A backward "C-A"
      // adds nothing and leaves last at 3.
      if (number >= last + 1) last = number;
    } else {
      add(number);
      last = number;
    }
    if (i == text.size()) return out;
    if (text[i] != ',' && text[i] != '-') return std::nullopt;
    range = text[i] == '-';
    ++i;
  }
}

}  // namespace

void db_table_parse_field_list(DbTable& table, const std::string& text, bool hide_numeric) {
  std::optional<std::vector<int>> named;
  if (!text.empty()) named = parseNames(table, text);
  // A rejected or empty result keeps neither; the list is rebuilt from all fields below.
  if (named && !named->empty()) {
    table.field_list = std::move(*named);
    return;
  }
  table.field_list.clear();
  for (const DbField& f : table.fields)
    if (!(hide_numeric && is_numeric_type(f.type))) table.field_list.push_back(f.number);
}

std::string db_table_field_list_text(const DbTable& table) {
  auto name = [&](int n) -> std::string {
    return n >= 1 && n <= table.field_count() ? table.fields[static_cast<size_t>(n - 1)].name : std::string();
  };
  const std::vector<int>& list = table.field_list;
  std::string out;
  for (size_t i = 0; i < list.size();) {
    size_t j = i;
    while (j + 1 < list.size() && list[j + 1] == list[j] + 1) ++j;
    if (!out.empty()) out += ',';
    // Only runs of three or more are joined. For the list 1,2,3,5,6 over fields A to F this gives
    // "A-C,E,F".
    if (j - i >= 2) {
      out += name(list[i]) + "-" + name(list[j]);
      i = j + 1;
    } else {
      out += name(list[i]);
      ++i;
    }
  }
  return out;
}

int db_table_field_count_visible(const DbTable& table) { return static_cast<int>(table.field_list.size()); }

bool db_table_field_listed(const DbTable& table, int field) {
  // Field 0 is always listed, even when field_list is empty.
  if (field == 0) return true;
  return std::find(table.field_list.begin(), table.field_list.end(), field) != table.field_list.end();
}

bool db_table_has_nonnumeric(const DbTable& table) {
  auto textual = [&](int n) {
    return n >= 1 && n <= table.field_count() && !is_numeric_type(table.fields[static_cast<size_t>(n - 1)].type);
  };
  // With a list, only listed fields count, and entries outside 1..field_count() count as numeric.
  if (!table.field_list.empty()) return std::any_of(table.field_list.begin(), table.field_list.end(), textual);
  for (const DbField& f : table.fields)
    if (!is_numeric_type(f.type)) return true;
  return false;
}

}  // namespace lexmere::dbwin
