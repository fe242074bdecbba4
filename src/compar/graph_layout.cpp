/*
 * Computes node positions for the two drawing kinds and records the result. graph_calc_coordinates
 * first measures every label. It then lays out either a syntax tree, where graph_layout_children
 * spreads subtrees left to right and extend_syntax bends the edges and grows the extent, or a
 * genealogy, where x comes from each node's value on a log axis and y from graph_place_subtree row
 * by row. Finally, record paints the tree onto a cairo recording surface at the view's zoom.
 * Positions, edge points, colours and the extent are written into the shared GraphTree, and
 * graph_draw.cpp only reads them.
 */
#include "compar/graph_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "compar/graph_draw.h"
#include "compar/graph_text.h"
#include "shell/log.h"
#include "text/lxm_codec.h"

namespace lexmere::compar {

namespace {

constexpr double kBoxMargin = 3;       // around label and reserved boxes
constexpr double kLeafGap = 11;        // above each leaf of a genealogy
constexpr double kSyntaxLevel = 96;    // between a syntax node and its children
constexpr double kSyntaxMargin = 16;   // left of a syntax subtree
constexpr double kSyntaxLabelGap = 10; // beside an edge label
constexpr double kSyntaxBendMax = 48;
constexpr double kSyntaxWidthWeight = 0.44;
constexpr double kSyntaxHeightWeight = 1.44;

bool is_visible_child(const GraphEdge& edge) { return !edge.hidden && edge.child && !edge.child->hidden; }

template <class Fn>
void for_visible_children(const GraphNode& node, Fn fn) {
  for (const auto& edge : node.edges) {
    if (is_visible_child(*edge)) fn(*edge);
  }
}

// The first line of a marked-up label and whether the label had more.
std::string first_line(const std::string& label, bool& more) {
  // Cuts at the first CR or LF, so CRLF and LF labels give the same first line.
  size_t end = label.find_first_of("\r\n");
  more = end != std::string::npos;
  return more ? label.substr(0, end) : label;
}

// Measures a label as the layout does: its first line only when it has
// several; otherwise the whole label followed, with the dating shown, by
// the suffix with the value.
void measure_label(const std::string& label, bool dating, double value, const GraphFont& font, double& width,
                   double& height) {
  bool more = false;
  std::string line = first_line(label, more);
  GraphTextSize size = graph_measure_utf8(text::lxm_to_utf8(line), font);
  width = size.width;
  height = size.height;
  // A single-line label with dating and value 1.5 is measured together with " (1.50)"; a
  // multi-line label gets no suffix width.
  if (!more && dating) {
    GraphTextSize suffix = graph_measure_utf8(text::lxm_to_utf8(graph_format_number(" (%.2f)", value)), font);
    width += suffix.width;
    height = std::max(height, static_cast<double>(suffix.height));
  }
}

// Returns the number of levels down to the deepest leaf, where a leaf gives 1, and sets shortest
// to the levels down to the nearest leaf. Edges without a child are ignored, so a node with only
// such edges counts as a leaf. A root with one leaf child and one child that has a leaf gives 3
// and shortest 2.
int subtree_height(const GraphNode& node, int& shortest) {
  int tallest = 0;
  int nearest = std::numeric_limits<int>::max();
  for (const auto& edge : node.edges) {
    if (!edge->child) continue;
    int s = 0;
    tallest = std::max(tallest, subtree_height(*edge->child, s));
    nearest = std::min(nearest, s);
  }
  shortest = tallest == 0 ? 1 : 1 + nearest;
  return 1 + tallest;
}

int to_byte(double channel) { return static_cast<int>(std::lround(channel * 255)); }

void colour_subtree(GraphNode& node, int depth, int shortest, int step) {
  bool leaf = true;
  long sum[3] = {0, 0, 0};
  int count = 0;
  for (const auto& edge : node.edges) {
    if (!edge->child) continue;
    leaf = false;
    colour_subtree(*edge->child, depth + 1, shortest, step);
    sum[0] += to_byte(edge->child->colour.r);
    sum[1] += to_byte(edge->child->colour.g);
    sum[2] += to_byte(edge->child->colour.b);
    ++count;
  }
  // Leaves are tinted by how far below the nearest leaf they lie: k cycles through blue, red and
  // green, and each completed cycle of three deepens the tint by step. With step 45, k 0 gives
  // bytes (210, 210, 255) and k 4 gives (255, 165, 165).
  if (leaf) {
    int k = depth - shortest;
    double c = (255 - step * (k / 3 + 1)) / 255.0;
    switch (k % 3) {
      case 0: node.colour = {c, c, 1.0}; break;  // blue
      case 1: node.colour = {1.0, c, c}; break;  // red
      default: node.colour = {c, 1.0, c}; break; // green
    }
    return;
  }
  // An inner node takes the integer mean of its children's byte channels, so a subtree's colour
  // blends those of its leaves.
  node.colour = {static_cast<double>(sum[0] / count) / 255.0, static_cast<double>(sum[1] / count) / 255.0,
                 static_cast<double>(sum[2] / count) / 255.0};
}

// Orders a node's edges by their child's value, latest first, then places
// them from the middle outwards: the latest in the middle, the next to its
// left, then to its right, and so on (with an even count the latest stands
// just left of the middle and the next just right of it). Ties keep the
// order in which the children were made, so a layout repeated for a zoom
// never reorders equal values.
void order_edges(GraphNode& node, const std::unordered_map<const GraphNode*, size_t>& made) {
  auto& edges = node.edges;
  size_t n = edges.size();
  if (n < 2) return;
  // Children missing from made sort after all others of equal value, and an edge without a child
  // counts as value 0.
  auto position = [&](const GraphEdge& e) {
    auto it = made.find(e.child);
    return it == made.end() ? std::numeric_limits<size_t>::max() : it->second;
  };
  std::stable_sort(edges.begin(), edges.end(), [&](const auto& a, const auto& b) {
    double va = a->child ? a->child->value : 0, vb = b->child ? b->child->value : 0;
    if (va != vb) return va > vb;
    return position(*a) < position(*b);
  });
  // Four edges sorted as a, b, c, d end up as c, a, b, d; three end up as b, a, c. When the chosen
  // side is full, use_left sends the edge to the other side.
  std::vector<std::unique_ptr<GraphEdge>> placed(n);
  long middle = static_cast<long>((n - 1) / 2);
  bool odd = n % 2 == 1;
  long left = middle - 1, right = middle + 1;
  placed[middle] = std::move(edges[0]);
  bool take_left = odd;
  for (size_t i = 1; i < n; ++i) {
    bool use_left = take_left ? left >= 0 : right >= static_cast<long>(n);
    if (use_left) {
      placed[left--] = std::move(edges[i]);
    } else {
      placed[right++] = std::move(edges[i]);
    }
    take_left = !take_left;
  }
  edges = std::move(placed);
}

double corner_inside(double x, double y, const GraphNode& other) {
  double hw = other.reserved_width / 2 + kBoxMargin, hh = other.reserved_height / 2 + kBoxMargin;
  return x > other.x - hw && x < other.x + hw && y > other.y - hh && y < other.y + hh;
}

// Tests only the four corners of the node's reserved box, margin included, against the boxes of
// all visible descendants of below, depth-first; the comparisons are strict, so a corner exactly
// on the margin line is not inside.
bool overlaps_subtree(const GraphNode& node, const GraphNode& below) {
  bool hit = false;
  for_visible_children(below, [&](const GraphEdge& edge) {
    if (hit) return;
    const GraphNode& other = *edge.child;
    double hw = node.reserved_width / 2 + kBoxMargin, hh = node.reserved_height / 2 + kBoxMargin;
    for (double dx : {-hw, hw}) {
      for (double dy : {-hh, hh}) {
        if (corner_inside(node.x + dx, node.y + dy, other)) hit = true;
      }
    }
    if (!hit) hit = overlaps_subtree(node, other);
  });
  return hit;
}

// The same log mapping that draw_axis uses for values up to the latest; the latest value itself
// lands at 0.
double axis_x(double value, double latest, double scale) { return -std::log2(latest - value + 1) * scale; }

// The extent of a genealogy widened over every text its drawing puts down.
// The axis labels stand outside the nodes' boxes (the present day's label
// is centred on a line moved to a pixel centre, a tick may lie left of the
// root), and so do the numbers beside the nodes; the recording is bounded
// by the extent and would cut them.
void extend_over_texts(GraphTree& tree, const std::string& kind) {
  struct TextBounds : GraphPainter {
    double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
    void fillRect(double, double, double, double, GraphColour) override {}
    void box(double, double, double, double, GraphColour) override {}
    void polyline(const std::vector<GraphPoint>&, GraphColour, bool) override {}
    void fillPolygon(const std::vector<GraphPoint>&, GraphColour) override {}
    void disc(double, double, double, GraphColour) override {}
    void text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour) override {
      GraphTextSize size = graph_measure_utf8(utf8, font);
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + size.width);
      bottom = std::max(bottom, y + size.height);
    }
  } texts;
  // Runs the real paint with a painter that keeps only the bounds of each text. When no text is
  // drawn, left stays above right and the extent is left unchanged.
  graph_paint(texts, tree, kind);
  if (texts.right < texts.left) return;
  // A glyph's ink may reach a unit past its measured box.
  GraphExtent& e = tree.extent;
  e.left = std::min(e.left, std::floor(texts.left) - 1);
  e.top = std::min(e.top, std::floor(texts.top) - 1);
  e.right = std::max(e.right, std::ceil(texts.right) + 1);
  e.bottom = std::max(e.bottom, std::ceil(texts.bottom) + 1);
}

