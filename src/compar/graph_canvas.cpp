/*
 * Handles a graph view's window behaviour: zooming, font size, scrolling, hit testing and editing
 * of genealogy nodes. The draw rectangle (draw_left..draw_right, draw_top..draw_bottom) gives
 * where the scaled drawing lies in the window. Zoom and scrolling move it,
 * graph_canvas_paint_origin fits it before painting, and graph_canvas_to_tree maps window points
 * back through it and the scale. Changes of scale, font, labels or node visibility end in
 * graph_calc_coordinates so that the layout is recomputed. Parent lookup and hiding walk the tree
 * with explicit stacks and a seen list.
 */
#include "compar/graph_canvas.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "compar/graph_export.h"
#include "compar/graph_layout.h"
#include "compar/graph_text.h"
#include "runtime/core/host.h"
#include "shell/dialog_model.h"
#include "text/lxm_codec.h"

namespace lexmere::compar {

namespace {

// Without a picture, both sizes are 0.
double client_width(const GraphView& view) { return view.picture ? view.picture->pictureWidth() : 0; }
double client_height(const GraphView& view) { return view.picture ? view.picture->pictureHeight() : 0; }

// Moves one axis of the drawing rectangle away from (factor > 1) or towards
// the centre.
void scale_about(double& low, double& high, double centre, double factor) {
  // For example, centre 100, low 50, high 150 and factor 2 give 0 and 200.
  low = centre + (low - centre) * factor;
  high = centre + (high - centre) * factor;
}

// Places one axis of the drawing for painting (see graph_canvas_paint_origin).
void fit_axis(double& low, double& high, double client) {
  double size = high - low;
  // A drawing 300 wide in a client 500 wide is centred at low = 100. A drawing 800 wide whose high
  // edge is 400 gets low = -300, so its right edge meets the client's. Otherwise the scroll offset
  // is kept.
  if (client > size) {
    low = (client - size) / 2;
  } else if (high < client) {
    low = client - size;
  }
  high = low + size;
}

}  // namespace

bool graph_canvas_is_genealogy(const GraphView& view) {
  return view.kind == "genealogy" || view.kind == "genealogyList";
}

void graph_canvas_zoom(GraphView& view, bool in) {
  double factor = in ? kCanvasZoomFactor : 1 / kCanvasZoomFactor;
  scale_about(view.draw_left, view.draw_right, client_width(view) / 2, factor);
  scale_about(view.draw_top, view.draw_bottom, client_height(view) / 2, factor);
  view.scale *= factor;
  if (!in) {
    // After zooming out, an edge that moved inside the window is pulled back to 0, keeping the
    // drawing's size.
    if (view.draw_left > 0) {
      view.draw_right -= view.draw_left;
      view.draw_left = 0;
    }
    if (view.draw_top > 0) {
      view.draw_bottom -= view.draw_top;
      view.draw_top = 0;
    }
  }
  graph_calc_coordinates(view);
}

bool graph_canvas_change_font(GraphView& view, int delta) {
  if (!view.tree) return false;
  double size = view.tree->font_size + delta;
  // A size outside the allowed range is rejected and the font stays as it was.
  if (size < kCanvasMinFontSize || size > kCanvasMaxFontSize) return false;
  view.tree->font_size = size;
  graph_calc_coordinates(view);
  return true;
}

GraphScrollBar graph_canvas_scroll_bar(const GraphView& view, bool horizontal) {
  double low = horizontal ? view.draw_left : view.draw_top;
  double high = horizontal ? view.draw_right : view.draw_bottom;
  GraphScrollBar bar;
  bar.range = std::max(0.0, high - low);
  bar.page = horizontal ? client_width(view) : client_height(view);
  // The position is how far the drawing has been scrolled left or up.
  bar.position = low < 0 ? -low : 0;
  return bar;
}

void graph_canvas_scroll_to(GraphView& view, bool horizontal, double position) {
  GraphScrollBar bar = graph_canvas_scroll_bar(view, horizontal);
  // Clamping keeps the last page full; a drawing smaller than the page is pinned at 0.
  position = std::clamp(position, 0.0, std::max(0.0, bar.range - bar.page));
  double& low = horizontal ? view.draw_left : view.draw_top;
  double& high = horizontal ? view.draw_right : view.draw_bottom;
  double size = high - low;
  low = -position;
  high = low + size;
  if (view.picture) view.picture->invalidate();
}

GraphPoint graph_canvas_paint_origin(GraphView& view) {
  fit_axis(view.draw_left, view.draw_right, client_width(view));
  fit_axis(view.draw_top, view.draw_bottom, client_height(view));
  return {view.draw_left, view.draw_top};
}

GraphPoint graph_canvas_to_tree(const GraphView& view, double x, double y) {
  const GraphExtent extent = view.tree ? view.tree->extent : GraphExtent{};
  return {(x - view.draw_left) / view.scale + extent.left, (y - view.draw_top) / view.scale + extent.top};
}

GraphNode* graph_canvas_node_at(const GraphView& view, double x, double y) {
  if (!view.tree) return nullptr;
  GraphPoint p = graph_canvas_to_tree(view, x, y);
  for (auto& node : view.tree->nodes) {
    // The first visible node in tree order whose shape contains the point wins.
    if (!node->hidden && graph_point_in_node(*node, p.x, p.y)) return node.get();
  }
  return nullptr;
}

GraphNode* graph_canvas_find_parent(GraphNode* from, const GraphNode* node) {
  // An explicit stack, so that no tree, however deep, reaches the machine
  // stack; a node met twice (a malformed tree) is not walked again.
  std::vector<GraphNode*> pending{from};
  std::vector<const GraphNode*> seen;
  while (!pending.empty()) {
    GraphNode* n = pending.back();
    pending.pop_back();
    // Null children and nodes already walked are skipped.
    if (!n || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    for (auto& edge : n->edges) {
      if (edge->child == node) return n;
    }
    // Children are pushed in reverse so that they are popped in edge order.
    for (auto it = n->edges.rbegin(); it != n->edges.rend(); ++it) pending.push_back((*it)->child);
  }
  return nullptr;
}

void graph_canvas_set_hidden(GraphNode& node, bool hidden) {
  std::vector<GraphNode*> pending{&node};
  std::vector<const GraphNode*> seen;
  while (!pending.empty()) {
    GraphNode* n = pending.back();
    pending.pop_back();
    if (!n || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    n->hidden = hidden;
    // Every node in the subtree is uncollapsed, so a subtree that is shown again appears fully
    // expanded.
    n->collapsed = false;
    for (auto& edge : n->edges) {
      edge->hidden = hidden;
      pending.push_back(edge->child);
    }
  }
}

void graph_canvas_hide_inner_labels(shell::Dialog* form, size_t no_label_item, GraphView& view) {
  if (!view.tree) return;
  for (auto& node : view.tree->nodes) {
    // Only nodes with edges lose their labels; leaves keep theirs.
    if (!node->edges.empty()) node->no_label = true;
  }
  // The form's checkbox is ticked too, so that accepting the form does not restore this node's
  // label from the old check state.
  if (form && no_label_item < form->items().size() && form->view()) form->view()->setChecked(no_label_item, true);
  graph_calc_coordinates(view);
}

GraphDateBounds graph_canvas_date_bounds(const GraphTree& tree, const GraphNode& node) {
  // The low bound is the parent's value; the high bound is the smallest child value for inner
  // nodes. The root keeps -100 and leaves keep 2.5: a node under a parent at 1.2, with children at
  // 1.5 and 1.8, may take 1.2 to 1.5.
  GraphDateBounds bounds{-100, 2.5};
  GraphNode* root = tree.root;
  if (GraphNode* parent = graph_canvas_find_parent(root, &node)) bounds.low = parent->value;
  if (!node.edges.empty()) {
    bounds.high = std::numeric_limits<double>::max();
    for (auto& edge : node.edges) {
      if (edge->child) bounds.high = std::min(bounds.high, edge->child->value);
    }
  }
  return bounds;
}

bool graph_canvas_edit_node(GraphView& view, GraphNode& node) {
  using namespace shell;
  const bool inner = !node.edges.empty();
  GraphDateBounds bounds = view.tree ? graph_canvas_date_bounds(*view.tree, node) : GraphDateBounds{-100, 2.5};
  std::string title = text::lxm_to_utf8(node.label) + format_c_locale(" (%.2f)", node.value);
  std::string date_prompt =
      "Enter new date (" + format_c_locale("%.2f", bounds.low) + " ... " + format_c_locale("%.2f", bounds.high) + ")";

  auto d = dialog_new(title, "");
  auto flag = [](bool on) {
    ValueCell c;
    c.integer = on ? 1 : 0;
    return c;
  };
  ValueCell label;
  label.text = node.label;
  ValueCell date;
  date.number = node.value;
  dialog_add_item(*d, dialog_item_new(DI_TEXT, "Enter new label", label, {}, validate_not_empty));
  dialog_add_item(*d, dialog_item_new(DI_NUMBER, date_prompt, date, {}, validate_range(bounds.low, bounds.high)));
  // Item indices are recorded because the button and Collapse items exist only for inner nodes,
  // which shifts the later positions.
  const size_t no_label = d->items().size();
  dialog_add_item(*d, dialog_item_new(DI_CHECK, "No label", flag(node.no_label)));
  size_t collapse = 0;
  if (inner) {
    ItemExtra button;
    // The view is captured by reference; the button can act only while the form runs.
    button.button = [&view, no_label](Dialog& form, size_t) {
      graph_canvas_hide_inner_labels(&form, no_label, view);
      return xb::Item();
    };
    dialog_add_item(*d, dialog_item_new(DI_BUTTON, "No label for all non-leaf nodes", {}, std::move(button)));
    collapse = d->items().size();
    dialog_add_item(*d, dialog_item_new(DI_CHECK, "Collapse", flag(node.collapsed)));
  }
  const size_t dating = d->items().size();
  dialog_add_item(*d, dialog_item_new(DI_CHECK, "Show dating", flag(node.show_dating)));

  auto values = dialog_run_form(*d);
  if (values) {
    // Label and date are always items 0 and 1, by insertion order.
    node.label = (*values)[0].text;
    node.value = (*values)[1].number;
    node.no_label = (*values)[no_label].integer != 0;
    node.show_dating = (*values)[dating].integer != 0;
    // Toggling Collapse flips each edge's hidden flag and hides or shows each child's whole
    // subtree.
    if (inner && ((*values)[collapse].integer != 0) != node.collapsed) {
      node.collapsed = !node.collapsed;
      for (auto& edge : node.edges) {
        edge->hidden = !edge->hidden;
        if (edge->child) graph_canvas_set_hidden(*edge->child, node.collapsed);
      }
    }
  }
  // Recomputed even on cancel, since the "No label" button may already have changed the nodes.
  graph_calc_coordinates(view);
  return values.has_value();
}

bool graph_canvas_click(GraphView& view, double x, double y) {
  // Clicks act only on genealogy views.
  if (!graph_canvas_is_genealogy(view)) return false;
  GraphNode* node = graph_canvas_node_at(view, x, y);
  if (!node) return false;
  graph_canvas_edit_node(view, *node);
  return true;
}

bool graph_canvas_save_metafile(GraphView& view, double mm_per_pixel_x, double mm_per_pixel_y) {
  std::optional<std::string> name = shell::dialog_ask_string("WMF file name", "Enter file name:");
  // A cancelled or empty name creates no file and shows no message.
  if (!name || name->empty()) return false;
  if (graph_export_emf(view, *name, mm_per_pixel_x, mm_per_pixel_y)) return true;
  graph_canvas_could_not_create(*name);
  return false;
}

void graph_canvas_could_not_create(const std::string& path) {
  xb::host().messageBox("Could not create " + path, "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
}

}  // namespace lexmere::compar
