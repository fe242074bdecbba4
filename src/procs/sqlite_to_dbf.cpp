// SQLITE2DBF: one table of a SQLite database as a new table. Column
// declarations map to field types through a fixed type map; each value is
// converted to its field's type by its storage class. The database is
// opened read-only and never created; table and column names are quoted as
// identifiers in every statement made here (the user's WHERE text goes in
// as typed).
//
// Type map (the declared type's name upper-cased, up to "("):
// | declared | field | length | decimals                     |
// |----------|-------|--------|------------------------------|
// | INT      | I     | 4      | 0                            |
// | INTEGER  | I     | 4      | 0                            |
// | SMALLINT | I     | 4      | 0                            |
// | BIGINT   | I     | 4      | 0                            |
// | NUMERIC  | N     | 6      | the number after "," or 0    |
// | CHAR     | C     | n of CHAR(n), else 6 | 0              |
// | VARCHAR  | M     | 4      | 0                            |
// | TEXT     | M     | 4      | 0                            |
// | any other, or none | M | 4 | 0 (the value's text)         |
//
// SQLite holds any value in any column (CHAR(5) may hold ten characters,
// NUMERIC(10,2) any number), so before the table is made the rows are read
// once and each field is widened to its values: a C field to its longest
// text (beyond kCharLimit it becomes a memo field), an N field to its
// widest number and the decimals its values need. A binary integer (I)
// field is 4 bytes wide, the only width other readers of DBF files take:
// a column with a value beyond 32 bits becomes an N field as wide as its
// widest value, which holds every digit. Only these sizes are kept, never
// the rows: the
// rows are read again to be written. A value that still cannot be stored (a
// text that is no number in a number field, a fraction in an integer field,
// a number too wide for any N field or with digits too small for its most
// decimals, an infinite number) is left empty, counted and told, and the
// import answers false.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "procs/fixed_decimals.h"
#include "procs/import_functions.h"
#include "procs/new_table.h"
#include "procs/sql_statements.h"
#include "procs/sqlite_database.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "procs/utf8_values.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"
#include "shell/registered_call.h"

