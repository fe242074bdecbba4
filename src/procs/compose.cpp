// COMPOSE. The new table takes its structure from the source's first
// record: text and date fields become V fields (dates stored as text), an N
// field is as wide as its first value's STR() text plus one with the
// decimals that text shows, I fields 4, L fields 1, other types 6 wide.
// Text values lose their trailing blanks, so a C field's padding never ends
// up inside a joined text.
#include <cmath>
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
#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace lexmere::procs {
namespace {

// One per source field, in source order; key marks the fields named in the key list, which decide
// when consecutive records belong to the same run.
struct ComposedField {
  std::string name;
  char type = 'V';  // the source's type
  int len = 6;      // in the new table
  int dec = 0;
  bool key = false;
};

// A value as the new table keeps it: texts without trailing blanks, dates
// as text.
xb::Item kept_value(const xb::Item& v) {
  if (v.isString()) return xb::str(trim_right_blanks(v.asString()));
  if (v.isDate()) return xb::str(xb::dtoc(v.asDate()));
  return v;
}

// Key values compared as SET EXACT ON compares them.
bool same_key(const xb::Item& a, const xb::Item& b) {
  // Values of different kinds never match, and two NILs do. Dates have already become text through
  // kept_value, so they compare as strings.
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isNumeric() && b.isNumeric()) return a.asDouble() == b.asDouble();
  if (a.isLogical() && b.isLogical()) return a.asLogical() == b.asLogical();
  return a.isNil() && b.isNil();
}

// Walks the source in its order and merges each run of consecutive records with equal keys into
// one new record. Only neighbours merge, so an unsorted source can give several records for the
// same key.
class Composer {
 public:
  Composer(SourceTable& source, NewTable& table, std::vector<ComposedField> fields, std::string delimiter)
      : source_(source), table_(table), fields_(std::move(fields)), delimiter_(std::move(delimiter)) {}

  bool run(std::string* error) {
    for (bool more = source_.go_top(); more; more = source_.skip()) {
      std::vector<xb::Item> values;
      for (size_t i = 0; i < fields_.size(); ++i) values.push_back(kept_value(source_.value(static_cast<int>(i + 1))));
      // Example with keys A, A, B: the first A starts the run, the second A is merged into it, and
      // B flushes the A record and starts a new run.
      if (!run_.empty() && same_keys(values)) {
        if (!merge(values, error)) return false;
        continue;
      }
      if (!flush(error)) return false;
      run_ = std::move(values);
      // Kept only so that an overflow message can name the record where the run began.
      first_recno_ = source_.recno();
    }
    // The last run is still held after the walk and is written here.
    return flush(error);
  }

 private:
  bool same_keys(const std::vector<xb::Item>& values) const {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].key && !same_key(run_[i], values[i])) return false;
    return true;
  }

  bool merge(const std::vector<xb::Item>& values, std::string* error) {
    for (size_t i = 0; i < fields_.size(); ++i) {
      const ComposedField& f = fields_[i];
      if (f.key) continue;
      xb::Item& t = run_[i];
      const xb::Item& v = values[i];
      if (f.type == 'N' || f.type == 'I') {
        const double sum = t.asDouble() + v.asDouble();
        const std::string text = xb::strNumber(xb::Item::number(sum, f.dec), f.len, f.dec);
        const bool fits = f.type == 'I' ? std::fabs(sum) <= 2147483647.0 : text.find('*') == std::string::npos;
        if (!fits) {
          *error = "The sum in field " + f.name + " of the records from " + std::to_string(first_recno_) +
                   " on does not fit the field";
          return false;
        }
        t = f.type == 'I' ? xb::num(static_cast<int64_t>(sum)) : xb::Item::number(sum, f.len, f.dec);
      } else if (f.type == 'L') {
        t = xb::lgc(t.asLogical() || v.asLogical());
      } else if (t.isString() && v.isString()) {
        if (t.asString().empty())
          t = v;
        else if (!v.asString().empty())
          t = xb::str(t.asString() + delimiter_ + v.asString());
      }
    }
    return true;
  }

  bool flush(std::string* error) {
    // Nothing is held before the first record, so the first call from run() writes nothing.
    if (run_.empty()) return true;
    xb::rdd::WorkArea& area = table_.area();
    if (!area.append(true)) {
      *error = "cannot append a record";
      return false;
    }
    // Field positions are 1-based and follow fields_, which follows the source's field order.
    for (size_t i = 0; i < fields_.size(); ++i)
      if (!area.putValue(static_cast<int>(i + 1), run_[i])) {
        *error = "cannot write field " + fields_[i].name;
        return false;
      }
    // Clearing also marks that no run is open, so run() starts a new run with the next record.
    run_.clear();
    return true;
  }

  SourceTable& source_;
  NewTable& table_;
  std::vector<ComposedField> fields_;
  std::string delimiter_;
  std::vector<xb::Item> run_;  // the values of the run being composed
  uint32_t first_recno_ = 0;
};

