// The command "Genealogy": a tree built from an existing family matrix
// (or from a pair matrix of two families) and drawn in a tree box.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::compar {

// LXMTREE: the form and the command.
void lxmtree();
// The command after the form: the name of the family (its matrix is
// "<name>calc.dbf"), lower-cased, without extension.
void genealogy_of(const std::string& name);

// DRAW_TREE: the tree in a tree box owned by the active window.
void draw_tree(const xb::Item& tree, const std::string& title);

// Registers LXMTREE and DRAW_TREE.
void registerGenealogyCommandFunctions();

}  // namespace lexmere::compar
