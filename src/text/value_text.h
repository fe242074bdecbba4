// Values as text and text as values, the way scripts exchange them with
// tables and dialogs (TOSTRING, TOTYPE).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::text {

// type: the dialect's type letter, or '\0' for the value's own type.
//   C V M  strings as they are          N  the number without leading blanks
//   D      the date in the date format  L  "Y" or "N"
//   U      ""                           O  the class name
//   A      "{" items through to_text, separated by "," "}"
//   B H P  their expression text (HB_VALTOEXP)
// Any other type gives the value itself.
xb::Item to_text(const xb::Item& value, char type = '\0');
// The value converted to a type: itself when it has it already; D, N and I
// from text; L true for "T", "Y", ".T." and ".Y." in any case; C, M and V
// through to_text; other types NIL.
xb::Item to_type(const xb::Item& value, char type);

}  // namespace lexmere::text