// The new table's fields, from the source's first record.
std::vector<ComposedField> composed_fields(SourceTable& source) {
  std::vector<ComposedField> out;
  source.go_top();
  for (size_t i = 0; i < source.fields().size(); ++i) {
    const SourceField& f = source.fields()[i];
    ComposedField c{f.name, f.type};
    switch (f.type) {
      case 'C': case 'M': case 'V': case 'D': c.len = 6; break;
      case 'N': {
        // Example: if the first value's STR() text is "12.50", len becomes 6 and dec becomes 2. A
        // later sum needing more digits then fails in merge.
        const std::string text = xb::strNumber(source.value(static_cast<int>(i + 1)));
        c.len = static_cast<int>(text.size()) + 1;
        const size_t point = text.find('.');
        c.dec = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
        break;
      }
      case 'I': c.len = 4; break;
      case 'L': c.len = 1; break;
      default: c.len = 6; break;
    }
    out.push_back(c);
  }
  return out;
}

xb::Item structure_of(const std::vector<ComposedField>& fields) {
  xb::Item rows = xb::Item::array();
  for (const ComposedField& f : fields) {
    // C, M, V and D fields all become V fields of length 6. This matches kept_value, which turns
    // dates into text.
    const bool text = f.type == 'C' || f.type == 'M' || f.type == 'V' || f.type == 'D';
    rows.asArray()->items.push_back(xb::makeArray(
        {xb::str(f.name), xb::str(text ? "V" : std::string(1, f.type)), xb::num(f.len), xb::num(f.dec)}));
  }
  return rows;
}

}  // namespace

bool compose(const std::string& file, const std::string& target, const std::string& key_fields,
             const std::string& delimiter) {
  const std::optional<SourceAndTarget> tables = source_and_target(
      file, target, [](const std::string& given, const std::string&) { return "File " + given + " exists!"; });
  if (!tables) return false;
  const std::string& table_file = tables->source;
  const std::string& new_file = tables->target;
  // Key names are compared to field names exactly as given, and each key may mark more than one
  // field of that name.
  const std::vector<std::string> keys = field_name_list(key_fields);
  if (keys.empty()) {
    tell_user("No fields specified!");
    return false;
  }
  ExactScope exact;
  std::string error;
  std::optional<SourceTable> source = SourceTable::open(table_file, "_SYSCOMPOSE1", &error);
  if (!source) {
    tell_user("Cannot open " + table_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  std::vector<ComposedField> fields;
  // If building the fields fails, ok stays false. The key check below then reports nothing, and
  // the chained steps are skipped so the trapped error reaches the final message.
  bool ok = trapped([&] { fields = composed_fields(*source); return true; }, &error);
  for (const std::string& key : keys) {
    bool found = false;
    for (ComposedField& f : fields)
      if (f.name == key) f.key = found = true;
    if (ok && !found) {
      tell_user(key + ": Incorrect field name!");
      return false;
    }
  }
  NewTable table;
  // Each step runs only if every step before it succeeded, so a failure anywhere leaves error set
  // for the single message below.
  ok = ok && table.prepare(new_file, &error) && table.create(structure_of(fields), 0, &error) &&
       table.open("_SYSCOMPOSE2", &error);
  ok = ok && trapped([&] { return Composer(*source, table, fields, delimiter).run(&error); }, &error);
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot compose " + new_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
