// The tree model of the drawing engine that shows genealogies and syntax
// trees: a tree of labelled nodes joined by edges, and a view that lays the
// tree out for one layout kind and keeps the recorded drawing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

namespace lexmere::compar {

struct GraphNode;

struct GraphColour {
  double r = 1.0, g = 1.0, b = 1.0;
};

// An edge from a parent to one child; the parent's node owns it.
struct GraphEdge {
  bool hidden = false;  // not drawn, not laid out (inside a collapsed subtree)
  std::string label;    // the relation, shown by syntax trees
  std::vector<double> xs, ys;  // polyline from the parent to the child
  double reserved_width = 0, reserved_height = 0;
  double label_width = 0, label_height = 0;
  GraphNode* child = nullptr;
};

struct GraphNode {
  bool collapsed = false;    // C: the subtree below is hidden
  bool hidden = false;       // I: inside a collapsed subtree
  bool no_label = false;     // N: drawn as a dot
  bool show_dating = false;  // S: " (%.2f)" with the value follows the label
  std::string name;          // identity: language, group or syntax position
  std::string label;         // marked-up text; may hold line breaks
  std::vector<std::unique_ptr<GraphEdge>> edges;
  double reserved_width = 0, reserved_height = 0;  // 0: take the label size
  double label_width = 0, label_height = 0;
  double x = 0, y = 0;  // centre
  double value = 2.003;  // thousands of years A.D. for genealogies
  int extra = -1;        // bootstrap percentage beside a dot; -1: none
  int grid_column = 0, grid_row = 0;
  int index = -1;  // position in the source (array index or file offset)
  GraphColour colour;
};

struct GraphExtent {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct GraphTree {
  std::vector<std::unique_ptr<GraphNode>> nodes;  // every node, in the order added
  GraphNode* root = nullptr;
  double minimal_gap = 0;  // spacing of node values the time axis uses; 0: no axis
  double latest_value = 0;
  double widest_box = 0;
  double horizontal_scale = 1;  // of genealogies: pixels per log2 of a value distance
  GraphExtent extent;
  double font_size = 12.0;
  int date_labels = 1;  // 0: the axis shows retention shares instead of dates
};

// What a view's window does for the engine; the window layer implements it.
class GraphPicture {
 public:
  virtual ~GraphPicture() = default;
  virtual int pictureWidth() const = 0;
  virtual int pictureHeight() const = 0;
  virtual void invalidate() = 0;
};

// Owns a cairo surface reference.
class CairoSurface {
 public:
  CairoSurface() = default;
  explicit CairoSurface(cairo_surface_t* s) : s_(s) {}
  CairoSurface(const CairoSurface&) = delete;
  CairoSurface& operator=(const CairoSurface&) = delete;
  CairoSurface(CairoSurface&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  CairoSurface& operator=(CairoSurface&& o) noexcept {
    if (this != &o) {
      reset();
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  ~CairoSurface() { reset(); }
  void reset() {
    if (s_) cairo_surface_destroy(s_);
    s_ = nullptr;
  }
  cairo_surface_t* get() const { return s_; }

 private:
  cairo_surface_t* s_ = nullptr;
};

struct GraphView {
  GraphTree* tree = nullptr;  // not owned
  std::string kind;           // "genealogy", "genealogyList" or "syntax"
  void* owner_window = nullptr;
  GraphPicture* picture = nullptr;
  CairoSurface recording;  // replaced by every layout
  // The drawing in window coordinates, scroll offsets included.
  double draw_left = 0, draw_right = 0, draw_top = 0, draw_bottom = 0;
  double width_limit = 1024;  // the canvas's width; the horizontal scale of genealogies
  double height = 0;          // the canvas's height
  double scale = 1.0;         // zoom factor
};

std::unique_ptr<GraphTree> graph_tree_new();
std::unique_ptr<GraphNode> graph_node_new();
std::unique_ptr<GraphEdge> graph_edge_new(std::string label, GraphNode* child);
std::unique_ptr<GraphView> graph_view_new(GraphTree* tree, std::string kind);

GraphNode* graph_tree_add_node(GraphTree& tree, std::unique_ptr<GraphNode> node);
GraphEdge* graph_node_add_edge(GraphNode& node, std::unique_ptr<GraphEdge> edge);

// True when the point lies in the node's label box enlarged by 3 units.
bool graph_point_in_node(const GraphNode& node, double x, double y);

// The nearest integer, halves rounded upwards (2.5 gives 3, -2.5 gives -2).
double graph_round(double x);

}  // namespace lexmere::compar
