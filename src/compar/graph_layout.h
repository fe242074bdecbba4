// Layout of the drawing engine's trees: genealogies on a logarithmic time
// axis ("genealogy", "genealogyList") and syntax trees ("syntax").
#pragma once

#include "compar/graph_model.h"

namespace lexmere::compar {

// Lays the tree out for the view's kind, records the drawing, sets the
// drawing extent and asks the picture to repaint.
void graph_calc_coordinates(GraphView& view);

// The steps, callable on their own (the tree box colours and measures).
void graph_measure_nodes(GraphTree& tree);
void graph_assign_colors(GraphTree& tree);
// Places the node's subtree below the running cursor (genealogies).
void graph_place_subtree(GraphNode& node, double& cursor);
// True when a corner of the node's box lies in the box of a visible node of
// its own subtree, both enlarged by 3 units.
bool graph_find_overlap(const GraphNode& node);
// Lays out a syntax subtree from the x cursor at height y; gives the right edge.
double graph_layout_children(GraphNode& node, double cursor, double y);
// Moves the node and its visible subtree right by dx.
void graph_shift_subtree(GraphNode& node, double dx);

}  // namespace lexmere::compar
