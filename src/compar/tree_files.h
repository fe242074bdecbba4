// Genealogy tree files and the conversion between the genealogy tree array
// of the script level and the drawing engine's graph tree.
//
// ".tree": one line per node, ended by LF (a CR before it is ignored):
//   " %.2f" value, " name", " child" for every child of another name, then,
//   when the node has a label or a flag, "  #", the set flags of C I N S,
//   "#" when a flag is set, and " label" when the label is not empty.
//   Numbers are written and read in the C locale.
// ".lstree": a parenthesised tree with branch lengths:
//   file := "(" node { "," node } ")" followed by blanks only (no ";")
//   node := "(" node { "," node } ")" ":" length | name ":" length
//   name: up to 999 characters before ":"; length: up to 99 digits and ".".
//   Blanks, CR and LF are ignored anywhere, inside names too.
#pragma once

#include <memory>
#include <string>

#include "compar/graph_model.h"
#include "runtime/core/item.h"

namespace lexmere::compar {

// Trees nested deeper than this are refused as malformed, so that no walk
// over them can exhaust the stack.
inline constexpr int kMaxTreeDepth = 10000;

// The entries {value, name or names, label} of a ".tree" file; an empty
// array when the file cannot be read.
xb::Item graph_read_tree(const std::string& file_name);

// The ".tree" text of a graph tree, its nodes in the order of their index.
// A blank inside a name, which the format cannot hold, is written as "_".
std::string graph_write_tree(const GraphTree& tree);

// The tree of an ".lstree" file; nothing when it cannot be read or breaks
// the grammar.
std::unique_ptr<GraphTree> graph_read_lstree(const std::string& file_name);

// The graph tree of a genealogy tree array; nothing when the array is not
// one or nests deeper than kMaxTreeDepth.
std::unique_ptr<GraphTree> graph_tree_from_array(const xb::Item& entries);

// The plain-text drawing of a genealogy tree array: the lines the
// script-level "tree_to_buf" gives, each followed by a line feed.
std::string graph_tree_to_buf(const xb::Item& entries);

}  // namespace lexmere::compar
