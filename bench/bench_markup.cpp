// Drawing 10,000 cells of styled Latin, Cyrillic and CJK text with
// markup_draw_text, beside pango_cairo_show_layout of the same texts written
// as Pango markup, in one run. The ratio of the two is printed at the end.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbwin/markup_draw.h"
#include "ratio_reporter.h"
#include "text/encoding_registry.h"

namespace {

// Each timed iteration of either benchmark draws this many cells, and both text lists hold exactly
// this many entries.
constexpr int kCells = 10000;
constexpr int kWidth = 300, kHeight = 24;

// Two parallel lists: entry i of ours and entry i of pango carry the same words, one in backslash
// codes and one in Pango tags.
struct Texts {
  std::vector<std::string> ours, pango;
};

// The same words in both notations: "\B...\b" and "<b>...</b>".
const Texts& texts() {
  // The lambda runs only on the first call, so the 20,000 strings are built once and every later
  // call returns the same object. Both benchmarks call texts() before their timed loop, so this
  // cost is never timed.
  static const Texts t = [] {
    Texts out;
    const char* latin[] = {"stone", "water", "hand", "foot", "eye", "sky", "earth", "fire"};
    const char* cyrillic[] = {"камень", "вода", "рука", "нога", "глаз", "небо", "земля", "огонь"};
    const char* cjk[] = {"石", "水", "手", "脚", "眼", "天", "土", "火"};
    for (int i = 0; i < kCells; ++i) {
      std::string n = std::to_string(i);
      // The Latin word changes every cell, the Cyrillic word every 8 cells and the CJK word every
      // 64 cells. For example, i = 75 gives latin[3] "foot", cyrillic[9 % 8 = 1] "вода" and cjk[1]
      // "水", so ours becomes "foot75 \Bвода\b 水 \Igloss\i".
      const char* a = latin[i % 8];
      const char* b = cyrillic[(i / 8) % 8];
      const char* c = cjk[(i / 64) % 8];
      out.ours.push_back(std::string(a) + n + " \\B" + b + "\\b " + c + " \\Igloss\\i");
      out.pango.push_back(std::string(a) + n + " <b>" + b + "</b> " + c + " <i>gloss</i>");
    }
    return out;
  }();
  return t;
}

// Owns one 300x24 RGB24 image and its cairo context. Every cell of a run is drawn onto this same
// image, each over the last, and the destructor releases them in the reverse of their creation.
struct Surface {
  Surface() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cr = cairo_create(surface);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

void BM_MarkupDrawText(benchmark::State& state) {
  Surface s;
  // dev holds s.cr, so it must not outlive s; declaring s first ensures it is destroyed after dev.
  lexmere::dbwin::MarkupDevice dev{s.cr};
  const auto& t = texts().ours;
  // Only this loop is timed: the surface, the device and the text list are all made before it.
  for (auto _ : state) {
    for (const std::string& text : t)
      lexmere::dbwin::markup_draw_text(dev, text, lexmere::dbwin::MarkupRect{0, 0, kWidth, kHeight},
                                       lexmere::dbwin::MARKUP_UTF8, 10);
  }
}
BENCHMARK(BM_MarkupDrawText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PangoMarkupLayout(benchmark::State& state) {
  Surface s;
  const auto& t = texts().pango;
  // The font description is made once outside the timed loop and freed after it, so only layout
  // and drawing are measured.
  PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(d, 16 * PANGO_SCALE);
  for (auto _ : state) {
    for (const std::string& text : t) {
      // The white fill clears the shared image before each cell, and its cost counts in the Pango
      // time.
      cairo_set_source_rgb(s.cr, 1, 1, 1);
      cairo_rectangle(s.cr, 0, 0, kWidth, kHeight);
      cairo_fill(s.cr);
      // A fresh layout per text means each cell pays for layout creation. It is unreferenced right
      // after drawing, so layouts do not pile up over 30,000 draws.
      PangoLayout* l = pango_cairo_create_layout(s.cr);
      pango_layout_set_font_description(l, d);
      pango_layout_set_markup(l, text.c_str(), -1);
      cairo_set_source_rgb(s.cr, 0, 0, 0);
      cairo_move_to(s.cr, 0, 0);
      pango_cairo_show_layout(s.cr, l);
      g_object_unref(l);
    }
  }
  pango_font_description_free(d);
}
BENCHMARK(BM_PangoMarkupLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Fonts are loaded before any benchmark starts, so their loading is not part of either time.
  lexmere::text::encoding_load_fonts(24, 20, "DejaVu Sans", {});
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys follow Google Benchmark's run names, which append "/iterations:3" when the iteration
  // count is fixed.
  double ours = reporter.times["BM_MarkupDrawText/iterations:3"];
  double pango = reporter.times["BM_PangoMarkupLayout/iterations:3"];
  // The line is printed only when both times are positive. A result above 1 means markup_draw_text
  // is slower than Pango.
  if (ours > 0 && pango > 0) std::printf("markup_draw_text / pango markup: %.2f (goal: within 1.5)\n", ours / pango);
  return 0;
}
