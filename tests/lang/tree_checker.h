// The independent check of syntax tree strings (tests/fixtures/lang/
// check_trees.py): one entry per word in word order, one root, every head
// an entry of the tree, no cycle.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lang::test {

// Fails the test unless every tree, with the number of words of its
// sentence, passes the script; does nothing without python3.
void expectWellFormedTrees(const std::vector<std::pair<std::string, size_t>>& trees);

}  // namespace lang::test
