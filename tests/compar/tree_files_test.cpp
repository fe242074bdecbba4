// Tree files: ".tree" round trips, ".lstree" grammar, tree arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "child_deadline.h"
#include "compar/graph_layout.h"
#include "compar/tree_files.h"
#include "graph_test_trees.h"

namespace lexmere::compar {
namespace {

using test::inner;
using test::leaf;
using test::TempFolder;

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, double> leaf_values(const GraphTree& tree) {
  std::map<std::string, double> values;
  for (const auto& n : tree.nodes) {
    if (n->edges.empty()) values[n->name] = n->value;
  }
  return values;
}

TEST(TreeFile, FixtureRoundTripsByteForByte) {
  const std::string fixture = std::string(LEXMERE_FIXTURES) + "/compar/germanic.tree";
  xb::Item entries = graph_read_tree(fixture);
  ASSERT_EQ(entries.arrayLen(), 7u);
  auto tree = graph_tree_from_array(entries);
  ASSERT_TRUE(tree);
  EXPECT_EQ(graph_write_tree(*tree), read_file(fixture));
  EXPECT_EQ(tree->root->label, "Proto-Germanic");
  EXPECT_TRUE(tree->root->show_dating);
}

TEST(TreeFile, LineWithFlagsAndSeveralNames) {
  TempFolder dir;
  write_file(dir.file("a.tree"), "   -1.23 ABC DEF  #S# ABC+DEF\r\n 2.00 ABC\n 2.00 DEF  #N#\n");
  xb::Item entries = graph_read_tree(dir.file("a.tree"));
  ASSERT_EQ(entries.arrayLen(), 3u);
  std::span<xb::Item> first = entries.elements()[0].elements();
  EXPECT_DOUBLE_EQ(first[0].asDouble(), -1.23);
  ASSERT_TRUE(first[1].isArray());
  EXPECT_EQ(first[1].elements()[0].asString(), "ABC");
  EXPECT_EQ(first[1].elements()[1].asString(), "DEF");
  EXPECT_EQ(first[2].asString(), "S# ABC+DEF");
  EXPECT_EQ(entries.elements()[1].elements()[1].asString(), "ABC");
  EXPECT_EQ(entries.elements()[1].elements()[2].asString(), "");

  auto tree = graph_tree_from_array(entries);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->root->show_dating);
  EXPECT_EQ(tree->root->label, "ABC+DEF");
  EXPECT_EQ(tree->root->name, "ABC");
  ASSERT_EQ(tree->root->edges.size(), 2u);
  EXPECT_TRUE(tree->root->edges[1]->child->no_label);
  // Written again: the node without label or flags has no "#".
  EXPECT_EQ(graph_write_tree(*tree), " -1.23 ABC DEF  #S# ABC+DEF\n 2.00 ABC\n 2.00 DEF  #N#\n");
}

// A balanced tree of 2^18 leaves as a .tree file: each member is found
// among the nodes of its own name (it was once looked for among all the
// nodes made before it, which took hours for a file of this size). Run in
// a child with a bound, so a search that never ends fails the test.
TEST(TreeFile, LargeFileFindsEveryMember) {
  constexpr int kDepth = 18;
  constexpr int kLeaves = 1 << kDepth;
  TempFolder dir;
  std::string text;
  auto name = [](int leaf) { return "L" + std::to_string(leaf); };
  // Inner nodes level by level from the root, named after their leftmost
  // leaf, each naming its right half; then the leaves.
  for (int level = 0; level < kDepth; ++level) {
    const int span = kLeaves >> level;
    char value[16];
    std::snprintf(value, sizeof value, " %.2f ", level * 0.05);
    for (int first = 0; first < kLeaves; first += span) text += value + name(first) + " " + name(first + span / 2) + "\n";
  }
  for (int leaf = 0; leaf < kLeaves; ++leaf) text += " 1.95 " + name(leaf) + "  # leaf\n";
  write_file(dir.file("big.tree"), text);
  const lxtest::ChildEnd end = lxtest::run_in_child(
      [&] {
        auto tree = graph_tree_from_array(graph_read_tree(dir.file("big.tree")));
        if (!tree || tree->nodes.size() != 2u * kLeaves - 1) return false;
        size_t edges = 0;
        for (const auto& n : tree->nodes) edges += n->edges.size();
        return edges == 2u * kLeaves - 2 && tree->root->name == "L0" && tree->root->edges.size() == 2;
      },
      120);
  EXPECT_TRUE(end.in_time && end.exit_code == 0) << lxtest::describe(end);
}

TEST(TreeFile, LongLineStaysOneEntryAndMissingFileIsEmpty) {
  TempFolder dir;
  std::string names;
  for (int i = 0; names.size() < 5000; ++i) names += " N" + std::to_string(i);
  write_file(dir.file("long.tree"), " 1.00" + names + "  # label\n");
  xb::Item entries = graph_read_tree(dir.file("long.tree"));
  ASSERT_EQ(entries.arrayLen(), 1u);
  EXPECT_EQ(entries.elements()[0].elements()[2].asString(), "label");
  EXPECT_EQ(graph_read_tree(dir.file("missing.tree")).arrayLen(), 0u);
}

TEST(TreeArray, ChildLookupAndRoot) {
  // The member name is taken by the newest node of that name with a later
  // value; failing that by the earliest childless node of the name.
  auto tree = graph_tree_from_array(xb::Item::array(
      {inner(1.5, {"A", "B"}, "", 87), leaf(1.2, "A", "early A"), leaf(1.0, "B", "B"), leaf(1.9, "A", "late A")}));
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->root->edges.size(), 2u);
  EXPECT_EQ(tree->root->edges[0]->child->label, "late A");
  // B (1.0) is earlier than the entry: the childless B is taken and raised.
  EXPECT_EQ(tree->root->edges[1]->child->label, "B");
  EXPECT_DOUBLE_EQ(tree->root->edges[1]->child->value, 1.5);
  EXPECT_EQ(tree->root->label, "A");  // first member's name when no label
  EXPECT_EQ(tree->root->extra, 87);
  EXPECT_EQ(tree->root->index, 1);

