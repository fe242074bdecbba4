// The pictures of the graph canvas's buttons, drawn by the program: 34 x 32
// images of a magnifier with a minus or plus sign, the letter F with such a
// magnifier, and the metafile sign.
#pragma once

#include <gtk/gtk.h>

namespace lexmere::compar::gui {

// The image for a canvas button id (11 ... 15); a new floating widget.
GtkWidget* canvas_button_image(int id);

}  // namespace lexmere::compar::gui
