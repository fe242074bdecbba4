// Image exports of a laid-out view. Each writes a temporary file in the
// target's folder and renames it over the target only when the whole image
// was written; false when anything failed, and then nothing is left.
#pragma once

#include <string>

#include "compar/graph_model.h"

namespace lexmere::compar {

// Millimetres per pixel of a 96 dpi screen, for callers without a display.
inline constexpr double kHeadlessMillimetresPerPixel = 25.4 / 96;

bool graph_export_eps(const GraphView& view, const std::string& file_name);
bool graph_export_svg(const GraphView& view, const std::string& file_name);
bool graph_export_png(const GraphView& view, const std::string& file_name);
// The metafile's frame is the tree's extent times the given millimetres per
// pixel; its description is "Lexmere".
bool graph_export_emf(const GraphView& view, const std::string& file_name, double mm_per_pixel_x = kHeadlessMillimetresPerPixel,
                      double mm_per_pixel_y = kHeadlessMillimetresPerPixel);

}  // namespace lexmere::compar
