// A small writer of enhanced metafiles (EMF), enough for tree drawings:
// pens, brushes, polylines, polygons, rectangles, ellipses and text runs.
//
// File layout (all little-endian; every record starts with its type and
// its size in bytes, a multiple of 4):
//
//   offset  size  meaning
//   0       4     EMR_HEADER (1)
//   4       4     record size: 108 + the description
//   8       16    bounds: inclusive rectangle of the drawing in device units
//   24      16    frame: the picture's rectangle in 0.01 mm
//   40      4     signature " EMF" (0x464D4520)
//   44      4     version 0x00010000
//   48      4     file size in bytes
//   52      4     record count, header and end record included
//   56      2     handle count, the reserved handle 0 included
//   58      2     reserved, 0
//   60      4     description length in UTF-16 units, terminator included
//   64      4     description offset from the record's start (108)
//   68      4     palette entries, 0
//   72      8     reference device size in pixels
//   80      8     reference device size in millimetres
//   88      4     pixel format size, 0
//   92      4     pixel format offset, 0
//   96      4     OpenGL records present, 0
//   100     8     reference device size in micrometres
//   108     ...   description, UTF-16, padded to 4 bytes
//
// Drawing records follow; the file ends with EMR_EOF (14, 20 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compar/graph_painter.h"

namespace lexmere::compar {

class EmfWriter : public GraphPainter {
 public:
  // mm_per_pixel: the reference device's millimetres per pixel, both axes.
  EmfWriter(double mm_per_pixel_x, double mm_per_pixel_y);

  void fillRect(double x, double y, double w, double h, GraphColour fill) override;
  void box(double x, double y, double w, double h, GraphColour fill) override;
  void polyline(const std::vector<GraphPoint>& points, GraphColour colour, bool dashed) override;
  void fillPolygon(const std::vector<GraphPoint>& points, GraphColour colour) override;
  void disc(double cx, double cy, double radius, GraphColour colour) override;
  void text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour colour) override;

  // The whole file: a picture of width x height pixels, described as given.
  std::string finish(double width, double height, const std::string& description);

 private:
  void add(uint32_t type, const std::string& body);
  // Draws one shape record with a pen and a brush made for it, then
  // selects stock objects back and deletes both.
  void drawShape(uint32_t type, const std::string& body, const GraphColour* pen, bool dashed, const GraphColour* brush);
  std::string points(const std::vector<GraphPoint>& pts);

  double mm_x_, mm_y_;
  std::vector<std::string> records_;
};

}  // namespace lexmere::compar
