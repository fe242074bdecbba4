// The field reads through which the views draw and edit the current
// record, and the switch that lets them go on drawing what was read before
// while a long operation has the work areas in use (DBFALLOW).
//
// The display cache has 128 buckets of at most 32 entries each, oldest
// first; an entry is keyed by table, record number and field number, and
// the bucket of (record, field) is (record x 63 + field) mod 128 + 1. While
// reads are allowed every read goes to the table and refreshes the entry;
// while they are not, the entry's value (or nothing) is the answer. The edit
// cache keeps, per field number, the last whole value read for editing with
// the table and record it came from.
#pragma once

#include <cstddef>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

constexpr int kDisplayBuckets = 128;
constexpr size_t kBucketEntries = 32;
constexpr size_t kDisplayBytes = 2048;

// The bucket (1-based) of a record and field.
int display_bucket(long record, long field);

// LXFIELDGETSHORT: the display value of a field (number or name) of the
// current record.
xb::Item lx_field_get_short(const xb::Item& field);
// FIELDGETSHORT: the field's value; at most its first 2,048 bytes for
// 'C', 'M' and 'V' fields.
xb::Item field_get_short(long field);
// LXFIELDGETEDIT: the whole value for editing; with reads off only what was
// read from the same table and record, else NIL.
xb::Item lx_field_get_edit(long field);

bool reads_allowed();
void set_reads_allowed(bool allowed);

void register_display_read_functions();

}  // namespace lexmere::dbwin