void layout_genealogy(GraphView& view) {
  GraphTree& tree = *view.tree;
  GraphNode& root = *tree.root;
  std::unordered_map<const GraphNode*, size_t> made;
  // A node's index in tree.nodes is its creation order, which order_edges uses to break ties.
  for (size_t i = 0; i < tree.nodes.size(); ++i) made.emplace(tree.nodes[i].get(), i);

  graph_assign_colors(tree);

  std::vector<double> values;
  tree.latest_value = -std::numeric_limits<double>::infinity();
  tree.widest_box = 0;
  // Hidden nodes count neither for the latest value nor for the widest box, but order_edges still
  // runs on every node.
  for (const auto& node : tree.nodes) {
    if (node->hidden) continue;
    values.push_back(node->value);
    tree.latest_value = std::max(tree.latest_value, node->value);
    tree.widest_box = std::max(tree.widest_box, node->reserved_width);
  }
  for (const auto& node : tree.nodes) order_edges(*node, made);
  double latest = tree.latest_value;
  double span = latest - root.value;

  // The smallest difference between two values that is neither 0 nor below
  // a fiftieth of the span.
  std::sort(values.begin(), values.end());
  // Values -100, -60, 1, 1.5, 2 give span 102 and floor 2.04. The pair 1 and 1.5 is too close, so
  // the smallest remaining gap is 40, between -100 and -60. The while loop only matters with floor
  // 0, where it skips equal values.
  double floor = std::max(span / 50, 0.0);
  tree.minimal_gap = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    auto it = std::lower_bound(values.begin() + i + 1, values.end(), values[i] + floor);
    while (it != values.end() && *it - values[i] <= 0) ++it;
    if (it == values.end()) continue;
    double gap = *it - values[i];
    if (gap < floor) continue;
    if (tree.minimal_gap == 0 || gap < tree.minimal_gap) tree.minimal_gap = gap;
  }
  double scale = 1;
  // The root, at log2(span + 1) on the axis, then lands 0.87 times the width limit to the left of
  // the latest value; with no usable gap, or span 0, the scale stays 1.
  if (tree.minimal_gap != 0 && std::log2(span + 1) > 0) scale = view.width_limit * 0.87 / std::log2(span + 1);
  tree.horizontal_scale = scale;

  tree.extent = {std::numeric_limits<double>::max(), 0, -std::numeric_limits<double>::max(), 0};
  for (const auto& node : tree.nodes) {
    if (node->hidden) continue;
    node->x = axis_x(node->value, latest, scale);
    tree.extent.left = std::min(tree.extent.left, node->x - node->label_width / 2 - kBoxMargin);
    tree.extent.right = std::max(tree.extent.right, node->x + node->label_width / 2 + kBoxMargin);
  }
  double cursor = 0;
  // Rows are handed out from y 0 downwards, and the cursor ends at the lowest box's bottom.
  graph_place_subtree(root, cursor);
  tree.extent.bottom = cursor + kLeafGap;
  // Leaves room above y 0 for the axis labels, which mark draws 1.2 label heights up; the room is
  // sized by the first node's label height.
  tree.extent.top = -1.5 * tree.nodes.front()->label_height;

  // The present day widens the drawing when it lies beyond the latest node.
  double present = latest > 2 ? axis_x(2, latest, scale) : (2 - latest) * scale;
  GraphFont font{kGraphLabelFace, tree.font_size};
  // Past the latest value the axis is linear, as in draw_axis; half the width of "2.00" keeps the
  // centred present-day label inside the extent.
  double half_label = graph_measure_utf8("2.00", font).width / 2.0;
  tree.extent.right = std::max(tree.extent.right, present + half_label);
  extend_over_texts(tree, view.kind);
}

