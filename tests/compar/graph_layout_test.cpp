// Layout of genealogies and syntax trees against hand-computed positions.
#include <gtest/gtest.h>

#include <cmath>

#include "compar/graph_draw.h"
#include "compar/graph_layout.h"
#include "compar/graph_painter.h"
#include "compar/graph_text.h"
#include "compar/tree_files.h"
#include "graph_test_trees.h"

namespace lexmere::compar {
namespace {

using test::inner;
using test::leaf;

GraphNode* find(GraphTree& tree, const std::string& label) {
  for (auto& n : tree.nodes) {
    if (n->label == label) return n.get();
  }
  return nullptr;
}

// A node named and labelled `label`, added to the tree.
GraphNode* add_named_node(GraphTree& tree, const std::string& label) {
  auto n = graph_node_new();
  n->name = n->label = label;
  return graph_tree_add_node(tree, std::move(n));
}

double text_width(const std::string& s, double size = 12.0) {
  return graph_measure_utf8(s, GraphFont{kGraphLabelFace, size}).width;
}

TEST(GraphLayout, TwoLeafGenealogyPutsTheRootOnTheLogarithmicAxis) {
  auto tree = graph_tree_from_array(xb::Item::array({inner(0.37, {"A", "B"}, "Root"), leaf(1.95, "A"), leaf(1.95, "B")}));
  ASSERT_TRUE(tree);
  auto view = graph_view_new(tree.get(), "genealogy");
  graph_calc_coordinates(*view);
  double scale = 1024 * 0.87 / std::log2(1.58 + 1);
  EXPECT_NEAR(tree->horizontal_scale, scale, 1e-9);
  EXPECT_NEAR(tree->root->x, -std::log2(2.58) * scale, 1e-9);
  EXPECT_NEAR(tree->root->x, -891, 0.5);
  for (auto& n : tree->nodes) {
    if (n.get() != tree->root) EXPECT_DOUBLE_EQ(n->x, 0);
  }
  EXPECT_NEAR(tree->minimal_gap, 1.58, 1e-9);
  // Leaves are stacked 11 units apart below the cursor, the root between.
  GraphNode* a = tree->root->edges[0]->child;
  GraphNode* b = tree->root->edges[1]->child;
  EXPECT_DOUBLE_EQ(a->y, 11 + a->reserved_height / 2);
  EXPECT_DOUBLE_EQ(b->y, a->y + a->reserved_height / 2 + 11 + b->reserved_height / 2);
  EXPECT_DOUBLE_EQ(tree->root->y, (a->y + b->y) / 2);
  EXPECT_DOUBLE_EQ(tree->extent.bottom, b->y + b->reserved_height / 2 + 11);
  EXPECT_DOUBLE_EQ(tree->extent.top, -1.5 * tree->nodes.front()->label_height);
  // The polyline bends a tenth of the way to the child.
  const GraphEdge& e = *tree->root->edges[0];
  EXPECT_DOUBLE_EQ(e.xs[1], tree->root->x + 0.1 * (a->x - tree->root->x));
  EXPECT_DOUBLE_EQ(e.ys[1], a->y);
  // The present day (2.00) lies beyond the latest node and widens the
  // drawing: its label, centred on the line at the pixel centre and drawn
  // half a unit in, ends inside it.
  EXPECT_GE(tree->extent.right, std::round(0.05 * scale) + 0.5 + text_width("2.00") / 2 + 0.5);
  EXPECT_LE(tree->extent.right, 0.05 * scale + text_width("2.00") / 2 + 4);
  ASSERT_TRUE(view->recording.get());
  EXPECT_NEAR(view->draw_right - view->draw_left, std::ceil(tree->extent.width()), 1);
}

TEST(GraphLayout, ChildrenAreOrderedLatestInTheMiddle) {
  struct Case {
    std::vector<double> values;
    std::vector<double> order;
  } cases[] = {
      {{1.0, 1.5, 1.2}, {1.2, 1.5, 1.0}},
      {{1.0, 1.1, 1.2, 1.3, 1.4}, {1.1, 1.3, 1.4, 1.2, 1.0}},
      {{1.0, 1.5}, {1.5, 1.0}},
      {{1.0, 1.5, 1.2, 1.8}, {1.2, 1.8, 1.5, 1.0}},
  };
  for (const auto& c : cases) {
    std::vector<xb::Item> rows;
    std::vector<std::string> members;
    for (size_t i = 0; i < c.values.size(); ++i) members.push_back("L" + std::to_string(i));
    rows.push_back(inner(0.5, members, "Root"));
    for (size_t i = 0; i < c.values.size(); ++i) rows.push_back(leaf(c.values[i], members[i]));
    auto tree = graph_tree_from_array(xb::Item::array(std::move(rows)));
    auto view = graph_view_new(tree.get(), "genealogy");
    graph_calc_coordinates(*view);
    std::vector<double> got;
    for (auto& e : tree->root->edges) got.push_back(e->child->value);
    EXPECT_EQ(got, c.order);
    // A second layout (a zoom step) keeps the order.
    graph_calc_coordinates(*view);
    got.clear();
    for (auto& e : tree->root->edges) got.push_back(e->child->value);
    EXPECT_EQ(got, c.order);
  }
}

TEST(GraphLayout, ColoursFollowDepthAndMixUpwards) {
  // Root over leaf A (depth 2) and B over C and D (depth 3).
  auto tree = graph_tree_from_array(xb::Item::array({inner(0.5, {"A", "C"}, "Root"), leaf(1.9, "A", "A"),
                                                     inner(1.0, {"C", "D"}, "B"), leaf(1.9, "C", "C"), leaf(1.9, "D", "D")}));
  graph_assign_colors(*tree);
  // height 3, shortest path 2: step 90; A is blue, C and D red.
  double c = 165 / 255.0;
  auto near = [](GraphColour got, GraphColour want) {
    EXPECT_NEAR(got.r, want.r, 1e-12);
    EXPECT_NEAR(got.g, want.g, 1e-12);
    EXPECT_NEAR(got.b, want.b, 1e-12);
  };
  near(find(*tree, "A")->colour, {c, c, 1});
  near(find(*tree, "C")->colour, {1, c, c});
  near(find(*tree, "B")->colour, {1, c, c});
  near(tree->root->colour, {210 / 255.0, 165 / 255.0, 210 / 255.0});
  // Two leaves under the root: height equals the shortest path and is raised.
  auto flat = graph_tree_from_array(xb::Item::array({inner(0.5, {"A", "B"}, "R"), leaf(1.9, "A", "A"), leaf(1.9, "B", "B")}));
  graph_assign_colors(*flat);
  near(find(*flat, "A")->colour, {c, c, 1});
}

TEST(GraphLayout, CollapsedNodeIsPlacedLikeALeaf) {
  auto tree = graph_tree_from_array(xb::Item::array({inner(0.5, {"A", "C"}, "Root"), leaf(1.9, "A", "A"),
                                                     inner(1.0, {"C", "D"}, "C#Group"), leaf(1.9, "C", "I#C"),
                                                     leaf(1.9, "D", "I#D")}));
  auto view = graph_view_new(tree.get(), "genealogy");
  graph_calc_coordinates(*view);
  GraphNode* group = find(*tree, "Group");
  ASSERT_TRUE(group && group->collapsed);
  EXPECT_TRUE(group->edges[0]->hidden);
  GraphNode* a = find(*tree, "A");
  // Group follows leaf A (or A follows Group) at the leaf spacing.
  double upper = std::min(a->y, group->y), lower = std::max(a->y, group->y);
  const GraphNode* first = a->y < group->y ? a : group;
  const GraphNode* second = a->y < group->y ? group : a;
  EXPECT_DOUBLE_EQ(upper, 11 + first->reserved_height / 2);
  EXPECT_DOUBLE_EQ(lower, upper + first->reserved_height / 2 + 11 + second->reserved_height / 2);
}

TEST(GraphLayout, MultiLineLabelIsMeasuredByItsFirstLine) {
  auto tree = graph_tree_from_array(xb::Item::array({leaf(1.9, "A", "Abc\r\nA much longer second line")}));
  graph_measure_nodes(*tree);
  EXPECT_EQ(tree->nodes[0]->label_width, text_width("Abc"));
  // Without a line break the dating suffix is measured with the label.
  auto dated = graph_tree_from_array(xb::Item::array({leaf(-1.5, "A", "S#Abc")}));
  graph_measure_nodes(*dated);
  EXPECT_EQ(dated->nodes[0]->label_width, text_width("Abc") + text_width(" (\u22121.50)"));
}

TEST(GraphLayout, SyntaxTreeOfThreeNodes) {
  auto tree = graph_tree_new();
  auto add = [&](const std::string& label) { return add_named_node(*tree, label); };
  GraphNode* s = add("PRED.");
  GraphNode* np = add("np");
  GraphNode* vp = add("verb phrase");
  graph_node_add_edge(*s, graph_edge_new("a rather long relation", np));
  graph_node_add_edge(*s, graph_edge_new("obj", vp));
  tree->root = s;
  auto view = graph_view_new(tree.get(), "syntax");
  graph_calc_coordinates(*view);

  double w_s = text_width("PRED."), w_np = text_width("np"), w_vp = text_width("verb phrase");
  double h = s->reserved_height;
  EXPECT_DOUBLE_EQ(np->y, h / 2 + 96);
  EXPECT_DOUBLE_EQ(vp->y, h / 2 + 96);
  double np_x = 16 + w_np / 2;
  double vp_x = np_x + w_np / 2 + 3 + 16 + w_vp / 2;
  // The relation of the left child needs its width + 10 between the children.
  double need = text_width("a rather long relation") + 10;
  if (vp_x - np_x < need) vp_x = np_x + need;
  EXPECT_NEAR(np->x, np_x, 1e-9);
  EXPECT_NEAR(vp->x, vp_x, 1e-9);
  EXPECT_NEAR(s->x, (np_x + vp_x) / 2, 1e-9);
  EXPECT_GE(s->x - w_s / 2, 16 - 1e-9);
  // The edge bends straight above the child.
  const GraphEdge& e = *s->edges[1];
  double height = vp->y - s->y;
  double d = std::sqrt(0.44 * (vp->x - s->x) * (vp->x - s->x) + 1.44 * height * height);
  EXPECT_DOUBLE_EQ(e.xs[1], vp->x);
  EXPECT_DOUBLE_EQ(e.ys[1], std::max(s->y + std::min(h, 48.0), vp->y - (d - height) / 0.44));
  EXPECT_DOUBLE_EQ(tree->extent.top, -h);
  EXPECT_DOUBLE_EQ(tree->extent.left, np_x - w_np / 2 - 3 - 1);  // and the box's outline
}

// Everything a syntax tree's drawing puts down lies inside its extent,
// which bounds the picture: the outlines of the outermost boxes (a line
// of width 1 centred on the box's edge) and a relation written right of
// the rightmost child's edge were cut.
TEST(GraphLayout, SyntaxTreeExtentHoldsEveryBoxAndRelation) {
  auto tree = graph_tree_new();
  auto add = [&](const std::string& label) { return add_named_node(*tree, label); };
  GraphNode* s = add("PRED.");
  graph_node_add_edge(*s, graph_edge_new("subj", add("np")));
  graph_node_add_edge(*s, graph_edge_new("a long relation on the right", add("v")));
  tree->root = s;
  auto view = graph_view_new(tree.get(), "syntax");
  graph_calc_coordinates(*view);
  struct Bounds : GraphPainter {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    void take(double l, double t, double r, double b) {
      left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    void fillRect(double, double, double, double, GraphColour) override {}
    void box(double x, double y, double w, double h, GraphColour) override { take(x - 0.5, y - 0.5, x + w + 0.5, y + h + 0.5); }
    void polyline(const std::vector<GraphPoint>& points, GraphColour, bool) override {
      for (const GraphPoint& p : points) take(p.x, p.y, p.x, p.y);
    }
    void fillPolygon(const std::vector<GraphPoint>& points, GraphColour) override {
      for (const GraphPoint& p : points) take(p.x, p.y, p.x, p.y);
    }
    void disc(double cx, double cy, double r, GraphColour) override { take(cx - r, cy - r, cx + r, cy + r); }
    void text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour) override {
      GraphTextSize size = graph_measure_utf8(utf8, font);
      take(x, y, x + size.width, y + size.height);
    }
  } drawn;
  graph_paint(drawn, *tree, "syntax");
  const GraphExtent& e = tree->extent;
  EXPECT_LE(e.left, drawn.left);
  EXPECT_LE(e.top, drawn.top);
  EXPECT_GE(e.right, drawn.right);
  EXPECT_GE(e.bottom, drawn.bottom);
}

TEST(GraphLayout, EmptyTreeAndHelpers) {
  auto tree = graph_tree_new();
  auto view = graph_view_new(tree.get(), "genealogy");
  graph_calc_coordinates(*view);
  EXPECT_EQ(tree->extent.width(), 0);

  EXPECT_EQ(graph_round(2.5), 3);
  EXPECT_EQ(graph_round(-2.5), -2);
  EXPECT_EQ(graph_round(-2.6), -3);
  auto node = graph_node_new();
  node->x = 10;
  node->y = 20;
  node->label_width = 8;
  node->label_height = 4;
  EXPECT_TRUE(graph_point_in_node(*node, 17, 25));
  EXPECT_FALSE(graph_point_in_node(*node, 17.5, 20));
}

TEST(GraphText, NumbersAndShares) {
  EXPECT_EQ(graph_format_number(" (%.2f)", -1.5), " ({U+2212}1.50)");
  EXPECT_EQ(graph_format_number("%d", 87), "87");
  EXPECT_DOUBLE_EQ(graph_date_to_share(2.0), 0.99);
  EXPECT_DOUBLE_EQ(graph_date_to_share(1.0), 0.90);
  // Far in the past no share fits: 0, never the logarithm of 0.
  EXPECT_DOUBLE_EQ(graph_date_to_share(-30), 0.0);
  EXPECT_DOUBLE_EQ(graph_date_to_share(-19.5), 0.0);
}

}  // namespace
}  // namespace lexmere::compar
