// What a graph canvas does, apart from its widgets: the view's zoom, font
// size, scrolling and painting offsets, the click that picks a node of a
// genealogy, and the form that edits that node.
//
// The view's drawing rectangle (draw_left ... draw_bottom) is where the
// recorded drawing stands in the picture window: its left and top are the
// painting offsets, negative while the drawing is scrolled. The picture's
// client size comes from view.picture.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "compar/graph_model.h"
#include "compar/graph_painter.h"

namespace lexmere::shell {
class Dialog;
}

namespace lexmere::compar {

// The canvas's buttons, left to right in one row above the picture.
enum GraphCanvasButton : int {
  kCanvasZoomOut = 11,
  kCanvasZoomIn = 12,
  kCanvasFontDown = 13,
  kCanvasFontUp = 14,
  kCanvasMetafile = 15,  // syntax trees only
};
struct GraphCanvasButtonPlace {
  int id;
  int x;
};
inline constexpr std::array<GraphCanvasButtonPlace, 5> kCanvasButtons{
    {{kCanvasZoomOut, 0}, {kCanvasZoomIn, 37}, {kCanvasFontDown, 74}, {kCanvasFontUp, 111}, {kCanvasMetafile, 148}}};
inline constexpr int kCanvasButtonSize = 34;    // the buttons are square
inline constexpr int kCanvasImageHeight = 32;   // their images are 34 x 32
inline constexpr int kCanvasPictureTop = 37;    // the picture starts below the row
inline constexpr double kCanvasZoomFactor = 1.2;
inline constexpr double kCanvasMinFontSize = 8;
inline constexpr double kCanvasMaxFontSize = 36;

// True for the kinds whose nodes are edited by a click.
bool graph_canvas_is_genealogy(const GraphView& view);

// Zooms about the centre of the picture by 1.2 and lays the tree out again.
void graph_canvas_zoom(GraphView& view, bool in);

// Changes the tree's font size by delta within 8 ... 36 and lays the tree
// out again; false (and nothing done) when the size would leave the range.
bool graph_canvas_change_font(GraphView& view, int delta);

// A scroll bar of the picture: positions 0 ... range, page the client size.
struct GraphScrollBar {
  double range = 0;
  double page = 0;
  double position = 0;
};
GraphScrollBar graph_canvas_scroll_bar(const GraphView& view, bool horizontal);
// Moves the drawing to a scroll position, kept within the range.
void graph_canvas_scroll_to(GraphView& view, bool horizontal, double position);

// Where the recording is painted in a picture of the client size: a
// drawing narrower than the picture is centred; one whose far end lies
// inside the picture is moved to meet its edge; the same vertically. The
// view keeps the offsets found.
GraphPoint graph_canvas_paint_origin(GraphView& view);

// A picture point in tree units.
GraphPoint graph_canvas_to_tree(const GraphView& view, double x, double y);
// The first visible node that holds the picture point, or null.
GraphNode* graph_canvas_node_at(const GraphView& view, double x, double y);

// The node with an edge to the given node, searched depth-first from
// `from`; null when there is none.
GraphNode* graph_canvas_find_parent(GraphNode* from, const GraphNode* node);
// Sets the node's and its edges' hidden flag, clears its collapse mark,
// and does the same for every node below it.
void graph_canvas_set_hidden(GraphNode& node, bool hidden);
// Marks every node with edges as unlabelled, ticks the form's "No label"
// box (item no_label_item; no form: none) and lays the tree out again.
void graph_canvas_hide_inner_labels(shell::Dialog* form, size_t no_label_item, GraphView& view);

// The values a node may take: from its parent's (-100 for the root) to the
// smallest of its children's (2.5 for a leaf), both included.
struct GraphDateBounds {
  double low;
  double high;
};
GraphDateBounds graph_canvas_date_bounds(const GraphTree& tree, const GraphNode& node);

// Edits the node in its form; the tree is laid out again afterwards, OK or
// not. True when the form was accepted.
bool graph_canvas_edit_node(GraphView& view, GraphNode& node);
// A left click at a picture point: in genealogies, edits the node there.
// True when a node was edited.
bool graph_canvas_click(GraphView& view, double x, double y);

// The metafile of a syntax tree: asks for the name and writes it; a
// failure is shown. False when nothing was written.
bool graph_canvas_save_metafile(GraphView& view, double mm_per_pixel_x, double mm_per_pixel_y);

// Tells the user that a picture or tree file could not be written.
void graph_canvas_could_not_create(const std::string& path);

}  // namespace lexmere::compar
