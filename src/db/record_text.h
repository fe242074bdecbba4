// Whole records as text and as arrays: LXRECORDGET (and its name RECORD)
// and LXRECORDSTRUCT.
#pragma once

#include "runtime/core/item.h"

namespace lexmere::db {

// LXRECORDGET(record, selection, table, transform): one record as text.
//   - table: a table opened for the call (table_visit.h) instead of the
//     current one;
//   - record: a number (or a text holding one) above 0 is the record to
//     read; only a number puts each field's name before its value;
//   - selection: a field name picks that field; a field range
//     (field_range.h) naming fields picks those, in that order; a block
//     picks the fields for which it answers .T. given name and type; any
//     other non-NIL value separates the values (default one blank);
//   - transform: a block each value's text passes through.
// Every picked field gives its trimmed name and a blank (names on), its
// value as text (TOSTRING with the field's type) and the separator; the
// text is trimmed at its end. One field picked by name with names off
// gives that field's value itself. The current record stays current.
xb::Item lx_record_get(const xb::Item& record, const xb::Item& selection, const xb::Item& table,
                       const xb::Item& transform);

// Registers LXRECORDGET, RECORD and LXRECORDSTRUCT.
void register_record_text_functions();

}  // namespace lexmere::db
