// Image exports of one laid-out genealogy, checked by reading the pixels and
// by independent readers of SVG, EPS and EMF where they are installed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compar/graph_draw.h"
#include "compar/graph_export.h"
#include "compar/graph_layout.h"
#include "compar/graph_text.h"
#include "compar/tree_files.h"
#include "graph_test_trees.h"

namespace lexmere::compar {
namespace {

using test::TempFolder;

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

struct Rgb {
  int r, g, b;
};

class Png {
 public:
  explicit Png(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  Rgb at(int x, int y) const {
    cairo_surface_flush(s_);
    const unsigned char* row = cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_);
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF), static_cast<int>(px & 0xFF)};
  }

 private:
  cairo_surface_t* s_;
};

class GraphExport : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = graph_tree_from_array(test::germanic_tree());
    ASSERT_TRUE(tree_);
    view_ = graph_view_new(tree_.get(), "genealogy");
    view_->width_limit = 400;
    graph_calc_coordinates(*view_);
  }
  // The column of the drawing that a tree x falls in.
  double column(double x) const { return x - tree_->extent.left; }
  double axis_x(double v) const {
    double latest = tree_->latest_value, scale = tree_->horizontal_scale;
    return v < latest ? -std::log2(latest - v + 1) * scale : (v - latest) * scale;
  }
  int width() const { return static_cast<int>(std::ceil(tree_->extent.width())); }
  int height() const { return static_cast<int>(std::ceil(tree_->extent.height())); }

  std::unique_ptr<GraphTree> tree_;
  std::unique_ptr<GraphView> view_;
  TempFolder dir_;
};

