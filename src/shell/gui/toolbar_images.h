// The program's own pictures, drawn by code: the strip of 50 tool-bar
// images of 16 x 16 pixels (bitmap 4097) and the program icon (4098).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace lexmere::gui {

constexpr int kToolbarImageCount = 50;
constexpr int kToolbarImageSize = 16;

// The 800 x 16 strip; the caller owns the reference.
GdkPixbuf* toolbarStrip();
// Image i of the strip (a new reference), or nullptr outside 0..49.
GdkPixbuf* toolbarImage(int i);
// The program icon at the given size (a new reference).
GdkPixbuf* programIcon(int size);

}  // namespace lexmere::gui