void extend_syntax(GraphTree& tree, GraphNode& node) {
  GraphExtent& e = tree.extent;
  // The box's outline, a line of width 1, lies half outside its margin.
  const double reach = node.reserved_width / 2 + kBoxMargin + 1;
  e.left = std::min(e.left, node.x - reach);
  e.right = std::max(e.right, node.x + reach);
  e.top = std::min(e.top, node.y - node.reserved_height);
  e.bottom = std::max(e.bottom, node.y + node.reserved_height);
  for (auto& edge : node.edges) {
    if (!is_visible_child(*edge)) continue;
    GraphNode& child = *edge->child;
    double h = child.y - node.y;
    // The edge runs diagonally from the node to a bend above the child, then straight down to it.
    // For a child straight below, d = 1.2 h, so the bend lies 0.2 h / 0.44, about 0.45 h, above
    // the child; a wider offset raises the bend, but never above the node plus min(reserved
    // height, 48). With h 110 and reserved height 14, max(14, 60) puts the bend 60 below the node.
    double d = std::sqrt(kSyntaxWidthWeight * (child.x - node.x) * (child.x - node.x) + kSyntaxHeightWeight * h * h);
    double bend = std::max(node.y + std::min(node.reserved_height, kSyntaxBendMax), child.y - (d - h) / kSyntaxWidthWeight);
    edge->xs = {node.x, child.x, child.x};
    edge->ys = {node.y, bend, child.y};
    extend_syntax(tree, child);
  }
}