namespace lexmere::procs {
namespace {

constexpr size_t kNameLength = 10;
// The widest C field made; longer texts go to a memo field. Other readers
// of DBF files hold a character field to 254 bytes.
constexpr size_t kCharLimit = 254;
// The widest N field the driver makes, and the most decimals a value is
// given.
constexpr int kNumberLimit = 32;
constexpr int kMostDecimals = 15;

struct FieldType {
  char type;
  int length;
};

FieldType mapped_type(const std::string& key) {
  static const struct {
    const char* name;
    FieldType field;
  } kMap[] = {
      {"INT", {'I', 4}},     {"INTEGER", {'I', 4}}, {"SMALLINT", {'I', 4}}, {"BIGINT", {'I', 4}},
      {"NUMERIC", {'N', 6}}, {"CHAR", {'C', 6}},    {"VARCHAR", {'M', 4}},  {"TEXT", {'M', 4}},
  };
  for (const auto& entry : kMap)
    if (key == entry.name) return entry.field;
  return {'M', 4};
}

std::string upper_trimmed(std::string_view s) { return xb::upperAscii(xb::trimSpaces(s)); }

struct Column {
  std::string name;  // the full name in the database
  std::string field;  // the field's name (at most 10 characters)
  FieldType type;
  int decimals = 0;
};

Column column_of(const std::string& name, const std::string& declared) {
  Column c{name, name, mapped_type(upper_trimmed(declared.substr(0, declared.find('(')))), 0};
  const size_t open = declared.find('(');
  if (c.type.type == 'C' && open != std::string::npos) {
    const long n = std::strtol(declared.c_str() + open + 1, nullptr, 10);
    if (n > 0) c.type.length = static_cast<int>(n);
  }
  const size_t comma = declared.find(',');
  if (c.type.type == 'N' && comma != std::string::npos)
    c.decimals = static_cast<int>(std::clamp(std::strtol(declared.c_str() + comma + 1, nullptr, 10), 0L, 30L));
  // NUMERIC(p, s): p digits, as wide as the driver allows.
  if (c.type.type == 'N' && open != std::string::npos) {
    const long p = std::strtol(declared.c_str() + open + 1, nullptr, 10);
    if (p > 0) c.type.length = static_cast<int>(std::min<long>(p, kNumberLimit));
  }
  if (c.type.type == 'N' && c.decimals > 0) c.type.length = std::max(c.type.length, c.decimals + 2);
  return c;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  return upper_trimmed(a) == upper_trimmed(b);
}

// Names longer than a field name holds are cut; a cut name that another
// field has already becomes its first nine characters and a digit (two
// digits after nine such), so no two fields share a name.
void make_field_names(std::vector<Column>& columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    c.field = upper_trimmed(c.name).substr(0, kNameLength);
    auto taken = [&](const std::string& name) {
      for (size_t j = 0; j < i; ++j)
        if (equal_nocase(columns[j].field, name)) return true;
      return false;
    };
    for (int n = 1; taken(c.field); ++n) {
      const std::string digits = std::to_string(n);
      c.field = upper_trimmed(c.name).substr(0, kNameLength - digits.size()) + digits;
    }
  }
}

std::vector<Column> read_columns(const std::shared_ptr<SqliteDatabase>& db, const std::string& table, bool numeric) {
  std::vector<Column> columns;
  std::string error;
  std::shared_ptr<SqliteStatement> st =
      SqliteStatement::prepare(db, "PRAGMA table_info(" + sql_name(table) + ")", &error);
  if (!st) return columns;
  while (st->step() == SQLITE_ROW) columns.push_back(column_of(st->column_text(1), st->column_text(2)));
  make_field_names(columns);

  // Integer columns as N fields as wide as their widest value (at least 1).
  std::string sql;
  for (const Column& c : columns) {
    if (!numeric || c.type.type != 'I') continue;
    sql += std::string(sql.empty() ? "SELECT" : ",") + " MIN(" + sql_name(c.name) + "), MAX(" +
           sql_name(c.name) + ")";
  }
  if (sql.empty()) return columns;
  st = SqliteStatement::prepare(db, sql + " FROM " + sql_name(table), &error);
  const bool row = st && st->step() == SQLITE_ROW;
  int k = 0;
  for (Column& c : columns) {
    if (c.type.type != 'I') continue;
    size_t width = 1;
    if (row) width = std::max({width, st->column_text(k).size(), st->column_text(k + 1).size()});
    k += 2;
    c.type = {'N', static_cast<int>(width)};
  }
  return columns;
}

// A text as a number when the whole of it (blanks around aside) is one.
std::optional<double> number_in(std::string_view text) {
  const std::string trimmed(xb::trimSpaces(text));
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// The number a value of a number field stands for; nothing for a text that
// is no number, or an infinite one (1e999 is stored as infinity).
std::optional<double> number_of(const SqliteStatement& st, int column, int storage) {
  if (storage == SQLITE_INTEGER) return static_cast<double>(st.column_int(column));
  if (storage == SQLITE_FLOAT) {
    const double d = st.column_double(column);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  return number_in(st.column_view(column));
}

// Whether a whole number fits a binary integer field of 4 bytes.
bool fits_32_bits(double n) { return n >= -2147483648.0 && n < 2147483648.0; }

// What the values of one column need of their field.
struct ColumnNeeds {
  size_t text_length = 0;  // the longest value as internal text
  int whole = 0;           // the widest whole part of a number, sign included
  int decimals = 0;        // the most decimals a number needs
  bool beyond_32_bits = false;  // a number too large for an I field
};

// Reads every row the import will take and widens each field to what its
// values need.
bool fit_to_values(SqliteStatement& rows, std::vector<Column>& columns, std::string* error,
                   const std::shared_ptr<SqliteDatabase>& db) {
  std::vector<ColumnNeeds> needs(columns.size());
  std::string converted;
  int rc;
  while ((rc = rows.step()) == SQLITE_ROW) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const int column = static_cast<int>(i);
      const int storage = rows.column_type(column);
      if (storage == SQLITE_NULL) continue;
      ColumnNeeds& need = needs[i];
      switch (columns[i].type.type) {
        case 'C':
          if (storage == SQLITE_TEXT) {
            converted.clear();
            utf8_value_to_lxm(rows.column_view(column), converted);
            need.text_length = std::max(need.text_length, converted.size());
          } else {
            need.text_length = std::max(need.text_length, rows.column_text(column).size());
          }
          break;
        case 'N':
        case 'I':
          // A number no field can keep widens nothing: it is left out when
          // the rows are written.
          if (const std::optional<double> d = number_of(rows, column, storage)) {
            const FixedDecimals fixed(*d);
            if (fixed.keeps(kMostDecimals)) {
              // A whole number stored as one is measured by its own digits,
              // which a double may not hold.
              const int whole = storage == SQLITE_INTEGER
                                    ? static_cast<int>(std::to_string(rows.column_int(column)).size())
                                    : fixed.whole_width();
              need.whole = std::max(need.whole, whole);
              need.decimals = std::max(need.decimals, fixed.needed());
              if (!fits_32_bits(*d)) need.beyond_32_bits = true;
            }
          }
          break;
        default:
          break;
      }
    }
  }
  if (rc != SQLITE_DONE) {
    *error = db->last_error();
    return false;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    const ColumnNeeds& need = needs[i];
    if (c.type.type == 'C' && need.text_length > static_cast<size_t>(c.type.length)) {
      if (need.text_length <= kCharLimit) c.type.length = static_cast<int>(need.text_length);
      else c.type = {'M', 4};
    } else if (c.type.type == 'N') {
      const int decimals = std::min(std::max(c.decimals, need.decimals), kNumberLimit - 2);
      const int width = need.whole + (decimals > 0 ? decimals + 1 : 0);
      c.decimals = decimals;
      c.type.length = std::min(kNumberLimit, std::max({c.type.length, width, decimals > 0 ? decimals + 2 : 1}));
    } else if (c.type.type == 'I' && need.beyond_32_bits && need.whole <= kNumberLimit) {
      c.type = {'N', need.whole};
    }
  }
  return true;
}

xb::Item structure_of(const std::vector<Column>& columns) {
  xb::Item rows = xb::Item::array();
  for (const Column& c : columns) {
    xb::Item row = xb::makeArray({xb::str(c.field), xb::str(std::string(1, c.type.type)), xb::num(c.type.length),
                                  xb::num(c.decimals)});
    if (c.name.size() > kNameLength || !equal_nocase(c.field, c.name)) {
      row.asArray()->items.push_back(xb::num(0));
      row.asArray()->items.push_back(xb::str(c.name));
    }
    rows.asArray()->items.push_back(row);
  }
  return rows;
}

// The memo block size of the new table: the smallest power of two not below
// the database's size in gigabytes, within 8 ... 32,768.
int memo_block_size(const std::string& database) {
  struct stat st;
  const double gigabytes = ::stat(database.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1 << 30) : 0;
  int block = 1;
  while (block < gigabytes && block < 32768) block *= 2;
  return std::clamp(block, 8, 32768);
}

// Values that do not fit their fields: counted, and the first remembered.
struct Misfits {
  long count = 0;
  uint32_t record = 0;
  std::string column;
};

class RowWriter {
 public:
  RowWriter(xb::rdd::WorkArea& area, const std::vector<Column>& columns) : area_(area), columns_(columns) {}

