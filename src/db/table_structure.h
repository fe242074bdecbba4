// The forms in which callers describe the structure of a new table
// (LXDBCREATE):
//   - parallel arrays of names, types, lengths and decimals (entries with a
//     NIL name are skipped);
//   - a field list text: items separated by ":", each a name, a type letter
//     and a length separated by ","; a length written as the width, "_" and
//     the decimals gives the decimals; an empty item ends the list
//     ("NAME,C,20:PRICE,N,10_2:");
//   - an array of rows {name, type, length, decimals, position, alias}, of
//     which the first four are read and the sixth, when present, is the
//     field's alias.
// A type is the first letter of its text (letters in upper case).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/dbf_header.h"
#include "runtime/core/item.h"

namespace lexmere::db {

struct Structure {
  std::vector<FieldDef> fields;
  // {field name, alias} of the rows that carry an alias.
  std::vector<std::pair<std::string, xb::Item>> aliases;
};

// The structure-description table: FIELD_NAME C 10, FIELD_TYPE C 1,
// FIELD_LEN N 4, FIELD_DEC N 3.
std::vector<FieldDef> default_structure();

std::vector<FieldDef> parse_field_list(std::string_view text);

// From the arguments of LXDBCREATE: args[1] the fields (a field list text,
// an array of rows, or with five or more arguments the array of names),
// args[2..4] the parallel arrays of types, lengths and decimals. NIL fields
// give the default structure. false with the reason in *why when an
// argument has the wrong form.
bool structure_from_args(std::span<const xb::Item> args, Structure& out, std::string* why);

}  // namespace lexmere::db
