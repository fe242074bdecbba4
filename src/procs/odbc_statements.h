// What ODBCCOPY hands the driver: the connection string and the statements,
// in UTF-16 throughout. Names are written between backquotes with every
// backquote inside doubled; no statement ends with ";".
//
// Connection string (values holding ";" or a leading "{" are put between
// braces; a driver name or target holding "}" or a double quote cannot be
// written safely and is refused):
//   DRIVER={driver};DSN='';[FIRSTROWHASNAMES=1;]READONLY=FALSE;
//   CREATE_DB="target";DBQ=target
// The FIRSTROWHASNAMES attribute is given to the Excel drivers only. The
// SQLite drivers take their file from an attribute of their own, so for a
// driver whose name contains "SQLite" (any case) ";Database=target" follows.
//
// | field type      | column type                                        |
// |-----------------|----------------------------------------------------|
// | C               | TEXT(n), n the field's length                      |
// | V, M            | TEXT(n), n the longest value (at most 255 for Excel,|
// |                 | 1,000,000 otherwise); the structure length when all |
// |                 | values are empty                                   |
// | N, I            | NUMBER                                             |
// | L               | LOGICAL                                            |
// | D               | DATETIME                                           |
// | any other       | (no type word)                                     |
//
// Values: text through DESTYLE on request, trailing blanks removed, NUL
// bytes as blanks, apostrophes doubled, between apostrophes; numbers in
// their shortest form; logicals 1 and 0; dates 'yyyy-mm-dd' or null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "procs/export_values.h"
#include "procs/source_table.h"
#include "runtime/core/item.h"

namespace lexmere::procs {

// A driver whose name contains "Excel".
bool is_excel_driver(std::u16string_view driver);
// A driver whose name contains "SQLite" in any case.
bool is_sqlite_driver(std::u16string_view driver);

// The file an Excel driver writes ends in ".xls" (any case): the target
// gets that extension when it has another. Other drivers' targets stay.
std::string odbc_target_name(std::u16string_view driver, std::string_view target);

// The connection string; nothing with the reason in *error when the driver
// name or the target cannot be written into it safely. driver is UTF-16,
// target a UTF-8 path.
std::optional<std::u16string> odbc_connection_string(std::u16string_view driver, std::string_view target,
                                                     std::string* error);

// text_lengths: the declared length of each field's TEXT column (from the
// field or measured); ignored for fields of other types.
std::u16string odbc_create_statement(std::string_view table, const std::vector<SourceField>& fields,
                                      const std::vector<int>& text_lengths);
std::u16string odbc_insert_head(std::string_view table, const std::vector<SourceField>& fields);
std::u16string odbc_literal(const xb::Item& value, bool remove_tags);

std::u16string utf16_of(std::string_view utf8);

}  // namespace lexmere::procs
