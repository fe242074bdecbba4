// Field reads and typed writes of the current work area by field number or
// name: LXFIELDGET, GETFIELD, FIELDNO, ANY, LXFIELDPUT, LXFIELDPUTCAST,
// LXFIELDTYPE, LXFIELDPOS, NUMGET and STRINGGET. GETFIELD() without an
// argument, FIELDNO() and ANY() answer the field that REPLACE is working on
// (replaced_field.h).
#pragma once

#include "runtime/core/item.h"

namespace lexmere::db {

// LXFIELDGET: the value of a field of the current area; NIL for no field.
xb::Item lx_field_get(const xb::Item& field);
// LXFIELDPUTCAST's conversion of a value to a field type:
//   - a value of the field's type, text into a text type (C, M, V, the
//     Unicode types), a number into a number type (N, F, I): unchanged;
//   - text into a number type: its numeric value (VAL);
//   - anything into a text type: TOSTRING of it;
//   - into L: whether the value is not empty;
//   - text into D: the date it spells as YYYYMMDD;
//   - anything else: 0 for a number type, the empty date for D, NIL.
xb::Item cast_to_field_type(const xb::Item& value, char fieldType);
// LXFIELDPUTCAST: puts the converted value; false for no such field or
// when the put fails.
bool lx_field_put_cast(const xb::Item& field, const xb::Item& value);

void register_field_access_functions();

}  // namespace lexmere::db
