// What the drawing engine draws with: lines, filled shapes and text runs.
// A cairo back end records the drawing that windows and the EPS, SVG and PNG
// exports replay; a metafile back end writes the same drawing as EMF.
#pragma once

#include <string>
#include <vector>

#include <pango/pango.h>

#include "compar/graph_model.h"
#include "compar/graph_text.h"

namespace lexmere::compar {

struct GraphPoint {
  double x = 0, y = 0;
};

class GraphPainter {
 public:
  virtual ~GraphPainter() = default;
  virtual void fillRect(double x, double y, double w, double h, GraphColour fill) = 0;
  // A filled rectangle outlined in black.
  virtual void box(double x, double y, double w, double h, GraphColour fill) = 0;
  // Line width 1; dashes of 2 on and 2 off when dashed.
  virtual void polyline(const std::vector<GraphPoint>& points, GraphColour colour, bool dashed) = 0;
  virtual void fillPolygon(const std::vector<GraphPoint>& points, GraphColour colour) = 0;
  virtual void disc(double cx, double cy, double radius, GraphColour colour) = 0;
  // One line of UTF-8 text with its top-left corner at x, y.
  virtual void text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour colour) = 0;
};

// Draws on a cairo context.
class CairoGraphPainter : public GraphPainter {
 public:
  explicit CairoGraphPainter(cairo_t* cr) : cr_(cr) {}
  ~CairoGraphPainter() override;
  CairoGraphPainter(const CairoGraphPainter&) = delete;
  CairoGraphPainter& operator=(const CairoGraphPainter&) = delete;
  void fillRect(double x, double y, double w, double h, GraphColour fill) override;
  void box(double x, double y, double w, double h, GraphColour fill) override;
  void polyline(const std::vector<GraphPoint>& points, GraphColour colour, bool dashed) override;
  void fillPolygon(const std::vector<GraphPoint>& points, GraphColour colour) override;
  void disc(double cx, double cy, double radius, GraphColour colour) override;
  void text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour colour) override;

 private:
  // Text is laid out for the context's transformation at the first text.
  PangoContext* context();
  cairo_t* cr_;
  PangoContext* context_ = nullptr;
};

}  // namespace lexmere::compar
