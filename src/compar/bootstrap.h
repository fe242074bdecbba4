// Bootstrap support of a genealogy: the wordlist is resampled meaning by
// meaning N times, each resample gets its own matrix and tree, and every
// split of the real tree is given the share of resampled trees that hold
// exactly its group of leaves.
//
// A leaf grouping is {leaf list text, count, entry index}: the sorted
// leaves below a split, each followed by "," ("DEU,ENG,"), how many
// resampled trees have that group, and the split's position (1-based) in
// the tree array.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::compar {

// TREE_LEAFGROUPS: the groupings of every split of a tree array.
xb::Item tree_leafgroups(const xb::Item& tree);

// BOOTSTRAP_ITERATION: one resample of the wordlist over a list of n
// meanings; adds 1 to the count of each grouping found again. False when
// its matrix could not be computed.
bool bootstrap_iteration(const std::string& wordlist, int n, xb::Item& groupings, int iteration, bool keep);

// The whole resampling: N iterations, then each split of the tree gets
// its percentage (ROUND(count × 100 / N, 0)) as fourth slot.
void bootstrap_tree(const std::string& wordlist, xb::Item& tree, int iterations);

// Registers TREE_LEAFGROUPS, BRANCH_LEAVES, ATREE2STRING, COPY_FROM,
// BOOTSTRAP_ITERATION and SET_RANDOM.
void registerBootstrapFunctions();

}  // namespace lexmere::compar
