// The forms of a table structure that scripts pass around.
//
// FIELD_STRUCT_ROW: {name, type letter, length, decimals, position, alias};
// readers use the first four items. Type letters: C N D L M I V, 0x1A
// (Unicode character), 0x1C (Unicode memo).
//
// FIELD_LIST_STRING: items separated by ":", each a name, a type letter and
// a length separated by ","; the length may be written as width "_"
// decimals; an empty item ends the list ("NAME,C,20:PRICE,N,10_2:").
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// LXDBSTRUCT's rows for a table: the position is the field's number, the
// alias its LXFIELDALIAS (the area must be the current one).
xb::Item structure_rows(xb::rdd::WorkArea& area);

// The FIELD_LIST_STRING of an array of rows (each item ended by ":").
std::string field_list_string(const xb::Item& rows);
// The rows {name, type, length, decimals} of a FIELD_LIST_STRING.
xb::Item structure_rows_of(std::string_view fieldList);

// Registers LXDBSTRUCT(table or nothing).
void register_structure_text_functions();

}  // namespace lexmere::db