void layout_syntax(GraphTree& tree) {
  graph_layout_children(*tree.root, 0, 0);
  tree.extent = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                 -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  extend_syntax(tree, *tree.root);
  // The relations are written right of their edges, past the boxes.
  extend_over_texts(tree, "syntax");
}

// Records the drawing and sets the view's drawing extent, carrying the
// scroll position over as a fraction of the drawing.
void record(GraphView& view) {
  const GraphExtent& extent = view.tree->extent;
  // The bounds are the extent in device units at the view's zoom, rounded up; a negative size
  // counts as 0.
  cairo_rectangle_t bounds{0, 0, std::ceil(std::max(extent.width(), 0.0) * view.scale),
                           std::ceil(std::max(extent.height(), 0.0) * view.scale)};
  CairoSurface surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &bounds));
  // A failed surface is only logged, and the steps below still run.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    shell::log_text(std::string("WARNING: graph: no recording surface: ") +
                    cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  cairo_t* cr = cairo_create(surface.get());
  // Scales first and then translates in tree units, so the extent's top-left corner lands at the
  // device origin.
  cairo_scale(cr, view.scale, view.scale);
  cairo_translate(cr, -extent.left, -extent.top);
  graph_draw_picture(cr, *view.tree, view.kind);
  cairo_destroy(cr);
  double x = 0, y = 0, w = 0, h = 0;
  // The ink extents become the drawing rectangle: x, y is where painting starts in the recording,
  // and w, h is its size.
  cairo_recording_surface_ink_extents(surface.get(), &x, &y, &w, &h);
  view.recording = std::move(surface);

  double old_w = view.draw_right - view.draw_left, old_h = view.draw_bottom - view.draw_top;
  // Keeps the old scroll position as a fraction of the old drawing, since draw_left is negative
  // when scrolled. A width of 1000 at draw_left -250 gives 0.25; a new width of 2000 in a picture
  // 800 wide then scrolls to 500, clamped to 0 ... 1200. A drawing that fits is not scrolled.
  double fx = old_w > 0 ? -view.draw_left / old_w : 0, fy = old_h > 0 ? -view.draw_top / old_h : 0;
  double sx = 0, sy = 0;
  if (view.picture && w > view.picture->pictureWidth()) sx = std::clamp(fx * w, 0.0, w - view.picture->pictureWidth());
  if (view.picture && h > view.picture->pictureHeight()) sy = std::clamp(fy * h, 0.0, h - view.picture->pictureHeight());
  view.draw_left = x - sx;
  view.draw_right = view.draw_left + w;
  view.draw_top = y - sy;
  view.draw_bottom = view.draw_top + h;
  if (view.picture) view.picture->invalidate();
}

}  // namespace

