// The plain-text drawing of a genealogy tree array: one pair of lines per
// century from the oldest split to the latest value, the members of each
// split written under the leaf order and joined by box-drawing characters
// (0xCD double horizontal, 0xBA double vertical).
#pragma once

#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar {

// TREE_TO_BUF: the lines of the drawing.
std::vector<std::string> tree_to_buf(const xb::Item& tree);

// The leaf order line: "-99 " and the leaves, each followed by a blank, in
// the order the splits nest them.
std::string tree_leaf_line(const xb::Item& tree);

// Registers TREE_TO_BUF.
void registerTreeTextFunctions();

}  // namespace lexmere::compar
