/*
 * Draws every tool-bar picture and the program icon with cairo instead of loading bitmaps.
 * drawImage paints picture i in a cell 16 units wide. toolbarStrip runs it once for each index,
 * side by side on one surface, turns that into a pixbuf and keeps it. toolbarImage cuts single
 * cells out of that cached strip. programIcon draws again on every call, scaling the same 16-unit
 * coordinates to the requested size.
 */
#include "shell/gui/toolbar_images.h"

#include <gdk/gdk.h>

#include <cmath>

namespace lexmere::gui {

namespace {
// Each image is drawn in its own 16 x 16 cell with simple strokes; the
// strip is made once.
void rgb(cairo_t* cr, unsigned c) { cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0); }

// The triangle is filled, not stroked, with whatever source colour was set before the call.
void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_line_to(cr, x3, y3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Centres the text's ink box on the cell centre (8, 8). Subtracting the bearings cancels the
// glyphs' offset from the drawing origin, so the text lands in the middle of the cell whatever its
// extents. The source colour stays set to color afterwards.
void letters(cairo_t* cr, const char* text, double size, bool bold, bool italic, unsigned color) {
  rgb(cr, color);
  cairo_select_font_face(cr, "DejaVu Sans", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // Example: ink 10 wide with an x_bearing of 1 gets the origin 8 - 5 - 1 = 2, so the ink covers 3
  // to 13, centred on 8.
  cairo_move_to(cr, 8 - ext.width / 2 - ext.x_bearing, 8 - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, text);
}

// The half-unit offset puts the one-unit outline on pixel centres. The page is filled white first,
// and the same path is then stroked dark. The dark source stays set afterwards, and later drawing
// in the cell inherits it unless it sets its own.
void page(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
  rgb(cr, 0xFFFFFF);
  cairo_fill_preserve(cr);
  rgb(cr, 0x303030);
  cairo_stroke(cr);
}

// Draws a lens circle centred at 6.5, a thicker handle toward the lower right and a horizontal bar
// across the lens. For plus, a vertical bar is added, and both bars are stroked together at the
// end.
void magnifier(cairo_t* cr, bool plus) {
  rgb(cr, 0x303030);
  cairo_set_line_width(cr, 1.5);
  cairo_arc(cr, 6.5, 6.5, 4.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 14.5, 14.5);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, 4, 6.5);
  cairo_line_to(cr, 9, 6.5);
  if (plus) {
    cairo_move_to(cr, 6.5, 4);
    cairo_line_to(cr, 6.5, 9);
  }
  cairo_stroke(cr);
}

void rows(cairo_t* cr, int marked, unsigned markColor) {
  for (int r = 0; r < 4; ++r) {
    cairo_rectangle(cr, 1.5, 2.5 + r * 3, 13, 2);
    rgb(cr, r == marked ? markColor : 0xD8D8D8);
    cairo_fill(cr);
  }
}

// Each picture starts at line width 1; an index with no case leaves its cell untouched.
void drawImage(cairo_t* cr, int i) {
  cairo_set_line_width(cr, 1);
  const unsigned blue = 0x1F4E9C, green = 0x2E8B3A, red = 0xB22222, dark = 0x303030;
  switch (i) {
    case 0: rgb(cr, blue); triangle(cr, 11, 3, 11, 13, 4, 8); break;   // previous record
    case 1: rgb(cr, blue); triangle(cr, 5, 3, 5, 13, 12, 8); break;    // next record
    case 2: page(cr, 3, 1, 10, 14); break;                             // new document
    case 3:                                                            // open folder
      // The folder is filled at whole coordinates and then outlined at half coordinates, so the
      // one-unit border lands on pixel centres.
      rgb(cr, 0xE0B040); cairo_rectangle(cr, 1, 4, 14, 10); cairo_fill(cr);
      rgb(cr, 0xB08020); cairo_rectangle(cr, 1.5, 4.5, 13, 9); cairo_stroke(cr); break;
    case 4:                                                            // save
      rgb(cr, blue); cairo_rectangle(cr, 2, 2, 12, 12); cairo_fill(cr);
      rgb(cr, 0xFFFFFF); cairo_rectangle(cr, 4, 3, 8, 4); cairo_fill(cr); break;
    case 5: letters(cr, "\xE2\x9C\x82", 13, false, false, dark); break;  // cut
    case 6: page(cr, 1, 1, 8, 10); page(cr, 6, 5, 8, 10); break;          // copy
    case 7:                                                               // paste
      rgb(cr, 0xA0703A); cairo_rectangle(cr, 2, 2, 10, 13); cairo_fill(cr); page(cr, 6, 6, 8, 9); break;
    case 8: letters(cr, "\xE2\x86\xB6", 14, true, false, dark); break;   // undo
    case 9: letters(cr, "\xE2\x86\xB7", 14, true, false, dark); break;   // redo
    case 10: magnifier(cr, false); break;                                // find
    case 11: magnifier(cr, false); rgb(cr, green); triangle(cr, 11, 1, 11, 7, 15, 4); break;  // find next
    case 12:                                                             // top of the table
      rgb(cr, blue); cairo_rectangle(cr, 3, 3, 2, 10); cairo_fill(cr); triangle(cr, 13, 3, 13, 13, 6, 8); break;
    case 13:                                                             // bottom of the table
      rgb(cr, blue); cairo_rectangle(cr, 11, 3, 2, 10); cairo_fill(cr); triangle(cr, 3, 3, 3, 13, 10, 8); break;
    case 14:                                                             // print record
      rgb(cr, 0x909090); cairo_rectangle(cr, 1, 6, 14, 6); cairo_fill(cr);
      page(cr, 4, 1, 8, 5); page(cr, 4, 10, 8, 5); break;
    case 15:                                                             // edit / browse
      rgb(cr, dark);
      // The four rectangles and the divider form one path, stroked with a single call.
      for (int k = 0; k < 4; ++k) { cairo_rectangle(cr, 1.5, 1.5 + k * 3.5, 13, 3.5); }
      cairo_move_to(cr, 6.5, 1.5); cairo_line_to(cr, 6.5, 15.5); cairo_stroke(cr); break;
    case 16: letters(cr, "A", 14, true, true, red); break;               // graphic mode
    case 17: magnifier(cr, true); break;                                 // zoom in
    case 18: magnifier(cr, false); break;                                // zoom out
    case 19: letters(cr, "T", 13, false, false, dark); break;            // text mode
    case 20: letters(cr, "B", 13, true, false, dark); break;
    case 21: letters(cr, "I", 13, false, true, dark); break;
    // The underline is a filled one-unit bar below the letter, drawn after it in the same dark
    // colour.
    case 22: letters(cr, "U", 12, false, false, dark); rgb(cr, dark); cairo_rectangle(cr, 3, 14, 10, 1); cairo_fill(cr); break;
    case 23: letters(cr, "x\xC2\xB2", 11, false, false, dark); break;    // superscript
    case 24: letters(cr, "x\xE2\x82\x82", 11, false, false, dark); break;  // subscript
    case 25: letters(cr, "\xE2\x88\x9E", 14, true, false, blue); break;  // hyperlink
    case 26: rows(cr, 1, green); break;                                  // insert record
    case 27: rows(cr, 2, red); break;                                    // delete record
    case 28: rows(cr, 3, green); break;                                  // append record
    case 29:                                                             // filter
      rgb(cr, dark); triangle(cr, 1, 2, 15, 2, 8, 10); cairo_rectangle(cr, 7, 9, 2, 6); cairo_fill(cr); break;
    case 30: letters(cr, "\xE2\x86\x95", 14, true, false, blue); break;  // sort
    case 31: letters(cr, "ix", 11, true, false, blue); break;            // index
    case 32: letters(cr, "?", 14, true, false, blue); break;             // help
    case 33: letters(cr, "#", 14, true, false, dark); break;             // numeric fields
    case 34: letters(cr, "\xC2\xB9", 14, true, false, dark); break;      // footnote
    case 35:                                                             // table
      rgb(cr, dark); cairo_rectangle(cr, 1.5, 2.5, 13, 11); cairo_move_to(cr, 1.5, 7.5); cairo_line_to(cr, 14.5, 7.5);
      cairo_move_to(cr, 8, 2.5); cairo_line_to(cr, 8, 13.5); cairo_stroke(cr); break;
    case 36: letters(cr, "abc", 8, true, false, green); break;           // spelling
    case 37: letters(cr, "py", 11, true, false, red); break;             // pinyin input
    case 38:                                                             // tree
      rgb(cr, green); cairo_move_to(cr, 8, 2); cairo_line_to(cr, 3, 14); cairo_move_to(cr, 8, 2);
      cairo_line_to(cr, 13, 14); cairo_move_to(cr, 8, 2); cairo_line_to(cr, 8, 14); cairo_stroke(cr); break;
    case 39:                                                             // graph
      rgb(cr, blue); cairo_move_to(cr, 1, 14); cairo_line_to(cr, 5, 8); cairo_line_to(cr, 9, 11);
      cairo_line_to(cr, 15, 3); cairo_stroke(cr); break;
    case 40: letters(cr, "\xE2\x8C\xA8", 14, false, false, dark); break;  // keyboard
    case 41:                                                              // lock
      rgb(cr, 0xC09020); cairo_rectangle(cr, 3, 7, 10, 8); cairo_fill(cr); rgb(cr, dark);
      // The arc from pi to 2 pi is the upper half circle, because cairo's y axis points down. It
      // sits on the top edge of the body at y 7.
      cairo_arc(cr, 8, 7, 3.5, M_PI, 2 * M_PI); cairo_stroke(cr); break;
    case 42: letters(cr, "R", 13, true, false, blue); break;             // registry
    case 43: letters(cr, "i", 14, true, false, blue); break;             // information
    case 44: rgb(cr, red); cairo_rectangle(cr, 4, 1, 8, 14); cairo_fill(cr); break;  // exit
    case 45:                                                             // tile
      page(cr, 1, 1, 6, 13); page(cr, 8, 1, 6, 13); break;
    case 46: page(cr, 1, 1, 9, 9); page(cr, 3, 3, 9, 9); page(cr, 5, 5, 9, 9); break;  // cascade
    case 47: page(cr, 1, 3, 8, 10); rgb(cr, green); triangle(cr, 10, 4, 10, 12, 15, 8); break;  // next window
    case 48: letters(cr, "&", 14, true, false, dark); break;             // macro expression
    case 49: letters(cr, "\xE2\x9A\x99", 14, false, false, dark); break;  // configuration
    default: break;
  }
}
}  // namespace

// The strip is built on the first call and kept in a static. Every call, the first included,
// returns an extra reference, so callers release theirs without freeing the cached strip.
GdkPixbuf* toolbarStrip() {
  static GdkPixbuf* strip = nullptr;
  if (!strip) {
    // 50 cells of 16 units give 800 x 16. A new image surface starts fully transparent, so the
    // undrawn parts of each picture stay transparent.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kToolbarImageCount * kToolbarImageSize,
                                                    kToolbarImageSize);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < kToolbarImageCount; ++i) {
      cairo_save(cr);
      // Each cell is drawn in its own coordinates: cell 3, for example, is translated by 48 and
      // clipped to 48..63, so a stroke running past its 16 units cannot spill into a neighbour.
      // cairo_restore undoes the translation, clip, colour and line width before the next cell.
      cairo_translate(cr, i * kToolbarImageSize, 0);
      cairo_rectangle(cr, 0, 0, kToolbarImageSize, kToolbarImageSize);
      cairo_clip(cr);
      drawImage(cr, i);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    // The pixbuf is a copy of the surface's pixels, which is why the surface can be destroyed
    // right after.
    strip = gdk_pixbuf_get_from_surface(s, 0, 0, kToolbarImageCount * kToolbarImageSize, kToolbarImageSize);
    cairo_surface_destroy(s);
  }
  return GDK_PIXBUF(g_object_ref(strip));
}

