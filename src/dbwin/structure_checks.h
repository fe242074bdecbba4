// The structure table of a database as an editor sees it: one row per
// field (FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_DEC, FIELD_OLD, alias),
// its visible fields and status-line hints, and the checks that test and
// store every cell edit at once. Each check stores the normalised value
// itself, counts one change when the text differs from the stored one,
// and answers whether the edit is accepted; a refusal shows its message
// (caption "Error") and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/field_name_rules.h"
#include "dbwin/db_table.h"

namespace lexmere::dbwin {

// The largest length of a character field and of a record: the header's
// 16-bit sizes.
constexpr long kMaxCharLength = 65535;
constexpr long kMaxRecordLength = 65535;

// The visible fields and hints of the structure table (mode 18) and of
// the print-options table (mode 10).
void structure_table_setup(DbTable& table);
void print_options_table_setup(DbTable& table);

using db::field_name_fault;

bool structure_check_name(DbTable& t, const std::string& text);
bool structure_check_type(DbTable& t, const std::string& text);
bool structure_check_length(DbTable& t, const std::string& text);
bool structure_check_decimals(DbTable& t, const std::string& text);
// Field 6 (alias): stored unchanged.
bool structure_check_alias(DbTable& t, const std::string& text);
// The check of a structure table's field; false for a refused edit.
bool structure_check_field(DbTable& t, int field, const std::string& text);

// A typed number: signed, a negative one counts as 0; text that is no
// number counts as 0.
long typed_count(const std::string& text);

// The whole table: the row that fails (it becomes current) and the field
// to go to, or nothing when every row passes.
struct StructureFault {
  long record = 0;
  int field = 1;
};
std::optional<StructureFault> structure_validate(DbTable& t);

}  // namespace lexmere::dbwin