void graph_measure_nodes(GraphTree& tree) {
  GraphFont font{kGraphLabelFace, tree.font_size};
  for (auto& node : tree.nodes) {
    // An unlabelled node is a dot: 6 by 6 to draw and nothing reserved, so it takes no room in
    // rows or in overlap tests.
    if (node->no_label) {
      node->label_width = node->label_height = 6;
      node->reserved_width = node->reserved_height = 0;
    } else {
      measure_label(node->label, node->show_dating, node->value, font, node->label_width, node->label_height);
      // Reserved sizes are set only where they are still 0; a nonzero one is kept as it is.
      if (node->reserved_width == 0) node->reserved_width = node->label_width;
      if (node->reserved_height == 0) node->reserved_height = node->label_height;
    }
    for (auto& edge : node->edges) {
      if (edge->label.empty()) continue;
      measure_label(edge->label, false, 0, font, edge->label_width, edge->label_height);
      if (edge->reserved_width == 0) edge->reserved_width = edge->label_width;
      if (edge->reserved_height == 0) edge->reserved_height = edge->label_height;
    }
  }
}

void graph_assign_colors(GraphTree& tree) {
  if (!tree.root) return;
  int shortest = 0;
  int height = subtree_height(*tree.root, shortest);
  // When all leaves lie at one depth, height equals shortest; raising it makes the divisor 1
  // instead of 0.
  if (height == shortest) ++height;
  colour_subtree(*tree.root, 1, shortest, 90 / (height - shortest));
}