GdkPixbuf* toolbarImage(int i) {
  // Indices outside 0..49 return nullptr before the strip is built.
  if (i < 0 || i >= kToolbarImageCount) return nullptr;
  GdkPixbuf* strip = toolbarStrip();
  // The sub-pixbuf shares the strip's pixels and holds its own reference to the strip, so the
  // reference taken by toolbarStrip can be dropped at once.
  GdkPixbuf* one = gdk_pixbuf_new_subpixbuf(strip, i * kToolbarImageSize, 0, kToolbarImageSize, kToolbarImageSize);
  g_object_unref(strip);
  return one;
}

GdkPixbuf* programIcon(int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  // Scaling by size / 16 lets the icon reuse the 16-unit helpers. At size 48 every unit becomes
  // three pixels, and the letters' font size 9 becomes 27.
  cairo_scale(cr, size / 16.0, size / 16.0);
  rgb(cr, 0x1F4E9C);
  cairo_rectangle(cr, 0.5, 0.5, 15, 15);
  cairo_fill(cr);
  letters(cr, "Lx", 9, true, false, 0xFFFFFF);
  cairo_destroy(cr);
  GdkPixbuf* p = gdk_pixbuf_get_from_surface(s, 0, 0, size, size);
  cairo_surface_destroy(s);
  return p;
}

}  // namespace lexmere::gui
