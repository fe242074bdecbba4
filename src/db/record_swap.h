// LXRECORDSWAP: two records of the current table exchange their contents.
#pragma once

#include <cstdint>

namespace lexmere::db {

// Both records are locked first, then read and written field by field
// (memo and V values are written anew); record a is current afterwards
// and the locks are released. false, with nothing changed, when a record
// is outside the table or cannot be locked.
bool lx_record_swap(int64_t a, int64_t b);

void register_record_swap_functions();

}  // namespace lexmere::db
