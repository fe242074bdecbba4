/*
 * Paints a laid-out tree through an abstract painter, in tree units. graph_paint fills the extent
 * with the background and draws a time axis for genealogies that have a nonzero minimal gap.
 * graph_draw then walks the tree depth-first, drawing each visible edge, then the child's subtree,
 * then the node itself. Every text goes through graph_draw_text, which is first called with a null
 * painter to measure the text and then with the painter to draw it at a place derived from that
 * size. Line ends are moved to pixel centres.
 */
#include "compar/graph_draw.h"

#include <cmath>
#include <vector>

#include "compar/graph_text.h"
#include "text/lxm_codec.h"

namespace lexmere::compar {

namespace {

constexpr double kBoxMargin = 3;
constexpr double kDotRadius = 3;
// Caps the ticks of both axis loops together, so a tiny step against a long span cannot run on for
// ever.
constexpr int kMaxTicks = 10000;

// Rounds with graph_round and adds half a unit, so a line of width 1 along this coordinate covers
// one pixel column instead of two half-columns.
double pixel_centre(double v) { return graph_round(v) + 0.5; }

bool is_genealogy(const std::string& kind) { return kind == "genealogy" || kind == "genealogyList"; }

// Splits at each newline and drops a trailing carriage return from each line; "a\r\nb" gives "a"
// and "b", an empty label gives one empty line, and a trailing newline adds an empty last line.
std::vector<std::string> split_lines(const std::string& label) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = label.find('\n', start);
    std::string line = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void draw_axis(GraphPainter& painter, const GraphTree& tree, const std::string& kind) {
  const double scale = tree.horizontal_scale, latest = tree.latest_value, root = tree.root->value;
  // The latest value sits at 0, older values lie to the left on a log2 scale of their distance
  // plus one, and later values lie to the right on a linear scale; with scale 100 and latest 2,
  // value -1 lands at -log2(4)*100 = -200.
  auto x_of = [&](double v) { return v < latest ? -std::log2(latest - v + 1) * scale : (v - latest) * scale; };
  bool shares = kind == "genealogy" && tree.date_labels == 0;
  GraphFont font{kGraphLabelFace, tree.font_size};
  auto label_of = [&](double v) { return graph_format_number("%.2f", shares ? graph_date_to_share(v) : v); };
  // Measures the label first so it can be centred on x, puts it 1.2 label heights above y 0, and
  // draws the tick line from 0 down to the extent's bottom.
  auto mark = [&](double v, double x, GraphColour colour, bool dashed) {
    int w = 0, h = 0;
    std::string label = label_of(v);
    graph_draw_text(nullptr, label, w, h, font, colour, 0, 0);
    graph_draw_text(&painter, label, w, h, font, colour, x - w / 2.0, -1.2 * h);
    painter.polyline({{x, 0}, {x, tree.extent.bottom}}, colour, dashed);
  };

  int w = 0, h = 0;
  graph_draw_text(nullptr, graph_format_number("%.2f", root), w, h, font, kGraphAxis, 0, 0);
  // The axis is most crowded at the root, and the tick one step from it lies at least a root-label
  // width w away when step >= D(e-1)/e, with D = latest+1-root and e = 2^(w/scale). The step
  // doubles from 0.25 until this holds; e.g. w 40, scale 100, D 11 give e about 1.32 and a bound
  // of about 2.67, so the step becomes 4.
  double e = std::pow(2.0, w / scale);
  double step = 0.25;
  while (step < (e - 1) * (latest + 1 - root) / e && step < 1e9) step *= 2;

  int ticks = 0;
  // Ticks run from 0 down to the first one at or past the root, which may lie left of the root,
  // and from one step up to below latest, so 0 is never drawn twice.
  for (double v = 0; v > root - step && ticks < kMaxTicks; v -= step, ++ticks) mark(v, x_of(v), kGraphAxis, true);
  for (double v = step; v < latest && ticks < kMaxTicks; v += step, ++ticks) mark(v, x_of(v), kGraphAxis, true);
  // Genealogies get a dashed present-day mark at 2.0; other kinds get a solid one at the first
  // multiple of step at or after latest.
  if (kind == "genealogy") {
    mark(2.0, pixel_centre(x_of(2.0)), kGraphPresent, true);
  } else {
    double v = std::ceil(latest / step) * step;
    mark(v, pixel_centre(x_of(v)), kGraphPresent, false);
  }
}

std::vector<GraphPoint> edge_points(const GraphNode& node, const GraphEdge& edge) {
  std::vector<GraphPoint> points;
  if (edge.xs.empty()) {
    points = {{node.x, node.y}, {edge.child->x, edge.child->y}};
  } else {
    for (size_t i = 0; i < edge.xs.size() && i < edge.ys.size(); ++i) points.push_back({edge.xs[i], edge.ys[i]});
  }
  for (auto& p : points) p = {pixel_centre(p.x), pixel_centre(p.y)};
  return points;
}

// A filled arrowhead whose tip touches the top of the child's box.
void draw_arrowhead(GraphPainter& painter, const std::vector<GraphPoint>& points, const GraphNode& child) {
  if (points.size() < 2) return;
  GraphPoint from = points[points.size() - 2], to = points.back();
  double dx = to.x - from.x, dy = to.y - from.y;
  double length = std::hypot(dx, dy);
  if (length == 0) return;
  double ux = dx / length, uy = dy / length;
  // The distance from the child's centre to the top of its box, margin included.
  double reach = child.label_height / 2 + kBoxMargin;
  GraphPoint tip = to;
  // The tip is where the last segment crosses the top line of the box; a horizontal segment keeps
  // its end at the child's centre.
  if (dy != 0) {
    double t = (to.y - reach - from.y) / dy;
    tip = {from.x + t * dx, from.y + t * dy};
  }
  // The head is 0.75 reach long and spreads a quarter of that to each side along the perpendicular
  // (-uy, ux); label height 14 gives reach 10, length 7.5 and a base 3.75 wide.
  double back = 0.75 * reach, side = back / 4;
  GraphPoint base{tip.x - ux * back, tip.y - uy * back};
  painter.fillPolygon({tip, {base.x - uy * side, base.y + ux * side}, {base.x + uy * side, base.y - ux * side}},
                      kGraphBlack);
}

void draw_unlabelled_text(GraphPainter& painter, const GraphTree& tree, const GraphNode& node, const GraphFont& font) {
  bool leaf = node.edges.empty();
  int w = 0, h = 0;
  // A shown dating takes the place of the extra number: it goes to the right of a leaf's dot,
  // centred on it, or up and to the left of an inner dot.
  if (node.show_dating) {
    std::string text = graph_format_number(" (%.2f)", node.value);
    graph_draw_text(nullptr, text, w, h, font, kGraphDating, 0, 0);
    if (leaf) {
      graph_draw_text(&painter, text, w, h, font, kGraphDating, node.x + 3, node.y - h / 2.0);
    } else {
      graph_draw_text(&painter, text, w, h, font, kGraphDating, node.x - w - 1, node.y - h - 1);
    }
    return;
  }
  // A negative extra means no number; otherwise it is drawn at two thirds of the font size.
  if (node.extra < 0) return;
  GraphFont small{kGraphNumberFace, tree.font_size * 2 / 3};
  std::string text = graph_format_number("%d", node.extra);
  graph_draw_text(nullptr, text, w, h, small, kGraphExtra, 0, 0);
  if (leaf) {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, node.x + 3, node.y - h / 2.0);
  } else if (&node == tree.root) {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, node.x - 1, node.y - h - 3);
  } else {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, node.x - w - 1, node.y - h - 1);
  }
}