  bool write(const SqliteStatement& st, Misfits& misfits) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      const int column = static_cast<int>(i);
      const int storage = st.column_type(column);
      if (storage == SQLITE_NULL) continue;
      xb::Item value;
      if (!value_for(columns_[i], st, column, storage, &value)) {
        if (misfits.count++ == 0) {
          misfits.record = area_.recNo();
          misfits.column = columns_[i].name;
        }
        continue;
      }
      if (!area_.putValue(column + 1, value)) return false;
    }
    return true;
  }

 private:
  // The value for the field, false when it does not fit.
  static bool value_for(const Column& c, const SqliteStatement& st, int column, int storage, xb::Item* value) {
    switch (c.type.type) {
      case 'I': {
        int64_t n = 0;
        if (storage == SQLITE_INTEGER) {
          n = st.column_int(column);
        } else {
          const std::optional<double> d = number_of(st, column, storage);
          if (!d || *d != std::trunc(*d) || !(std::fabs(*d) < 9.2e18)) return false;
          n = static_cast<int64_t>(*d);
        }
        const int bits = 8 * c.type.length - 1;
        if (bits < 63 && (n >= (int64_t{1} << bits) || n < -(int64_t{1} << bits))) return false;
        *value = xb::num(n);
        return true;
      }
      case 'N': {
        // A whole number stored as one goes in exactly, past a double's digits.
        if (storage == SQLITE_INTEGER) {
          const int64_t n = st.column_int(column);
          const size_t width = std::to_string(n).size() + (c.decimals > 0 ? static_cast<size_t>(c.decimals) + 1 : 0);
          if (width > static_cast<size_t>(c.type.length)) return false;
          *value = xb::Item::integer(n, c.type.length);
          return true;
        }
        const std::optional<double> d = number_of(st, column, storage);
        if (!d) return false;
        const FixedDecimals fixed(*d);
        if (!fixed.keeps(c.decimals) || fixed.width(c.decimals) > c.type.length) return false;
        *value = xb::Item::number(*d, c.type.length, c.decimals);
        return true;
      }
      default: {
        std::string text = storage == SQLITE_TEXT ? utf8_value_to_lxm(st.column_view(column)) : st.column_text(column);
        if (c.type.type == 'C' && text.size() > static_cast<size_t>(c.type.length)) return false;
        *value = xb::str(std::move(text));
        return true;
      }
    }
  }

  xb::rdd::WorkArea& area_;
  const std::vector<Column>& columns_;
};

