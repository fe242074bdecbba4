/*
 * Creates the tree model's objects and links them together: each tree owns its nodes and each node
 * owns its outgoing edges through unique_ptr vectors. The add helpers hand back plain pointers for
 * wiring edges and roots. A hit test and a rounding helper serve the layout and drawing code.
 */
#include "compar/graph_model.h"

#include <cmath>

namespace lexmere::compar {

std::unique_ptr<GraphTree> graph_tree_new() { return std::make_unique<GraphTree>(); }

std::unique_ptr<GraphNode> graph_node_new() { return std::make_unique<GraphNode>(); }

std::unique_ptr<GraphEdge> graph_edge_new(std::string label, GraphNode* child) {
  auto edge = std::make_unique<GraphEdge>();
  edge->label = std::move(label);
  edge->child = child;
  return edge;
}

std::unique_ptr<GraphView> graph_view_new(GraphTree* tree, std::string kind) {
  auto view = std::make_unique<GraphView>();
  view->tree = tree;
  view->kind = std::move(kind);
  return view;
}

// The returned pointer stays valid after later additions, because growing the vector moves only
// the unique_ptr and not the node it owns.
GraphNode* graph_tree_add_node(GraphTree& tree, std::unique_ptr<GraphNode> node) {
  tree.nodes.push_back(std::move(node));
  return tree.nodes.back().get();
}

GraphEdge* graph_node_add_edge(GraphNode& node, std::unique_ptr<GraphEdge> edge) {
  node.edges.push_back(std::move(edge));
  return node.edges.back().get();
}

// Example: a 40 x 20 label centred at (100, 50) gives half_w 23 and half_h 13, so x from 77 to 123
// and y from 37 to 63 count as inside.
bool graph_point_in_node(const GraphNode& node, double x, double y) {
  double half_w = node.label_width / 2 + 3;
  double half_h = node.label_height / 2 + 3;
  return x >= node.x - half_w && x <= node.x + half_w && y >= node.y - half_h && y <= node.y + half_h;
}

double graph_round(double x) { return std::floor(x + 0.5); }

}  // namespace lexmere::compar
