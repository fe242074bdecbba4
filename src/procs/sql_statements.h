// The statements of the SQL script for PostgreSQL and SQLite: the CREATE
// TABLE statement with the type map below, one INSERT per record, and the
// values as literals. Names are written between double quotes with every
// double quote inside doubled; the table is named after the source file's
// stem in its own case, the columns after the fields in lower case.
//
// | field type                    | column type    |
// |-------------------------------|----------------|
// | V (variable text), M (memo)   | varchar        |
// | C, length n                   | char(n)        |
// | N, length n, decimals d       | numeric(n, d)  |
// | L                             | boolean        |
// | D                             | date           |
// | I, length 2 / 8 / other       | smallint / bigint / integer |
// | any other                     | (no type word) |
//
// Dates are written as the plain literal 'yyyy-mm-dd' (PostgreSQL reads it
// into a date column; SQLite rejects the typed form DATE '...'), the empty
// date as NULL; logicals TRUE and FALSE; numbers in their shortest form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "procs/export_values.h"
#include "procs/source_table.h"
#include "runtime/core/item.h"

namespace lexmere::procs {

// "words", with its double quotes.
std::string sql_name(std::string_view name);
std::string sql_column_name(std::string_view field_name);  // lower case, quoted
std::string sql_column_type(const SourceField& field);     // "" for no type word

// CREATE TABLE "T" (LF, a line per field, ");" LF.
std::string sql_create_statement(const std::string& table, const std::vector<SourceField>& fields);
// INSERT INTO "T" ("a","b") VALUES ( -- the part every INSERT shares.
std::string sql_insert_head(const std::string& table, const std::vector<SourceField>& fields);
// One value as an SQL literal.
std::string sql_literal(const xb::Item& value, const TextOptions& options);

}  // namespace lexmere::procs
