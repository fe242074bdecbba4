// DECOMPOSE. The new table has the source's structure with the listed
// fields turned into V fields; the delimiter is used trimmed, as it is
// checked.
#include <algorithm>
#include <optional>
#include <vector>

#include "procs/exact_scope.h"
#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

// Counts non-overlapping occurrences, so "a;;b" with ";" gives 2. The delimiter must not be empty;
// decompose rejects an empty one before splitting.
size_t count_of(const std::string& text, const std::string& delimiter) {
  size_t n = 0;
  for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, at + delimiter.size())) ++n;
  return n;
}

// The parts of text + delimiter cut at the delimiters, each trimmed.
std::vector<std::string> parts_of(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> parts;
  // The appended delimiter lets the last part end at a delimiter too, so n delimiters give n + 1
  // parts: "a; b" with ";" gives "a" and "b", and empty text gives one empty part.
  const std::string whole = text + delimiter;
  size_t start = 0;
  for (size_t at = whole.find(delimiter); at != std::string::npos; at = whole.find(delimiter, start)) {
    parts.push_back(trim_blanks(whole.substr(start, at - start)));
    start = at + delimiter.size();
  }
  return parts;
}

xb::Item structure_of(const std::vector<SourceField>& fields, const std::vector<bool>& listed) {
  xb::Item rows = xb::Item::array();
  for (size_t i = 0; i < fields.size(); ++i) {
    const SourceField& f = fields[i];
    // Listed fields become V fields with length 6 and 0 decimals; the others keep their type,
    // length and decimals, in the same order, so field positions match in both tables.
    rows.asArray()->items.push_back(listed[i] ? xb::makeArray({xb::str(f.name), xb::str("V"), xb::num(6), xb::num(0)})
                                              : xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)),
                                                               xb::num(f.len), xb::num(f.dec)}));
  }
  return rows;
}

// Each source record yields one new record more than the most delimiters in any of its listed
// fields. Record k takes part k of each listed field, or "" when that field has fewer parts, and
// repeats the unlisted values: "a;b;c" beside "x" gives a/x, b/"", c/"". The first failed append
// or write stops it with *error set.
bool split_records(SourceTable& source, NewTable& table, const std::vector<bool>& listed, const std::string& delimiter,
                   bool report, std::string* error) {
  const size_t count = listed.size();
  for (bool more = source.go_top(); more; more = source.skip()) {
    std::vector<xb::Item> values;
    std::vector<std::vector<std::string>> parts(count);
    size_t most = 0;
    // first_count holds the first listed field's delimiter count; any other listed field with a
    // different count sets differ, which only affects the message below.
    std::optional<size_t> first_count;
    bool differ = false;
    for (size_t i = 0; i < count; ++i) {
      values.push_back(source.value(static_cast<int>(i + 1)));
      if (!listed[i]) continue;
      // A non-string value is treated as empty text, giving no delimiters and one empty part.
      const std::string text = values[i].isString() ? values[i].asString() : std::string();
      const size_t n = count_of(text, delimiter);
      if (first_count && *first_count != n) differ = true;
      first_count = first_count.value_or(n);
      most = std::max(most, n);
      parts[i] = parts_of(text, delimiter);
    }
    if (differ && report) tell_user("Non-matching number of delimiters in record " + std::to_string(source.recno()));
    xb::rdd::WorkArea& area = table.area();
    // k runs to most inclusive; with no listed fields most stays 0, so each record is copied once.
    for (size_t k = 0; k <= most; ++k) {
      if (!area.append(true)) {
        *error = "cannot append a record";
        return false;
      }
      for (size_t i = 0; i < count; ++i) {
        const xb::Item v = !listed[i] ? values[i] : xb::str(k < parts[i].size() ? parts[i][k] : std::string());
        if (!area.putValue(static_cast<int>(i + 1), v)) {
          *error = "cannot write field " + source.fields()[i].name;
          return false;
        }
      }
    }
  }
  return true;
}

// Which of the fields the list names; false, told to the user, when a name
// is no field or names one that holds no text.
bool listed_fields(const std::vector<SourceField>& fields, const std::string& field_list, std::vector<bool>& listed) {
  // Stops at the first bad name, leaving later names unchecked; a name listed twice sets the same
  // flag again.
  listed.assign(fields.size(), false);
  for (const std::string& name : field_name_list(field_list)) {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const SourceField& f) { return f.name == name; });
    if (it == fields.end()) {
      tell_user(name + ": Incorrect field name!");
      return false;
    }
    if (it->type != 'C' && it->type != 'M' && it->type != 'V') {
      tell_user("Not a character field!");
      return false;
    }
    listed[static_cast<size_t>(it - fields.begin())] = true;
  }
  return true;
}

}  // namespace

// Answers true when the table cannot be found or opened, leaving those errors to decompose, and
// false only for a bad name or a non-text field, which listed_fields has already told the user.
bool decompose_fields_valid(const std::string& file, const std::string& field_list) {
  const std::optional<std::string> table_file =
      file.empty() ? std::nullopt : find_source_file(without_extension(file) + ".dbf");
  if (!table_file) return true;
  std::string error;
  std::optional<SourceTable> source = SourceTable::open(*table_file, "_SYSDECOMPOSE1", &error);
  if (!source) return true;
  std::vector<bool> listed;
  return listed_fields(source->fields(), field_list, listed);
}

bool decompose(const std::string& file, const std::string& target, const std::string& field_list,
               const std::string& delimiter, bool report) {
  const std::optional<SourceAndTarget> tables = source_and_target(
      file, target, [](const std::string&, const std::string& new_file) { return new_file + ": File exists!"; });
  if (!tables) return false;
  const std::string& table_file = tables->source;
  const std::string& new_file = tables->target;
  ExactScope exact;
  std::string error;
  std::optional<SourceTable> source = SourceTable::open(table_file, "_SYSDECOMPOSE1", &error);
  if (!source) {
    tell_user("Cannot open " + table_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const std::vector<SourceField>& fields = source->fields();
  std::vector<bool> listed;
  if (!listed_fields(fields, field_list, listed)) return false;
  // The delimiter is trimmed before use, so " ; " cuts at ";" and a delimiter of blanks only is
  // rejected.
  const std::string cut_at = trim_blanks(delimiter);
  if (cut_at.empty()) {
    tell_user("No delimiter specified!");
    return false;
  }
  NewTable table;
  // Each step runs only after the previous one succeeded, and the first failure leaves its text in
  // error; commit is reached only once every record is written.
  bool ok = table.prepare(new_file, &error) && table.create(structure_of(fields, listed), 0, &error) &&
            table.open("_SYSDECOMPOSE2", &error);
  ok = ok && trapped([&] { return split_records(*source, table, listed, cut_at, report, &error); }, &error);
  // Any failure, from preparing the table to committing it, ends in this one message naming
  // new_file, with error appended when set.
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot decompose into " + new_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
