// Fields named the way script-level functions take them: by number or by
// name.
#pragma once

#include <string>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// The 1-based position of a field given by number or by name (trimmed, any
// case, as FIELDPOS finds it); 0 when the area has no such field.
int field_position(xb::rdd::WorkArea& area, const xb::Item& field);
// FIELDPOS of a name in the area.
int field_position_of_name(xb::rdd::WorkArea& area, std::string_view name);
// The field's descriptor at a valid position.
const xb::rdd::FieldDesc& field_at(xb::rdd::WorkArea& area, int pos);

}  // namespace lexmere::db
