/*
 * Writes a laid-out view as EPS, SVG, PNG or EMF. The first three replay the view's cairo
 * recording at the top-left of a new surface the size of the drawing rectangle. They collect the
 * output in memory through append_bytes and pass it to files::replaceContents only when cairo
 * reported no error. The metafile is painted anew from the tree through EmfWriter, at zoom 1.
 */
#include "compar/graph_export.h"

#include <cmath>

#include <cairo-ps.h>
#include <cairo-svg.h>

#include "compar/emf_writer.h"
#include "compar/graph_draw.h"
#include "runtime/rtl/files.h"

namespace lexmere::compar {

namespace {

// Cairo's write callback: appends each chunk to the std::string passed as closure and never
// reports an error.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The drawing rectangle's size rounded up to whole units; graph_export_png gives up when either
// size is zero or negative.
double drawing_width(const GraphView& view) { return std::ceil(view.draw_right - view.draw_left); }
double drawing_height(const GraphView& view) { return std::ceil(view.draw_bottom - view.draw_top); }

// Paints the recording at 0, 0 on the surface, finishes a file surface
// (an image surface keeps its pixels for writing) and checks cairo's status
// at every step.
bool paint_recording(const GraphView& view, cairo_surface_t* surface, bool finish) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !view.recording.get()) return false;
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, view.recording.get(), 0, 0);
  cairo_paint(cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (finish) {
    cairo_surface_finish(surface);
  } else {
    cairo_surface_flush(surface);
  }
  return ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

bool export_vector(const GraphView& view, const std::string& file_name, bool eps) {
  std::string data;
  double w = drawing_width(view), h = drawing_height(view);
  // Vector surfaces take their size in points, and the stream is only complete once the surface is
  // finished, which paint_recording does before data is used.
  cairo_surface_t* surface = eps ? cairo_ps_surface_create_for_stream(append_bytes, &data, w, h)
                                 : cairo_svg_surface_create_for_stream(append_bytes, &data, w, h);
  if (eps) {
    cairo_ps_surface_set_eps(surface, 1);
  } else {
    // With pixel units the SVG's declared size equals the drawing's size in pixels.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  }
  bool ok = paint_recording(view, surface, true);
  cairo_surface_destroy(surface);
  return ok && xb::files::replaceContents(file_name, data);
}

}  // namespace

bool graph_export_eps(const GraphView& view, const std::string& file_name) { return export_vector(view, file_name, true); }

bool graph_export_svg(const GraphView& view, const std::string& file_name) { return export_vector(view, file_name, false); }

bool graph_export_png(const GraphView& view, const std::string& file_name) {
  int w = static_cast<int>(drawing_width(view)), h = static_cast<int>(drawing_height(view));
  if (w <= 0 || h <= 0) return false;
  CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  // The image surface is flushed rather than finished, so its pixels stay readable for the PNG
  // encoder.
  if (!paint_recording(view, image.get(), false)) return false;
  std::string data;
  if (cairo_surface_write_to_png_stream(image.get(), append_bytes, &data) != CAIRO_STATUS_SUCCESS) return false;
  return xb::files::replaceContents(file_name, data);
}

bool graph_export_emf(const GraphView& view, const std::string& file_name, double mm_per_pixel_x, double mm_per_pixel_y) {
  if (!view.tree) return false;
  const GraphExtent& extent = view.tree->extent;
  // The metafile does not come from the recording. The tree is painted again through a painter
  // that moves every point by minus the extent's top-left corner, so coordinates start at 0, 0 and
  // sizes are unchanged.
  EmfWriter emf(mm_per_pixel_x, mm_per_pixel_y);
  // The same drawing as the recording's, at zoom 1, with the extent's
  // top-left corner at the origin.
  struct Shifted : GraphPainter {
    GraphPainter& to;
    double dx, dy;
    Shifted(GraphPainter& t, double x, double y) : to(t), dx(x), dy(y) {}
    std::vector<GraphPoint> moved(const std::vector<GraphPoint>& pts) const {
      std::vector<GraphPoint> out = pts;
      for (auto& p : out) p = {p.x + dx, p.y + dy};
      return out;
    }
    void fillRect(double x, double y, double w, double h, GraphColour c) override { to.fillRect(x + dx, y + dy, w, h, c); }
    void box(double x, double y, double w, double h, GraphColour c) override { to.box(x + dx, y + dy, w, h, c); }
    void polyline(const std::vector<GraphPoint>& p, GraphColour c, bool dashed) override { to.polyline(moved(p), c, dashed); }
    void fillPolygon(const std::vector<GraphPoint>& p, GraphColour c) override { to.fillPolygon(moved(p), c); }
    void disc(double x, double y, double r, GraphColour c) override { to.disc(x + dx, y + dy, r, c); }
    void text(std::string_view t, double x, double y, const GraphFont& f, GraphColour c) override {
      to.text(t, x + dx, y + dy, f, c);
    }
  } shifted(emf, -extent.left, -extent.top);
  graph_paint(shifted, *view.tree, view.kind);
  // The frame is the extent's width and height, which EmfWriter converts with the given
  // millimetres per pixel.
  return xb::files::replaceContents(file_name, emf.finish(extent.width(), extent.height(), "Lexmere"));
}

}  // namespace lexmere::compar
