// Tests of filled fields of the current record, used in conditions:
// FILLED, FILLEDONLY, FILLEDFIELDS and EXCLUSIVE. A field is filled when
// its value is not empty as EMPTY() sees it (blank text, 0, the empty date,
// .F.).
#pragma once

namespace lexmere::db {

void register_filled_field_functions();

}  // namespace lexmere::db
