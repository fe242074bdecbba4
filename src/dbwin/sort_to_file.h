// SORT_UI: the current table sorted into a file, the link marks that point
// into it rewritten through a sort map when asked.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// SORT_UI(target, renumber, rest, start, step): SORT of the current table
// by the index target + ".ntx" (made by the caller) into the target. With
// renumber the sort map is made from that index before SORT erases it,
// the marks pointing into the sorted table are rewritten by it, every work
// area is closed and the map erased. The sorted table's name, "" when the
// sort did not happen.
std::string sort_to_file(const std::string& target, bool renumber, bool rest, const xb::Item& start,
                         const xb::Item& step);

// Registers SORT_UI.
void register_sort_to_file_functions();

}  // namespace lexmere::dbwin
