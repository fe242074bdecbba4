// Field ranges as users type them: comma-separated items, each a field
// number, a field name, GETFIELD(n) or LXFIELDGET(n), or two such items
// joined by "-" (a range, ascending only). Upper-cased first; numbers
// outside 1 .. the field count are dropped, duplicates kept.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/rdd/workarea.h"

namespace lexmere::compar {

// The field numbers of the range in the order written; with all an empty
// text means every field.
std::vector<int> fieldRange(xb::rdd::WorkArea& a, std::string_view text, bool all = false);

}  // namespace lexmere::compar
