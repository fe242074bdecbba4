// What the drawing engine draws after a layout: the background, the time
// axis of genealogies, the edges, the node boxes and their texts.
#pragma once

#include <string>
#include <string_view>

#include "compar/graph_model.h"
#include "compar/graph_painter.h"

namespace lexmere::compar {

// Fixed colours of the drawing.
inline constexpr GraphColour kGraphBackground{0.9, 0.9, 0.9};
inline constexpr GraphColour kGraphAxis{0, 0.5, 0};
inline constexpr GraphColour kGraphPresent{1, 0, 0};
inline constexpr GraphColour kGraphBlack{0, 0, 0};
inline constexpr GraphColour kGraphDating{0, 0, 200 / 255.0};
inline constexpr GraphColour kGraphExtra{0, 0, 100 / 255.0};

// The whole picture of a laid-out tree, in tree units.
void graph_paint(GraphPainter& painter, const GraphTree& tree, const std::string& kind);
void graph_draw_picture(cairo_t* cr, const GraphTree& tree, const std::string& kind);

// Draws a node's subtree.
void graph_draw(const GraphTree& tree, const GraphNode& node, GraphPainter& painter, const std::string& kind);

// Draws a labelled node's text.
void graph_draw_node_label(GraphPainter& painter, const GraphNode& node, const GraphFont& font);

// Measures a marked-up text; when drawing, places its baseline at
// y + height - 3, half a unit in from x and y.
void graph_draw_text(GraphPainter* painter, std::string_view marked_up, int& width, int& height, const GraphFont& font,
                     GraphColour colour, double x, double y);

}  // namespace lexmere::compar
