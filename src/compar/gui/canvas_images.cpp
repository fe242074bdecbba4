/*
 * Draws the canvas button pictures with cairo on an ARGB image surface. The id picks one of three
 * drawings: a magnifier, the letter F with a small magnifier, or a page. The surface is then
 * wrapped in a GTK image widget.
 */
#include "compar/gui/canvas_images.h"

#include <cmath>

#include "compar/graph_canvas.h"

namespace lexmere::compar::gui {

namespace {

// A magnifier: a lens at (cx, cy) of radius r with a handle to the lower
// right, a minus or plus sign inside.
void magnifier(cairo_t* cr, double cx, double cy, double r, bool plus) {
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 0.85, 0.92, 1);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // Filling with preserve keeps the circle as the current path, so the stroke that follows
  // outlines that same circle.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3.5);
  // d = r / sqrt 2 starts the handle on the rim at 45 degrees toward the lower right, since y
  // grows downward. With r = 9, the handle runs from about (20.4, 19.4) to (27.6, 26.6).
  double d = r / std::sqrt(2.0);
  cairo_move_to(cr, cx + d, cy + d);
  cairo_line_to(cr, cx + d + r * 0.8, cy + d + r * 0.8);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  double s = r * 0.55;
  cairo_move_to(cr, cx - s, cy);
  cairo_line_to(cr, cx + s, cy);
  if (plus) {
    cairo_move_to(cr, cx, cy - s);
    cairo_line_to(cr, cx, cy + s);
  }
  cairo_stroke(cr);
}

void letter(cairo_t* cr, const char* text, double x, double y, double size) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.4);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

// A page with a folded corner and the letters of the metafile.
void metafile(cairo_t* cr) {
  cairo_set_line_width(cr, 1);
  // The half-unit coordinates centre the 1-unit lines on pixel rows and columns, so the edges stay
  // sharp.
  cairo_move_to(cr, 6.5, 2.5);
  cairo_line_to(cr, 22.5, 2.5);
  cairo_line_to(cr, 28.5, 8.5);
  cairo_line_to(cr, 28.5, 29.5);
  cairo_line_to(cr, 6.5, 29.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_stroke(cr);
  // This draws the fold line of the dog-ear cut off the page's top-right corner.
  cairo_move_to(cr, 22.5, 2.5);
  cairo_line_to(cr, 22.5, 8.5);
  cairo_line_to(cr, 28.5, 8.5);
  cairo_stroke(cr);
  letter(cr, "WMF", 7.5, 21, 6.5);
}

}  // namespace

GtkWidget* canvas_button_image(int id) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasButtonSize, kCanvasImageHeight);
  cairo_t* cr = cairo_create(s);
  switch (id) {
    case kCanvasZoomOut: magnifier(cr, 14, 13, 9, false); break;
    case kCanvasZoomIn: magnifier(cr, 14, 13, 9, true); break;
    case kCanvasFontDown:
    case kCanvasFontUp:
      letter(cr, "F", 2, 22, 20);
      magnifier(cr, 21, 18, 6, id == kCanvasFontUp);
      break;
    // Any id other than the four magnifier ids gets the page drawing.
    default: metafile(cr); break;
  }
  cairo_destroy(cr);
  GtkWidget* image = gtk_image_new_from_surface(s);
  // This drops this function's reference to the surface; the image keeps the surface it shows.
  cairo_surface_destroy(s);
  return image;
}

}  // namespace lexmere::compar::gui
