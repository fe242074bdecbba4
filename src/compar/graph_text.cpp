/*
 * Measures text with pango through one shared measuring context and picks the font family for a
 * face, remembering each choice. It also formats numbers in the C locale and then swaps in the
 * marked-up minus. Last, it turns a genealogy value into the retention share shown on the time
 * axis.
 */
#include "compar/graph_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <map>
#include <memory>

#include <pango/pangocairo.h>

namespace lexmere::compar {

namespace {

// One pango context for all measuring, with hinting of metrics off so that
// widths do not change with the zoom or the target surface.
PangoContext* measuring_context() {
  // The lambda runs only on the first call, and the context is never released, so every later
  // measurement reuses the same settings.
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    return c;
  }();
  return context;
}

bool family_known(std::string_view face) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    // The names are compared ignoring ASCII case, so a face requested in other capitals still
    // counts as known.
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), std::string(face).c_str()) == 0;
  }
  g_free(families);
  return found;
}

}  // namespace

std::string graph_font_family(std::string_view face) {
  // Each face is checked against the font map only once. std::less<> lets find take the
  // string_view without building a string.
  static std::map<std::string, std::string, std::less<>> chosen;
  auto it = chosen.find(face);
  if (it != chosen.end()) return it->second;
  std::string family(face);
  // Only the label face gets a fallback; any other face, such as kGraphNumberFace, is passed to
  // pango unchanged.
  if (face == kGraphLabelFace && !family_known(face)) family = "Liberation Serif";
  chosen.emplace(std::string(face), family);
  return family;
}

GraphTextSize graph_measure_utf8(std::string_view utf8, const GraphFont& font) {
  PangoLayout* layout = pango_layout_new(measuring_context());
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, graph_font_family(font.face).c_str());
  // An absolute size in pango units makes 12.0 drawing units render as 12 pixels, whatever the
  // screen resolution.
  pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  GraphTextSize size;
  size.width = logical.width;
  size.height = logical.height;
  // The pixel extents above are whole numbers, but the baseline is converted from pango units by
  // hand and keeps its fraction.
  size.baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  pango_font_description_free(desc);
  g_object_unref(layout);
  return size;
}

std::string format_c_locale(const char* format, double value) {
  // uselocale changes only the calling thread's locale, and the previous locale is put back after
  // formatting.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t previous = uselocale(c_locale);
  char buffer[512];
  std::string f(format);
  // An integer conversion takes the value as an int.
  bool integral = !f.empty() && (f.back() == 'd' || f.back() == 'i');
  if (integral) {
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, format, value);
  }
  uselocale(previous);
  return buffer;
}

std::string graph_format_number(const char* format, double value) {
  std::string text = format_c_locale(format, value);
  std::string out;
  for (char c : text) {
    if (c == '-') {
      // Every hyphen becomes the escape, including one in an exponent. For example, "-3.50"
      // becomes "{U+2212}3.50".
      out += "{U+2212}";
    } else {
      out += c;
    }
  }
  return out;
}

double graph_date_to_share(double v) {
  // Integer steps: a float stepped down by 0.01 reaches ln 0 or a negative p
  // for dates far in the past.
  for (int i = 100; i >= 1; --i) {
    // t grows as p falls, so the first p that passes is the greatest. For v = 2.003, p = 1 gives t
    // = 0, which exceeds -0.003, so 1.00 is returned.
    double p = i / 100.0;
    double t = std::sqrt(std::log(p) / (-0.1 * std::sqrt(p)));
    if (t > 2 - v) return p;
  }
  // At p = 0.01, t is about 21.46, so only values v below about -19.46 reach this line.
  return 0.0;
}

}  // namespace lexmere::compar
