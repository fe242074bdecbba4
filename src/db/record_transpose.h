// LXDBTRANSPOSE: records become fields. The n records first..last (n at
// most the field count F) are turned so that, from record `first` on, F
// records hold in field i (i = 1..n) what field j (the record's place, 1..F)
// of the former record i held; F - n blank records are inserted before
// `first` for it (record_rewrite.h). Fields above n keep what they held.
// Values are converted to the type of the field they land in as
// LXFIELDPUTCAST converts them.
#pragma once

#include <cstdint>

namespace lexmere::db {

// false when the records are more than the fields or outside the table,
// when the insertion is refused, or when a record cannot be locked.
bool lx_db_transpose(int64_t first, int64_t last);

void register_record_transpose_functions();

}  // namespace lexmere::db
