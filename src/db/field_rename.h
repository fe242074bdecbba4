// LXFIELDSETNAME: renames a field of the current table in its header.
#pragma once

#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::db {

// The field (number or name) gets the new name (trimmed, upper case, at
// most 10 bytes) in its descriptor; its display alias moves with it. The
// table is closed for the change (saving its record number), the header is
// read again from the file so that nothing written at the close is lost,
// and the table is opened again in the same area. An empty name, one
// that another field bears or one with characters a field name cannot
// have ("A B") is refused with an argument error. false when
// no table is open, the field does not exist or the header cannot be
// written.
bool lx_field_set_name(const xb::Item& field, std::string_view newName);

}  // namespace lexmere::db