void graph_place_subtree(GraphNode& node, double& cursor) {
  bool spread = false;
  // A node none of whose visible children lies at another x is placed as a leaf, in a new row
  // kLeafGap below the cursor, and its children are not placed.
  for_visible_children(node, [&](const GraphEdge& e) { spread = spread || e.child->x != node.x; });
  if (!spread) {
    node.y = cursor + kLeafGap + node.reserved_height / 2;
    cursor = node.y + node.reserved_height / 2;
    return;
  }
  double children_cursor = cursor;
  double weighted = 0, weights = 0;
  double highest = std::numeric_limits<double>::max(), lowest = -std::numeric_limits<double>::max();
  for (auto& edge : node.edges) {
    if (!is_visible_child(*edge)) continue;
    GraphNode& child = *edge->child;
    graph_place_subtree(child, children_cursor);
    // The node's y is the mean of its children's y, weighted by their horizontal distance.
    // Children 100 to the right at y 50 and 300 to the right at y 150 give (5000 + 45000) / 400 =
    // 125. Weights that sum to 0 fall back to the middle of the children's span.
    weighted += (child.x - node.x) * child.y;
    weights += child.x - node.x;
    highest = std::min(highest, child.y);
    lowest = std::max(lowest, child.y);
  }
  double mean = weights != 0 ? weighted / weights : (highest + lowest) / 2;
  node.y = mean;
  // On overlap with its own subtree, the node first moves up in ten steps towards its highest
  // child, then down in ten steps towards its lowest child, and returns to the mean if neither
  // move clears it.
  if (graph_find_overlap(node)) {
    double step = (mean - highest) / 10;
    for (int i = 0; i < 10 && graph_find_overlap(node); ++i) node.y -= step;
    if (graph_find_overlap(node)) {
      node.y = mean;
      step = (lowest - mean) / 10;
      for (int i = 0; i < 10 && graph_find_overlap(node); ++i) node.y += step;
      if (graph_find_overlap(node)) node.y = mean;
    }
  }
  for (auto& edge : node.edges) {
    if (!is_visible_child(*edge)) continue;
    const GraphNode& child = *edge->child;
    // Each edge leaves the node, reaches the child's height a tenth of the way across, and then
    // runs level to the child.
    edge->xs = {node.x, node.x + 0.1 * (child.x - node.x), child.x};
    edge->ys = {node.y, child.y, child.y};
  }
  cursor = std::max(node.y + node.reserved_height / 2, children_cursor);
}

bool graph_find_overlap(const GraphNode& node) { return overlaps_subtree(node, node); }

void graph_shift_subtree(GraphNode& node, double dx) {
  node.x += dx;
  for_visible_children(node, [&](const GraphEdge& e) { graph_shift_subtree(*e.child, dx); });
}

// Returns the right edge where the next sibling's subtree must start. A leaf stands kSyntaxMargin
// right of the cursor. An inner node's children are laid out left to right one level lower, at
// half the node's reserved height plus kSyntaxLevel, each starting where the previous one ended.
double graph_layout_children(GraphNode& node, double cursor, double y) {
  node.y = y;
  std::vector<GraphEdge*> visible;
  for (auto& edge : node.edges) {
    if (is_visible_child(*edge)) visible.push_back(edge.get());
  }
  if (visible.empty()) {
    node.x = cursor + kSyntaxMargin + node.reserved_width / 2;
    return node.x + node.reserved_width / 2 + kBoxMargin;
  }
  double child_y = y + node.reserved_height / 2 + kSyntaxLevel;
  double right = cursor;
  for (GraphEdge* edge : visible) right = graph_layout_children(*edge->child, right, child_y);
  // Neighbouring children must be at least the left edge's label width plus 10 apart. Children at
  // 50 and 90 with a label 60 wide are 40 apart against the 70 needed, so the second subtree and
  // every later one move right by 30.
  for (size_t i = 1; i < visible.size(); ++i) {
    double need = visible[i - 1]->label_width + kSyntaxLabelGap;
    double gap = visible[i]->child->x - visible[i - 1]->child->x;
    if (gap < need) {
      for (size_t j = i; j < visible.size(); ++j) graph_shift_subtree(*visible[j]->child, need - gap);
      right += need - gap;
    }
  }
  // Centres the node over its outer children; the whole subtree moves right if the node's box
  // would start left of the cursor plus kSyntaxMargin.
  node.x = (visible.front()->child->x + visible.back()->child->x) / 2;
  double left_edge = node.x - node.reserved_width / 2;
  if (left_edge < cursor + kSyntaxMargin) {
    double dx = cursor + kSyntaxMargin - left_edge;
    graph_shift_subtree(node, dx);
    right += dx;
  }
  return std::max(node.x + node.reserved_width / 2 + kBoxMargin, right);
}

void graph_calc_coordinates(GraphView& view) {
  GraphTree& tree = *view.tree;
  graph_measure_nodes(tree);
  // A tree without a root or nodes gets a zero extent and is still recorded, so the view holds an
  // empty drawing.
  if (!tree.root || tree.nodes.empty()) {
    tree.extent = {};
  } else if (view.kind == "syntax") {
    layout_syntax(tree);
  } else {
    layout_genealogy(view);
  }
  record(view);
}

}  // namespace lexmere::compar