// The extra number (a grouping's bootstrap support) of a labelled node, in
// the same type and colour as beside a dot, placed about the node's box
// as it is about the dot: right of a leaf, above the root (whose left is
// the drawing's edge), to the upper left of another inner node, clear of
// the edge that comes in from the left at the node's middle.
void draw_labelled_extra(GraphPainter& painter, const GraphTree& tree, const GraphNode& node) {
  if (node.extra < 0) return;
  GraphFont small{kGraphNumberFace, tree.font_size * 2 / 3};
  std::string text = graph_format_number("%d", node.extra);
  int w = 0, h = 0;
  graph_draw_text(nullptr, text, w, h, small, kGraphExtra, 0, 0);
  const double left = node.x - node.label_width / 2 - kBoxMargin, right = node.x + node.label_width / 2 + kBoxMargin;
  const double top = node.y - node.label_height / 2 - kBoxMargin;
  if (node.edges.empty()) {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, right + 3, node.y - h / 2.0);
  } else if (&node == tree.root) {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, left, top - h - 1);
  } else {
    graph_draw_text(&painter, text, w, h, small, kGraphExtra, left - w - 1, top - h - 1);
  }
}

}  // namespace

void graph_draw_text(GraphPainter* painter, std::string_view marked_up, int& width, int& height, const GraphFont& font,
                     GraphColour colour, double x, double y) {
  // Reports the size even with a null painter, which is how callers measure a text before placing
  // it; the half unit matches pixel_centre.
  std::string utf8 = text::lxm_to_utf8(marked_up);
  GraphTextSize size = graph_measure_utf8(utf8, font);
  width = size.width;
  height = size.height;
  if (painter) painter->text(utf8, x + 0.5, y + 0.5 + height - 3 - size.baseline, font, colour);
}