  // Entry 1 a leaf: the first node made is the root.
  auto leafy = graph_tree_from_array(xb::Item::array({leaf(1.0, "X"), leaf(1.0, "Y")}));
  EXPECT_EQ(leafy->root->name, "Y");
  EXPECT_FALSE(graph_tree_from_array(xb::Item::string("no array")));
}

TEST(TreeArray, NestingDeeperThanTheLimitIsRefused) {
  auto chain = [](int depth) {
    std::vector<xb::Item> rows;
    for (int i = 0; i < depth - 1; ++i) rows.push_back(inner(1.0 + i * 1e-5, {"X"}));
    rows.push_back(leaf(2.0, "X"));
    return xb::Item::array(std::move(rows));
  };
  auto ok = graph_tree_from_array(chain(100));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->nodes.size(), 100u);
  EXPECT_FALSE(graph_tree_from_array(chain(kMaxTreeDepth + 1)));
}

TEST(Lstree, GrammarCases) {
  TempFolder dir;
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {"(A:0.1,B:0.2)", true},
      {"(A:0.1,B:0.2);", false},
      {"(A:0.1,B:0.2)  \r\n ", true},
      {"((A:1,B:1):2,C:3)", true},
      {"( Al pha:1 ,\r\nB:2)", true},
      {"(A:1,B)", false},
      {"(A:1,B:)", false},
      {"(A:-1,B:1)", false},
      {"(A:1e3,B:1)", false},
      {"(A:1,B:1", false},
      {"A:1,B:1", false},
      {"((A:1,B:1),C:3)", false},
      {"(" + std::string(999, 'n') + ":1)", true},
      {"(" + std::string(1000, 'n') + ":1)", false},
      {"(A:" + std::string(99, '1') + ")", true},
      {"(A:" + std::string(100, '1') + ")", false},
      {"", false},
  };
  for (const auto& c : cases) {
    write_file(dir.file("t.lstree"), c.text);
    auto tree = graph_read_lstree(dir.file("t.lstree"));
    EXPECT_EQ(static_cast<bool>(tree), c.accepted) << c.text.substr(0, 40);
  }
  EXPECT_FALSE(graph_read_lstree(dir.file("missing.lstree")));
}

