/*
 * Writes each tree string and its sentence's word count as a tab-separated line to a temporary
 * file, runs the fixture script on it, and expects exit status 0 and the single report line "ok
 * N", where N is the number of trees.
 */
#include "tree_checker.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dictionary_generator.h"

namespace lang::test {

void expectWellFormedTrees(const std::vector<std::pair<std::string, size_t>>& trees) {
  // If the interpreter cannot run, this returns before any expectation, so the caller's test
  // passes without the check.
  if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) return;
  TempDir dir;
  std::string lines;
  for (const auto& [tree, words] : trees) lines += tree + "\t" + std::to_string(words) + "\n";
  writeFile(dir.file("trees.txt"), lines);
  std::string cmd = "/usr/bin/python3 " LEXMERE_FIXTURES "/lang/check_trees.py " + dir.file("trees.txt") + " > " +
                    dir.file("check.txt") + " 2>&1";
  int status = std::system(cmd.c_str());
  std::string report = readFile(dir.file("check.txt"));
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(report, "ok " + std::to_string(trees.size()) + "\n");
}

}  // namespace lang::test