TEST_F(GraphExport, PngHasTheExtentsSizeAndTheDrawnColours) {
  ASSERT_TRUE(graph_export_png(*view_, dir_.file("t.png")));
  Png png(dir_.file("t.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), width());
  EXPECT_EQ(png.height(), height());
  // The present day is a red dashed line at the pixel centre of 2.00.
  double present = column(graph_round(axis_x(2.0)) + 0.5);
  auto any_in_column = [&](double x, auto pred) {
    for (int col = static_cast<int>(std::floor(x)) - 1; col <= static_cast<int>(std::floor(x)) + 1; ++col) {
      for (int row = png.height() / 2; row < png.height() - 1; ++row) {
        if (col >= 0 && col < png.width() && pred(png.at(col, row))) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(any_in_column(present, [](Rgb c) { return c.r > 200 && c.g < 100 && c.b < 100; }));
  // A tick of the axis at 1.00 is dark green.
  EXPECT_TRUE(any_in_column(column(axis_x(1.0)), [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }));
  // Beside the present-day line at the bottom: the grey background.
  Rgb bg = png.at(static_cast<int>(present) + 4, png.height() - 2);
  EXPECT_EQ(bg.r, 230);
  EXPECT_EQ(bg.g, 230);
  EXPECT_EQ(bg.b, 230);
  // A node box is filled with the node's colour: the root's, at its centre
  // beside the text.
  const GraphNode& root = *tree_->root;
  Rgb fill = png.at(static_cast<int>(column(root.x - root.label_width / 2 - 1.5)), static_cast<int>(root.y - tree_->extent.top));
  EXPECT_NEAR(fill.r, std::lround(root.colour.r * 255), 2);
  EXPECT_NEAR(fill.b, std::lround(root.colour.b * 255), 2);
}

// The axis labels lie inside the picture: no ink of the present day's
// red "2.00" or of the green tick labels in the top row or the outermost
// columns (the dashed lines run down to the bottom row), in the PNG and in
// the SVG drawn by an independent renderer.
TEST_F(GraphExport, TheAxisLabelsAreNotCutAtTheEdges) {
  auto ink_at_edges = [](const Png& png) {
    int found = 0;
    auto coloured = [](Rgb c) { return (c.r > 150 && c.g < 120) || (c.g > c.r + 40 && c.g > c.b + 40); };
    for (int x = 0; x < png.width(); ++x) found += coloured(png.at(x, 0));
    for (int y = 0; y < png.height(); ++y) found += coloured(png.at(0, y)) + coloured(png.at(png.width() - 1, y));
    return found;
  };
  for (int date_labels : {1, 0}) {
    SCOPED_TRACE(date_labels);
    tree_->date_labels = date_labels;
    graph_calc_coordinates(*view_);
    ASSERT_TRUE(graph_export_png(*view_, dir_.file("edges.png")));
    Png png(dir_.file("edges.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(ink_at_edges(png), 0);
    ASSERT_TRUE(graph_export_svg(*view_, dir_.file("edges.svg")));
    if (!have("rsvg-convert")) continue;
    ASSERT_EQ(std::system(("rsvg-convert -b white -o " + dir_.file("edges_svg.png") + " " + dir_.file("edges.svg")).c_str()), 0);
    Png svg(dir_.file("edges_svg.png"));
    ASSERT_TRUE(svg.ok());
    EXPECT_EQ(ink_at_edges(svg), 0);
  }
}

TEST_F(GraphExport, SvgIsValidAndRendersAtTheSameSize) {
  ASSERT_TRUE(graph_export_svg(*view_, dir_.file("t.svg")));
  if (!have("xmllint") || !have("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert not installed";
  EXPECT_EQ(std::system(("xmllint --noout " + dir_.file("t.svg")).c_str()), 0);
  ASSERT_EQ(std::system(("rsvg-convert -o " + dir_.file("svg.png") + " " + dir_.file("t.svg")).c_str()), 0);
  Png png(dir_.file("svg.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_NEAR(png.width(), width(), 1);
  EXPECT_NEAR(png.height(), height(), 1);
}

TEST_F(GraphExport, EpsIsEncapsulatedAndInsideTheExtent) {
  ASSERT_TRUE(graph_export_eps(*view_, dir_.file("t.eps")));
  EXPECT_EQ(read_file(dir_.file("t.eps")).rfind("%!PS-Adobe-3.0 EPSF", 0), 0u);
  if (!have("gs")) GTEST_SKIP() << "ghostscript not installed";
  std::string bbox = run("gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox " + dir_.file("t.eps") + " 2>&1");
  int x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << bbox;
  // The bbox device rounds outwards to whole points.
  EXPECT_GE(x0, -1);
  EXPECT_GE(y0, -1);
  EXPECT_LE(x1, width() + 1);
  EXPECT_LE(y1, height() + 1);
  EXPECT_GT(x1 - x0, width() / 2);
}

TEST_F(GraphExport, EmfFrameIsTheExtentInHundredthsOfAMillimetre) {
  const double mm = 0.3;
  ASSERT_TRUE(graph_export_emf(*view_, dir_.file("t.emf"), mm, mm));
  std::string emf = read_file(dir_.file("t.emf"));
  ASSERT_GT(emf.size(), 108u);
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, emf.data() + at, 4);
    return v;
  };
  EXPECT_EQ(i32(0), 1);
  EXPECT_EQ(static_cast<uint32_t>(i32(40)), 0x464D4520u);
  EXPECT_EQ(i32(48), static_cast<int32_t>(emf.size()));
  EXPECT_EQ(i32(32), std::lround(tree_->extent.width() * mm * 100));
  EXPECT_EQ(i32(36), std::lround(tree_->extent.height() * mm * 100));
  // The description "Lexmere" in UTF-16.
  EXPECT_EQ(emf.substr(108, 14), std::string("L\0e\0x\0m\0e\0r\0e\0", 14));
  if (!have("emf2svg-conv")) GTEST_SKIP() << "emf2svg not installed";
  ASSERT_EQ(std::system(("emf2svg-conv -i " + dir_.file("t.emf") + " -o " + dir_.file("emf.svg") + " >/dev/null 2>&1").c_str()), 0);
  std::string svg = read_file(dir_.file("emf.svg"));
  EXPECT_NE(svg.find("Icelandic"), std::string::npos);
}

TEST_F(GraphExport, FailedExportLeavesNothing) {
  std::string missing = dir_.file("no/such/folder");
  EXPECT_FALSE(graph_export_png(*view_, missing + "/t.png"));
  EXPECT_FALSE(graph_export_svg(*view_, missing + "/t.svg"));
  EXPECT_FALSE(graph_export_eps(*view_, missing + "/t.eps"));
  EXPECT_FALSE(graph_export_emf(*view_, missing + "/t.emf"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("no")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 0);
}

TEST_F(GraphExport, SharesReplaceDatesOnTheAxis) {
  // With date labels off the tick at 1.00 reads 0.90 (the share).
  tree_->date_labels = 0;
  graph_calc_coordinates(*view_);
  ASSERT_TRUE(graph_export_svg(*view_, dir_.file("shares.svg")));
  ASSERT_TRUE(graph_export_emf(*view_, dir_.file("shares.emf")));
  std::string emf = read_file(dir_.file("shares.emf"));
  EXPECT_NE(emf.find(std::string("0\0.\0" "9\0" "0\0", 8)), std::string::npos);
  EXPECT_NE(emf.find(std::string("0\0.\0" "9\0" "9\0", 8)), std::string::npos);
}

// The texts a drawing puts down.
struct TextRecorder : GraphPainter {
  struct Text {
    std::string text;
    double x, y;
    GraphFont font;
    GraphColour colour;
  };
  std::vector<Text> texts;
  void fillRect(double, double, double, double, GraphColour) override {}
  void box(double, double, double, double, GraphColour) override {}
  void polyline(const std::vector<GraphPoint>&, GraphColour, bool) override {}
  void fillPolygon(const std::vector<GraphPoint>&, GraphColour) override {}
  void disc(double, double, double, GraphColour) override {}
  void text(std::string_view t, double x, double y, const GraphFont& f, GraphColour c) override {
    texts.push_back({std::string(t), x, y, f, c});
  }
};

// A genealogy with bootstrap support as the whole-family command makes it:
// labelled groupings with the percentage in the fourth slot. Each shows it
// in darker blue, small sans-serif, inside the drawing, and so do the
// picture files.
TEST_F(GraphExport, BootstrapSupportOfLabelledGroupingsIsDrawnAndExported) {
  xb::Item tree = xb::Item::array({
      test::inner(0.37, {"ENG", "ISL"}, "ENG+ISL", 100),
      test::inner(1.20, {"ENG", "DEU"}, "ENG+DEU", 63),
      test::leaf(1.95, "ENG", "ENG"),
      test::leaf(1.95, "DEU", "DEU"),
      test::inner(1.10, {"ISL", "SWE"}, "ISL+SWE", 92),
      test::leaf(1.95, "ISL", "ISL"),
      test::leaf(1.95, "SWE", "SWE"),
  });
  tree_ = graph_tree_from_array(tree);
  ASSERT_TRUE(tree_);
  view_ = graph_view_new(tree_.get(), "genealogy");
  view_->width_limit = 400;
  graph_calc_coordinates(*view_);
  TextRecorder drawn;
  graph_paint(drawn, *tree_, "genealogy");
  const GraphExtent& e = tree_->extent;
  for (const char* number : {"100", "63", "92"}) {
    SCOPED_TRACE(number);
    auto it = std::find_if(drawn.texts.begin(), drawn.texts.end(),
                           [&](const TextRecorder::Text& t) { return t.text == number; });
    ASSERT_NE(it, drawn.texts.end());
    EXPECT_EQ(it->colour.b, kGraphExtra.b);
    EXPECT_EQ(it->colour.r, 0);
    EXPECT_EQ(it->font.face, kGraphNumberFace);
    EXPECT_DOUBLE_EQ(it->font.size, 8);
    EXPECT_GE(it->x, e.left);
    EXPECT_GE(it->y, e.top);
  }
  // The picture: darker blue pixels in the PNG, the numbers in the EMF.
  ASSERT_TRUE(graph_export_png(*view_, dir_.file("b.png")));
  Png png(dir_.file("b.png"));
  ASSERT_TRUE(png.ok());
  int darker = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      Rgb c = png.at(x, y);
      if (c.r < 40 && c.g < 40 && c.b > 60 && c.b < 140) ++darker;
    }
  EXPECT_GT(darker, 10);
  ASSERT_TRUE(graph_export_emf(*view_, dir_.file("b.emf")));
  std::string emf = read_file(dir_.file("b.emf"));
  EXPECT_NE(emf.find(std::string("6\0" "3\0", 4)), std::string::npos);
  EXPECT_NE(emf.find(std::string("9\0" "2\0", 4)), std::string::npos);
}

}  // namespace
}  // namespace lexmere::compar
