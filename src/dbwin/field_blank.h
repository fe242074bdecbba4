// The empty value of a field type, as a blanked record holds it.
#pragma once

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// C, M, V and the Unicode text types ""; N, I, F 0; D the empty date;
// L false; NIL for any other type.
xb::Item blank_value(char type);

}  // namespace lexmere::dbwin
