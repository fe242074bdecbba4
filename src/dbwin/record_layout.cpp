/*
 * Computes record view measures: one text line's height, and row heights bounded by line counts.
 */
#include "dbwin/record_layout.h"

#include <algorithm>

namespace lexmere::dbwin {

int recview_line_height(MarkupDevice& dev, int zoom, bool text_mode) {
  MarkupRect r{0, 0, 1000, 1000};
  if (text_mode) return markup_draw_text(dev, "Oj", r, MARKUP_PLAIN | MARKUP_UTF8 | MARKUP_MEASURE, zoom);
  return markup_draw_text(dev, "Oj", r, MARKUP_MEASURE, zoom);
}

int recview_row_height(int measured, int line_height) {
  // With a line height of 16, a measured 5 gives 17 and a measured 300 gives 161.
  return std::clamp(measured, line_height, 10 * line_height) + 1;
}

}  // namespace lexmere::dbwin
