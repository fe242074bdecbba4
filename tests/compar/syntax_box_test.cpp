// The syntax box without its window: the syntax tree string read into a
// graph tree (well-formed and malformed strings), and the readings stepped
// through against a stand-in parser registered as SYNTAX.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "compar/graph_layout.h"
#include "compar/syntax_box.h"
#include "compar_test_env.h"
#include "runtime/core/registry.h"

namespace lexmere::compar::test {
namespace {

// The stand-in parser: reading n of the sentence is readings[n - 1], ""
// past the end. Every call is kept.
struct ParserCall {
  std::string sentence;
  int reading;
  bool quiet;
  int seconds, readings;
};
std::vector<std::string> g_readings;
std::vector<ParserCall> g_calls;

xb::Item fakeSyntax(xb::Args& a) {
  g_calls.push_back({std::string(a.strAt(0)), int(a.numAt(1)), a[2].asLogical(), int(a.numAt(3)), int(a.numAt(4))});
  size_t n = size_t(a.numAt(1));
  return xb::Item::string(n >= 1 && n <= g_readings.size() ? g_readings[n - 1] : "");
}

class SyntaxBoxTest : public ComparTest {
 protected:
  void SetUp() override {
    ComparTest::SetUp();
    if (const xb::Function* f = xb::Registry::global().find("SYNTAX")) saved_ = *f;
    xb::Registry::global().add("SYNTAX", fakeSyntax);
    g_readings = {"{PRED.} one 1.1|", "{PRED.} two 1.1|", "{PRED.} three 1.1|"};
    g_calls.clear();
    set_syntbox_opener([this](std::unique_ptr<SyntaxBox> box) { opened_.push_back(std::move(box)); });
  }
  void TearDown() override {
    set_syntbox_opener({});
    if (saved_ && saved_->fn) xb::Registry::global().add("SYNTAX", saved_->fn, saved_->flags);
    ComparTest::TearDown();
  }
  std::optional<xb::Function> saved_;
  std::vector<std::unique_ptr<SyntaxBox>> opened_;
};

// Every node has at most one parent and the root none; walking down from
// the root ends; the layout runs.
void expectFiniteTree(GraphTree& tree, const std::string& text) {
  std::map<const GraphNode*, int> parents;
  for (auto& n : tree.nodes)
    for (auto& e : n->edges) ++parents[e->child];
  for (auto& [node, count] : parents) EXPECT_EQ(count, 1) << text;
  std::set<const GraphNode*> seen;
  std::vector<const GraphNode*> pending{tree.root};
  while (!pending.empty()) {
    const GraphNode* n = pending.back();
    pending.pop_back();
    if (!n) continue;
    ASSERT_TRUE(seen.insert(n).second) << "reached twice in " << text;
    for (auto& e : n->edges) pending.push_back(e->child);
  }
  auto view = graph_view_new(&tree, "syntax");
  graph_calc_coordinates(*view);
}

TEST_F(SyntaxBoxTest, EntriesBecomeLabelledNodesJoinedToTheirHeads) {
  auto tree = syntbox_parse_tree("{PRED.} form 1.1|[1.1]{subj}>word 2.1|");
  ASSERT_EQ(tree->nodes.size(), 2u);
  ASSERT_EQ(tree->root, tree->nodes[0].get());
  EXPECT_EQ(tree->root->label, "1.1: form");
  ASSERT_EQ(tree->root->edges.size(), 1u);
  EXPECT_EQ(tree->root->edges[0]->label, "subj");
  EXPECT_EQ(tree->root->edges[0]->child->label, "2.1: word");

  struct Case {
    const char* entry;
    const char* label;
  };
  for (const Case& c : {
           Case{"[1.1]{obj}>\"big house\" 3.2|", "3.2: big house"},  // quotes keep the blanks
           Case{"[1.1]{obj}>word|", "word"},                          // no blank after the word
           Case{"[1.1]{obj}>\"open 4.1|", "\"open 4.1"},              // quote never closed
           Case{"[1.1]{obj}>word next|", ": word"},                   // no number
           Case{"no marks at all|", "no marks at all"},
       }) {
    auto t = syntbox_parse_tree(std::string("{PRED.} v 1.1|") + c.entry);
    ASSERT_EQ(t->nodes.size(), 2u) << c.entry;
    EXPECT_EQ(t->nodes[1]->label, c.label) << c.entry;
  }
}

TEST_F(SyntaxBoxTest, MalformedStringsBuildFiniteTrees) {
  struct Case {
    const char* text;
    size_t rootIndex;  // entry of the root
    size_t edges;      // edges kept
  };
  for (const Case& c : {
           Case{"[9.1]{x}>a 1.1|{PRED.} b 2.1|", 1, 0},                 // head out of range
           Case{"[0.1]{x}>a 1.1|{PRED.} b 2.1|", 1, 0},                 // head 0
           Case{"{PRED.} a 1.1|[2.1]{x}>b 2.1|", 0, 0},                 // its own head
           Case{"[2.1]{x}>a 1.1|[1.1]{y}>b 2.1|", 0, 1},                // a cycle, no root entry
           Case{"{PRED.} a 1.1|[3.1]{x}>b 2.1|[2.1]{y}>c 3.1|", 0, 1},  // a cycle below the root
           Case{"{PRED.} a 1.1|[1.1]{x}[3.1]{y}>b 2.1|{z} c 3.1|", 0, 1},
           Case{"[1.1]{x}>a 1.1|", 0, 0},
           Case{"[1.1>a 1.1|{PRED.} b|[|]|{|}|", 1, 0},  // brackets without their partners
           Case{"", 0, 0},
           Case{"no bar at the end", 0, 0},
       }) {
    auto tree = syntbox_parse_tree(c.text);
    size_t edges = 0;
    for (auto& n : tree->nodes) edges += n->edges.size();
    EXPECT_EQ(edges, c.edges) << c.text;
    if (!tree->nodes.empty()) EXPECT_EQ(tree->root, tree->nodes[c.rootIndex].get()) << c.text;
    expectFiniteTree(*tree, c.text);
  }
  EXPECT_NE(logText().find("WARNING: syntax tree: entry 1 names head 9"), std::string::npos);
}

TEST_F(SyntaxBoxTest, PagingStopsAtTheFirstAndLastReading) {
  syntbox_create("a sentence", 1, kSyntaxDefaultSeconds, kSyntaxDefaultReadings);
  ASSERT_EQ(opened_.size(), 1u);
  SyntaxBox& box = *opened_[0];
  auto view = graph_view_new(box.tree.get(), "syntax");
  graph_calc_coordinates(*view);
  EXPECT_EQ(box.tree->root->label, "1.1: one");
  EXPECT_FALSE(syntbox_step(box, -1, view.get()));
  EXPECT_EQ(box.reading, 1);
  EXPECT_TRUE(syntbox_step(box, 1, view.get()));
  EXPECT_TRUE(syntbox_step(box, 1, view.get()));
  EXPECT_EQ(box.reading, 3);
  EXPECT_EQ(view->tree, box.tree.get());
  EXPECT_EQ(view->tree->root->label, "1.1: three");
  EXPECT_FALSE(syntbox_step(box, 1, view.get()));
  EXPECT_EQ(box.reading, 3);
  EXPECT_EQ(view->tree->root->label, "1.1: three");
  EXPECT_TRUE(syntbox_step(box, -1, view.get()));
  EXPECT_EQ(box.reading, 2);
  // Every question went to "syntax" as sentence, reading, .T., 1 second, 4 readings.
  for (const ParserCall& c : g_calls) {
    EXPECT_EQ(c.sentence, "a sentence");
    EXPECT_TRUE(c.quiet);
    EXPECT_EQ(c.seconds, 1);
    EXPECT_EQ(c.readings, 4);
  }
}

TEST_F(SyntaxBoxTest, NoFirstReadingOpensNothing) {
  g_readings.clear();
  syntbox_create("nothing parses", 1, 1, 4);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(SyntaxBoxTest, ScriptsOpenTheBoxWithDefaultLimits) {
  eval("CSYNTBOX('one two', 2)");
  eval("SYNTBOX('one two', 0, 3, 5)");
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0]->reading, 2);
  EXPECT_EQ(opened_[0]->seconds, 1);
  EXPECT_EQ(opened_[0]->readings, 4);
  EXPECT_EQ(opened_[0]->title, "one two");
  EXPECT_EQ(opened_[1]->reading, 1);  // at least 1
  EXPECT_EQ(g_calls[1].seconds, 3);
  EXPECT_EQ(g_calls[1].readings, 5);
}

}  // namespace
}  // namespace lexmere::compar::test
