// Text of the drawing engine: the label font, measuring with pango, number
// formatting for labels and the axis's retention shares.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::compar {

// The label face. Where fontconfig does not know it, the Times-metric
// Liberation Serif stands in (a plain fontconfig fallback would pick a sans
// face of other widths).
inline constexpr const char* kGraphLabelFace = "Times New Roman PSMT Pro";
inline constexpr const char* kGraphNumberFace = "sans-serif";

struct GraphFont {
  std::string face = kGraphLabelFace;
  double size = 12.0;  // in drawing units (pixels at zoom 1)
};

struct GraphTextSize {
  int width = 0;
  int height = 0;
  double baseline = 0;  // from the top of the text
};

// The family pango is asked for when the face is requested.
std::string graph_font_family(std::string_view face);

// Measures UTF-8 text in the font; one line.
GraphTextSize graph_measure_utf8(std::string_view utf8, const GraphFont& font);

// The number formatted by a printf format in the C locale, its minus sign
// replaced by the marked-up escape of the typographic minus.
std::string graph_format_number(const char* format, double value);

// The greatest share p of 1.00, 0.99, ... 0.01 for which the standard formula
// at rate 0.05 gives more than 2 - v thousand years; 0 when none does.
double graph_date_to_share(double v);

// printf of one number in the C locale, whatever the program's locale.
std::string format_c_locale(const char* format, double value);

}  // namespace lexmere::compar
