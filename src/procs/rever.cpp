// REVER. A column name already taken is varied until it is free: a last
// digit 1 ... 8 is raised by one, otherwise "1" is appended, and a name
// past 10 characters becomes its first 9 and "1". Names are cut to 10
// characters before they are compared, as the table keeps them, and a name
// whose variants come round again gets no column: nothing is created.
#include <cctype>
#include <optional>
#include <set>
#include <vector>

#include "db/table_use.h"
#include "procs/exact_scope.h"
#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

// The DBF format allows 2,046 fields, the first of which holds the names.
constexpr uint32_t kMostColumns = 2045;
// Column names are cut to this length before they are compared, and next_variant keeps its result
// within it.
constexpr size_t kNameLength = 10;

// Worked examples: "NAME" becomes "NAME1", "NAME8" becomes "NAME9", and "NAME9" becomes "NAME91".
// For "ABCDEFGHIJ", "1" is appended, and at 11 characters the result becomes "ABCDEFGHI1".
std::string next_variant(const std::string& name) {
  std::string v = name;
  const char last = v.empty() ? '\0' : v.back();
  if (last >= '1' && last <= '8')
    ++v.back();
  else
    v += '1';
  // From "ABCDEFGHI1" the chain runs up to "ABCDEFGHI9", then to "ABCDEFGHI91", which is cut back
  // to "ABCDEFGHI1". This cycle is why free_name tracks the names it has tried.
  if (v.size() > kNameLength) v = v.substr(0, 9) + "1";
  return v;
}

// A free name for the column; nothing when every variant is taken.
std::optional<std::string> free_name(std::string name, const std::set<std::string>& used) {
  name = name.substr(0, kNameLength);
  std::set<std::string> tried;
  while (used.count(name)) {
    // A name met a second time means the variants have come round without reaching a free one, so
    // the caller gets nothing.
    if (!tried.insert(name).second) return std::nullopt;
    name = next_variant(name);
  }
  return name;
}

}  // namespace

// ASCII letters are upper-cased, each ASCII digit becomes "_" and the digit, and any other byte
// becomes "_". For example, "ab1 c" gives "AB_1_C". Building stops once more than 9 characters are
// made, so a digit added at 9 can give 11, which free_name cuts to 10.
std::string field_name_from(const std::string& text) {
  std::string name;
  for (unsigned char c : text) {
    if (name.size() > 9) break;
    if (c < 0x80 && std::isalpha(c))
      name += static_cast<char>(std::toupper(c));
    else if (c < 0x80 && std::isdigit(c))
      name += std::string("_") + static_cast<char>(c);
    else
      name += '_';
  }
  return name;
}

bool rever(const std::string& source_name, const std::string& target, const Progress& progress) {
  const std::optional<std::string> source_file = source_name.empty() ? std::nullopt : find_source_file(source_name);
  if (!source_file) {
    tell_user("File " + source_name + " doesn't exist!");
    return false;
  }
  if (target.empty()) {
    tell_user("Cannot write " + target + ": no file at all!");
    return false;
  }
  if (const std::string clash = xb::rdd::targetClash(*source_file, xb::rdd::FileKind::Table,
                                                     db::table_file_name(target), xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  ExactScope exact;
  std::string error;
  std::optional<SourceTable> source = SourceTable::open(*source_file, "_SYSREVER1", &error);
  if (!source) {
    tell_user("Cannot open " + *source_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const std::vector<SourceField>& fields = source->fields();
  if (fields.empty()) {
    tell_user(*source_file + " has no fields!");
    return false;
  }
  // The columns: one per record up to the format's limit.
  xb::Item structure = xb::Item::array();
  // Column 1 keeps the source's first field name and later holds the names of the remaining
  // fields, one per row.
  structure.asArray()->items.push_back(xb::makeArray({xb::str(fields[0].name), xb::str("V"), xb::num(6), xb::num(0)}));
  // This seed stops a record's column from taking the first column's name.
  std::set<std::string> used = {fields[0].name.substr(0, kNameLength)};
  std::vector<uint32_t> records;
  uint32_t left_out = 0;
  int unnamed = 0;
  bool ok = trapped(
      [&] {
        for (bool more = source->go_top(); more; more = source->skip()) {
          // Records past the limit are still walked, only so the closing message can say how many
          // were left out.
          if (records.size() >= kMostColumns) {
            ++left_out;
            continue;
          }
          std::string name = field_name_from(trim_blanks(value_text(source->value(1))));
          // Records with an empty first value get "__1", "__2" and so on, numbered in record order
          // across the whole pass.
          if (name.empty()) name = "__" + std::to_string(++unnamed);
          const std::optional<std::string> free = free_name(name, used);
          if (!free) {
            error = "No free field name for " + name;
            return false;
          }
          used.insert(*free);
          structure.asArray()->items.push_back(xb::makeArray({xb::str(*free), xb::str("V"), xb::num(6), xb::num(0)}));
          // The record number lets the second pass return to this record when it fills the column
          // just added.
          records.push_back(source->recno());
        }
        return true;
      },
      &error);
  NewTable table;
  // Each step runs only if every step before it succeeded.
  ok = ok && table.prepare(target, &error) && table.create(structure, 0, &error) && table.open("_SYSREVER2", &error);
  ok = ok && trapped(
                 [&] {
                   xb::rdd::WorkArea& area = table.area();
                   // Row f stands for source field f+1. Field 1 supplied the column names, so the
                   // rows start at field 2.
                   for (size_t f = 1; f < fields.size(); ++f)
                     if (!area.append(true) || !area.putValue(1, xb::str(fields[f].name))) return false;
                   progress.start(kMostColumns + 1);
                   for (size_t column = 0; column < records.size(); ++column) {
                     // A logical false from the progress stops the filling. The columns written so
                     // far are still committed below.
                     const xb::Item go_on = progress.advance(records[column]);
                     if (go_on.isLogical() && !go_on.asLogical()) break;
                     if (!source->go_to(records[column])) return false;
                     for (size_t f = 1; f < fields.size(); ++f) {
                       if (!area.goTo(static_cast<uint32_t>(f))) return false;
                       // The offset is column + 2 because column 1 holds the field names, and
                       // every value is stored as its text.
                       if (!area.putValue(static_cast<int>(column + 2), xb::str(value_text(source->value(static_cast<int>(f + 1))))))
                         return false;
                     }
                   }
                   return true;
                 },
                 &error);
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot transpose into " + target + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  // This is reported after a successful commit, so a transposed table exists even when records
  // were dropped.
  if (left_out)
    tell_user("Only the first 2045 records could be transposed: " + std::to_string(left_out) + " records were left out.");
  return true;
}

}  // namespace lexmere::procs
