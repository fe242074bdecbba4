/*
 * Turns source fields and values into SQL text: each name passes through quoted() with double
 * quotes, column names are lowered first, each field type picks a column type word or none, and
 * each value becomes a quoted text, number, TRUE/FALSE or NULL literal.
 */
#include "procs/sql_statements.h"

namespace lexmere::procs {

std::string sql_name(std::string_view name) { return quoted(name, '"'); }

std::string sql_column_name(std::string_view field_name) {
  std::string lower(field_name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return sql_name(lower);
}

std::string sql_column_type(const SourceField& field) {
  switch (field.type) {
    case 'V':
    case 'M': return "varchar";
    case 'C': return "char(" + std::to_string(field.len) + ")";
    case 'N': return "numeric(" + std::to_string(field.len) + ", " + std::to_string(field.dec) + ")";
    case 'L': return "boolean";
    case 'D': return "date";
    case 'I':
      // The width picks the integer type: length 2 gives smallint, 8 bigint, and 4 or any other
      // length integer.
      if (field.len == 2) return "smallint";
      if (field.len == 8) return "bigint";
      return "integer";
    default: return {};
  }
}

std::string sql_create_statement(const std::string& table, const std::vector<SourceField>& fields) {
  std::string s = "CREATE TABLE " + sql_name(table) + " (\n";
  for (size_t i = 0; i < fields.size(); ++i) {
    s += "  " + sql_column_name(fields[i].name);
    std::string type = sql_column_type(fields[i]);
    if (!type.empty()) s += " " + type;
    // Commas go between fields and none follows the last, so the line before ");" ends without
    // one.
    if (i + 1 < fields.size()) s += ", ";
    s += "\n";
  }
  s += ");\n";
  return s;
}

std::string sql_insert_head(const std::string& table, const std::vector<SourceField>& fields) {
  std::string s = "INSERT INTO " + sql_name(table) + " (";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) s += ",";
    s += sql_column_name(fields[i].name);
  }
  s += ") VALUES (";
  return s;
}

std::string sql_literal(const xb::Item& value, const TextOptions& options) {
  switch (value.type()) {
    case xb::Type::String: return quoted(utf8_value(value.str(), options), '\'');
    case xb::Type::Numeric: return number_text(value);
    case xb::Type::Logical: return value.asLogical() ? "TRUE" : "FALSE";
    case xb::Type::Date: {
      // Quoted text, not the typed literal DATE 'yyyy-mm-dd': SQLite refuses
      // that form, and PostgreSQL takes the text into a date column alike.
      std::string d = iso_date(value.asDate());
      // Empty text from iso_date is written as NULL rather than ''.
      return d.empty() ? "NULL" : "'" + d + "'";
    }
    // Any other item type has no literal here and becomes NULL.
    default: return "NULL";
  }
}

}  // namespace lexmere::procs
