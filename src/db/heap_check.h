// LXMRDD_CHECK_VAR: the consistency check of a table's heap. Every value
// of a variable field must own its slot (var_heap.h); two references
// whose heap ranges overlap are a sign of damage. The check reads the
// table and heap files directly and changes nothing.
//
// The range of a value: from the reference's offset, the value's bytes for
// a short value (the reference's length); for a long value (length 0) its
// real extent, the 4-byte prefix and the value (prefix - 5 bytes), read
// from the heap. A long value whose prefix lies outside the heap or cannot
// be right is taken as its 4 prefix bytes.
#pragma once

#include <string>
#include <vector>

namespace lexmere::db {

// One message per overlap found, the last found first:
//   "Record %d field offset %td points to var offset 0x%x where record %d
//    field offset %d data is stored"
// (the record and field offset of the value met later in record order,
// the heap offset of its reference, and the record and field offset of
// the value it overlaps). A short value of a new-format heap that holds
// its own slot's trailer was cut by a shorter value written over it while
// the record named the old length:
//   "Record %d field offset %d: the value at var offset 0x%x was
//    overwritten in place by a shorter one"
// A value that runs past the heap's end (a heap cut short, by another
// program or a lost tail) was lost with it:
//   "Record %d field offset %d: the value at var offset 0x%x lies past
//    the end of the heap"
// A table that cannot be opened or read gives the
// single message "Could not open %s", a heap that cannot be opened
// "Cannot open %s". A table without variable fields gives no message and
// its heap is not opened.
std::vector<std::string> lxmrdd_find_var_overlaps(const std::string& table, const std::string& heap);

// Registers LXMRDD_CHECK_VAR.
void register_heap_check_functions();

}  // namespace lexmere::db
