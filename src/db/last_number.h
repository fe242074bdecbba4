// The memory of the last number: the value of the field NUMBER (or the
// record number) of the current record, remembered when a table is left
// so that the next one can continue from it.
#pragma once

namespace lexmere::db {

// LASTNUMSAVE: when a table is open and saving is allowed, remembers the
// current record's NUMBER field (type N or I, not at end of file), else
// the record number.
void last_num_save();

// Registers LASTNUMSAVE, LASTNUMGET, LASTNUMSET and ALLOW_LASTNUMSAVE.
void register_last_number_functions();

}  // namespace lexmere::db
