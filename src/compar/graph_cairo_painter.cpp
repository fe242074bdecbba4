/*
 * Implements CairoGraphPainter's primitives over a cairo context: plain and outlined rectangles,
 * polylines, filled polygons, discs and text. Each primitive sets its own colour and starts or
 * clears its path, so calls can come in any order. Text goes through a Pango context created once
 * per painter, on first use, with hinting off; the destructor releases it.
 */
#include <cmath>

#include <pango/pangocairo.h>

#include "compar/graph_painter.h"

namespace lexmere::compar {

namespace {

void set_colour(cairo_t* cr, GraphColour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void trace(cairo_t* cr, const std::vector<GraphPoint>& points) {
  // Starting a fresh path keeps leftover path segments from earlier calls out of the shape.
  cairo_new_path(cr);
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      cairo_move_to(cr, points[i].x, points[i].y);
    } else {
      cairo_line_to(cr, points[i].x, points[i].y);
    }
  }
}

}  // namespace

void CairoGraphPainter::fillRect(double x, double y, double w, double h, GraphColour fill) {
  set_colour(cr_, fill);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void CairoGraphPainter::box(double x, double y, double w, double h, GraphColour fill) {
  cairo_rectangle(cr_, x, y, w, h);
  set_colour(cr_, fill);
  // fill_preserve keeps the rectangle for the outline, which is always black and 1 unit wide,
  // whatever the fill colour.
  cairo_fill_preserve(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_width(cr_, 1);
  cairo_stroke(cr_);
}

void CairoGraphPainter::polyline(const std::vector<GraphPoint>& points, GraphColour colour, bool dashed) {
  if (points.size() < 2) return;
  set_colour(cr_, colour);
  cairo_set_line_width(cr_, 1);
  static const double dash[] = {2.0};
  // A count of 1 gives 2-unit dashes with 2-unit gaps; a count of 0 draws a solid line.
  cairo_set_dash(cr_, dash, dashed ? 1 : 0, 0);
  trace(cr_, points);
  cairo_stroke(cr_);
  // Dashing is reset so that later strokes are solid.
  cairo_set_dash(cr_, nullptr, 0, 0);
}

void CairoGraphPainter::fillPolygon(const std::vector<GraphPoint>& points, GraphColour colour) {
  if (points.size() < 3) return;
  set_colour(cr_, colour);
  trace(cr_, points);
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void CairoGraphPainter::disc(double cx, double cy, double radius, GraphColour colour) {
  set_colour(cr_, colour);
  // Without a new path, the arc would be joined by a line to the previous current point.
  cairo_new_path(cr_);
  cairo_arc(cr_, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr_);
}

PangoContext* CairoGraphPainter::context() {
  if (!context_) {
    context_ = pango_cairo_create_context(cr_);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, glyph metrics and shapes are not snapped to the device grid, so text
    // scales evenly.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
  }
  return context_;
}

CairoGraphPainter::~CairoGraphPainter() {
  if (context_) g_object_unref(context_);
}

void CairoGraphPainter::text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour colour) {
  PangoLayout* layout = pango_layout_new(context());
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, graph_font_family(font.face).c_str());
  // The size is absolute, in device units, in Pango's fixed-point scale.
  pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  set_colour(cr_, colour);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  // Clears the current point that showing the layout leaves behind.
  cairo_new_path(cr_);
  pango_font_description_free(desc);
  g_object_unref(layout);
}

}  // namespace lexmere::compar
