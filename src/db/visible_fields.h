// The per-area visible field lists of the comparative computations: while
// they are switched on (GLOTTO_ACTIVATE), LXUSE gives each table it opens in
// work areas 1 to 17 the list of fields that the table's field_list
// metadata names, as GLOTTORANGE picks them; V_FCOUNT, V_FIELDNAME and
// V_FIELDTYPE then count and name fields through that list.
#pragma once

namespace lexmere::db {

// Builds the list of area n when the lists are on (nothing when the
// metadata or range functions are not there).
void visible_fields_build(int area);
// Drops the list of area n (its table closed).
void visible_fields_clear(int area);

// Registers GLOTTO_ACTIVATE, V_FCOUNT, V_FIELDNAME and V_FIELDTYPE.
void register_visible_field_functions();

}  // namespace lexmere::db