std::string alias_for(const std::string& target) {
  if (std::optional<xb::Item> alias = shell::call_registered("LXDB_MAKE_ALIAS", {xb::str(target)}))
    if (alias->isString() && !alias->str().empty()) return alias->asString();
  return "_SYSSQLITE2DBF";
}

class HardCommitOff {
 public:
  HardCommitOff() : previous_(xb::sets().hardCommit) { xb::sets().hardCommit = false; }
  ~HardCommitOff() { xb::sets().hardCommit = previous_; }

 private:
  bool previous_;
};

}  // namespace

xb::Item sqlite_table_structure(const std::shared_ptr<SqliteDatabase>& db, const std::string& table, bool numeric) {
  const std::vector<Column> columns = read_columns(db, table, numeric);
  if (columns.empty()) return {};
  return structure_of(columns);
}

bool sqlite_to_dbf(const Sqlite2DbfArgs& args) {
  if (args.database.empty()) return false;
  std::string error;
  const std::string path = xb::rdd::findExisting(xb::rdd::normalisePath(args.database));
  std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(path.empty() ? args.database : path, false, false, &error);
  if (!db) {
    tell_user(error);
    return false;
  }
  auto fail = [&](const std::string& why) {
    tell_user("SQLITE2DBF: " + why);
    return false;
  };
  if (args.target.empty()) return fail("no target table");
  std::vector<Column> columns = read_columns(db, args.table, args.numeric);
  if (columns.empty()) return fail("no table " + args.table + " in " + args.database);
  const std::string quoted_table = sql_name(args.table);
  if (args.progress.init.isBlock()) {
    std::shared_ptr<SqliteStatement> count = SqliteStatement::prepare(db, "SELECT COUNT(*) FROM " + quoted_table, &error);
    args.progress.start(count && count->step() == SQLITE_ROW ? static_cast<uint32_t>(count->column_int(0)) : 0);
  }
  std::string sql = "SELECT * FROM " + quoted_table;
  if (!args.where.empty()) sql += " WHERE " + args.where;
  std::shared_ptr<SqliteStatement> scan = SqliteStatement::prepare(db, sql, &error);
  if (!scan || !fit_to_values(*scan, columns, &error, db)) return fail(error);
  scan.reset();
  std::shared_ptr<SqliteStatement> select = SqliteStatement::prepare(db, sql, &error);
  if (!select) return fail(error);

  NewTable table;
  if (!table.prepare(args.target, &error)) return fail(error);
  if (const std::string clash =
          xb::rdd::targetClash(path, xb::rdd::FileKind::File, table.target(), xb::rdd::FileKind::Table);
      !clash.empty())
    return fail(clash);
  Misfits misfits;
  const bool ok = table.create(structure_of(columns), memo_block_size(path), &error) &&
                  trapped(
                      [&] {
                        HardCommitOff hard_commit_off;
                        if (!table.open(alias_for(table.target()), &error)) return false;
                        RowWriter writer(table.area(), columns);
                        int rc;
                        while ((rc = select->step()) == SQLITE_ROW) {
                          if (!table.area().append(true) || !writer.write(*select, misfits)) return false;
                          args.progress.advance(table.area().recNo());
                        }
                        if (rc != SQLITE_DONE) {
                          error = db->last_error();
                          return false;
                        }
                        return table.area().goTop();
                      },
                      &error) &&
                  table.commit(&error);
  if (!ok) return fail(error.empty() ? "Cannot write " + table.target() : error);
  if (misfits.count > 0) {
    tell_user(std::to_string(misfits.count) + " value(s) did not fit their fields and were left empty; the first: record " +
              std::to_string(misfits.record) + ", column " + misfits.column);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