TEST(Lstree, ValuesAccumulateFromTheRoot) {
  TempFolder dir;
  write_file(dir.file("a.lstree"), "((A:1,B:1.5):2,C:3)");
  auto tree = graph_read_lstree(dir.file("a.lstree"));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->root, tree->nodes.back().get());
  EXPECT_DOUBLE_EQ(tree->root->value, 0);
  EXPECT_TRUE(tree->root->no_label);
  EXPECT_EQ(tree->root->name, " ");
  std::map<std::string, double> want{{"A", 3}, {"B", 3.5}, {"C", 3}};
  EXPECT_EQ(leaf_values(*tree), want);
  GraphNode* group = tree->root->edges[0]->child;
  EXPECT_DOUBLE_EQ(group->value, 2);
  EXPECT_TRUE(group->no_label);
  // Index: characters read when the node was complete.
  EXPECT_EQ(tree->nodes.front()->name, "A");
  EXPECT_EQ(tree->nodes.front()->index, 5);

  write_file(dir.file("b.lstree"), "(A:0.1,B:0.2)");
  auto two = graph_read_lstree(dir.file("b.lstree"));
  std::map<std::string, double> want2{{"A", 0.1}, {"B", 0.2}};
  EXPECT_EQ(leaf_values(*two), want2);
}

TEST(Lstree, DeepNestingIsRefusedWithoutACrash) {
  TempFolder dir;
  const int depth = 100000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += '(';
  text += "A:1";
  for (int i = 0; i < depth - 1; ++i) text += "):1";
  text += ')';
  write_file(dir.file("deep.lstree"), text);
  EXPECT_FALSE(graph_read_lstree(dir.file("deep.lstree")));
}

// An independent reader of the same text: R's phylogenetics package gives
// each leaf its depth from the root.
TEST(Lstree, AgreesWithAnIndependentReader) {
  if (std::system("Rscript -e 'library(ape)' >/dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript with ape not installed";
  TempFolder dir;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(1, 999);
  // A random 200-leaf tree: join neighbouring subtrees until one is left.
  std::vector<std::string> parts;
  for (int i = 0; i < 200; ++i) parts.push_back("L" + std::to_string(i));
  while (parts.size() > 2) {
    size_t i = static_cast<size_t>(random() % (parts.size() - 1));
    std::string joined = "(" + parts[i] + ":" + std::to_string(length(random) / 1000.0).substr(0, 5) + "," + parts[i + 1] +
                         ":" + std::to_string(length(random) / 1000.0).substr(0, 5) + ")";
    parts[i] = joined;
    parts.erase(parts.begin() + static_cast<long>(i) + 1);
  }
  std::string text = "(" + parts[0] + ":0.5," + parts[1] + ":0.25)";
  write_file(dir.file("t.lstree"), text);
  write_file(dir.file("t.nwk"), text + ";\n");
  auto tree = graph_read_lstree(dir.file("t.lstree"));
  ASSERT_TRUE(tree);
  std::string script = "library(ape); t <- read.tree('" + dir.file("t.nwk") +
                       "'); d <- node.depth.edgelength(t); n <- length(t$tip.label); "
                       "for (i in 1:n) cat(t$tip.label[i], sprintf('%.6f', d[i]), '\\n')";
  write_file(dir.file("depth.R"), script);
  ASSERT_EQ(std::system(("Rscript " + dir.file("depth.R") + " > " + dir.file("out.txt") + " 2>/dev/null").c_str()), 0);
  std::map<std::string, double> ours = leaf_values(*tree);
  std::istringstream in(read_file(dir.file("out.txt")));
  std::string name;
  double depth;
  int seen = 0;
  while (in >> name >> depth) {
    ASSERT_TRUE(ours.count(name)) << name;
    EXPECT_NEAR(ours[name], depth, 1e-6) << name;
    ++seen;
  }
  EXPECT_EQ(seen, 200);
}

}  // namespace
}  // namespace lexmere::compar