void graph_draw_node_label(GraphPainter& painter, const GraphNode& node, const GraphFont& font) {
  // Each line starts at the rounded top-left of the label box, and the next line goes one measured
  // line height lower; a shown dating follows the last line, after that line's measured width.
  std::vector<std::string> lines = split_lines(node.label);
  double left = graph_round(node.x - node.label_width / 2);
  double top = graph_round(node.y - node.label_height / 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    int w = 0, h = 0;
    graph_draw_text(&painter, lines[i], w, h, font, kGraphBlack, left, top);
    if (i + 1 == lines.size() && node.show_dating) {
      int sw = 0, sh = 0;
      graph_draw_text(&painter, graph_format_number(" (%.2f)", node.value), sw, sh, font, kGraphDating, left + w, top);
    }
    top += h;
  }
}

void graph_draw(const GraphTree& tree, const GraphNode& node, GraphPainter& painter, const std::string& kind) {
  GraphFont font{kGraphLabelFace, tree.font_size};
  // Edges are drawn before the node so the node's box or dot covers the line ends; a hidden edge
  // or one without a child is skipped together with its subtree.
  for (const auto& edge : node.edges) {
    if (edge->hidden || !edge->child) continue;
    std::vector<GraphPoint> points = edge_points(node, *edge);
    painter.polyline(points, kGraphBlack, false);
    if (kind == "syntax") draw_arrowhead(painter, points, *edge->child);
    graph_draw(tree, *edge->child, painter, kind);
    // A syntax edge's label goes 5 units right of and below the bend, its second point, and is
    // drawn after the child's subtree so it lies on top of it.
    if (kind == "syntax" && !edge->label.empty() && points.size() > 1) {
      int w = 0, h = 0;
      graph_draw_text(&painter, edge->label, w, h, font, kGraphDating, points[1].x + 5, points[1].y + 5);
    }
  }
  if (node.no_label) {
    painter.disc(node.x, node.y, kDotRadius, kGraphBlack);
    draw_unlabelled_text(painter, tree, node, font);
  } else {
    // The box extends kBoxMargin beyond the label on each side and is painted in the node's
    // colour.
    painter.box(node.x - node.label_width / 2 - kBoxMargin, node.y - node.label_height / 2 - kBoxMargin,
                node.label_width + 2 * kBoxMargin, node.label_height + 2 * kBoxMargin, node.colour);
    graph_draw_node_label(painter, node, font);
    draw_labelled_extra(painter, tree, node);
  }
}

void graph_paint(GraphPainter& painter, const GraphTree& tree, const std::string& kind) {
  const GraphExtent& e = tree.extent;
  // The background covers the whole extent even when the tree has no root; the layout leaves
  // minimal_gap at 0 when it kept the scale at 1, and then no axis is drawn.
  painter.fillRect(e.left, e.top, e.width(), e.height(), kGraphBackground);
  if (!tree.root) return;
  if (is_genealogy(kind) && tree.minimal_gap != 0) draw_axis(painter, tree, kind);
  graph_draw(tree, *tree.root, painter, kind);
}

void graph_draw_picture(cairo_t* cr, const GraphTree& tree, const std::string& kind) {
  CairoGraphPainter painter(cr);
  graph_paint(painter, tree, kind);
}

}  // namespace lexmere::compar
