// CALC_MAX_LEN: how wide the memo and variable-length fields of a table
// really are, for the exports that must declare a width for them (a TEXT(n)
// column, a C field of a plain DBF).
#pragma once

#include <vector>

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::procs {

// One number per field: for each memo (M, 0x1C) and variable (V) field the
// length of its longest value, at most cap; 0 for the other fields. The
// scan stops once every such field has reached cap; the area is left at its
// first record.
std::vector<int> longest_values(xb::rdd::WorkArea& area, int cap);

void register_field_length_functions();  // CALC_MAX_LEN

}  // namespace lexmere::procs
