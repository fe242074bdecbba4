// The measures of the record view: one row per visible field, a label
// column of 22 average characters at the left, and the value drawn by the
// field's renderer at the right, as high as its content but at least one
// line and at most ten, plus 1 pixel for the separating line.
#pragma once

#include "dbwin/markup_draw.h"

namespace lexmere::dbwin {

// The height of one text line: "Oj" measured in a 1000 x 1000 rectangle at
// the zoom (plain text in text mode, marked-up text otherwise).
int recview_line_height(MarkupDevice& dev, int zoom, bool text_mode);
// A row's height from its measured content.
int recview_row_height(int measured, int line_height);
// The label column: 11 times twice the average character width.
constexpr int recview_label_width(int double_char_width) { return 11 * double_char_width; }

}  // namespace lexmere::dbwin
